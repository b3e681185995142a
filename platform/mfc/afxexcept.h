// The class library's exceptions. They are thrown as pointers and caught by pointer, with the
// TRY/CATCH macros or with try/catch; a catch matches the pointer's type as thrown, so each is
// thrown as a pointer to its own class. A caught exception is ended with Delete(), never with
// delete: an exception made with new to be thrown deletes itself, while the memory and resource
// exceptions are objects made once (they are thrown when nothing more can be made) that Delete()
// leaves alone. The macros end what a CATCH took at the end of the TRY block, unless the handler
// threw it on with THROW_LAST.
#pragma once
#include "platform/mfc/afxobject.h"
#include "platform/mfc/afxstring.h"

class CException : public CObject {
    DECLARE_DYNAMIC(CException)
public:
    explicit CException(BOOL autoDelete = TRUE) : m_bAutoDelete(autoDelete) {}

    // Deletes the exception when it is an auto-delete one.
    void Delete();

    BOOL m_bAutoDelete;
};

class CMemoryException : public CException {
    DECLARE_DYNAMIC(CMemoryException)
public:
    explicit CMemoryException(BOOL autoDelete = TRUE) : CException(autoDelete) {}
};

class CResourceException : public CException {
    DECLARE_DYNAMIC(CResourceException)
public:
    explicit CResourceException(BOOL autoDelete = TRUE) : CException(autoDelete) {}
};

// A file operation that failed: why (m_cause), the system's error number (errno here, -1 when
// there is none) and the file's name.
class CFileException : public CException {
    DECLARE_DYNAMIC(CFileException)
public:
    enum {
        none,
        genericException,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile,
    };

    explicit CFileException(int cause = none, LONG osError = -1, LPCSTR fileName = nullptr)
        : m_cause(cause), m_lOsError(osError), m_strFileName(fileName ? fileName : "") {}

    // The cause that a system error number stands for (genericException for one of no kind here).
    static int ErrnoToException(int error);
    [[noreturn]] static void ThrowErrno(int error, LPCSTR fileName = nullptr);

    int m_cause;
    LONG m_lOsError;
    CString m_strFileName;
};

[[noreturn]] void AfxThrowMemoryException();
[[noreturn]] void AfxThrowResourceException();
[[noreturn]] void AfxThrowFileException(int cause, LONG osError = -1, LPCSTR fileName = nullptr);

namespace afx {
// Holds what a CATCH of the enclosing TRY took, and ends it when the block is left.
struct ExceptionLink {
    ExceptionLink() = default;
    ExceptionLink(const ExceptionLink&) = delete;
    ExceptionLink& operator=(const ExceptionLink&) = delete;
    ~ExceptionLink() {
        if (m_pException) m_pException->Delete();
    }
    CException* m_pException = nullptr;
};

// For tests: the next count allocations of the collections' elements fail as when memory runs
// out, with a CMemoryException.
void FailNextAllocations(int count);
// Called by the collections before each allocation; throws when a failure is due.
void CheckAllocation();
}  // namespace afx

#define TRY                                 \
    {                                       \
        ::afx::ExceptionLink afxExceptionLink; \
        try {
#define CATCH(class_name, e)     \
    }                            \
    catch (class_name * e) {     \
        afxExceptionLink.m_pException = e;
#define AND_CATCH(class_name, e) CATCH(class_name, e)
#define END_CATCH \
    }             \
    }
#define CATCH_ALL(e) CATCH(CException, e)
#define AND_CATCH_ALL(e) CATCH(CException, e)
#define END_CATCH_ALL END_CATCH
#define THROW(e) throw e
// Throws the caught exception on to the next handler, which then owns it.
#define THROW_LAST() (afxExceptionLink.m_pException = nullptr, throw)
