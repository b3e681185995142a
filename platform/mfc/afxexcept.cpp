/*
 * Throws the class library's exceptions and maps errno values to file causes. File exceptions are
 * made with new and end themselves in Delete(), while the memory and resource exceptions are
 * static objects that Delete() leaves in place. A shared atomic counter lets CheckAllocation throw
 * the memory exception on demand.
 */
#include "platform/mfc/afxexcept.h"

#include <atomic>
#include <cerrno>

IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CMemoryException, CException)
IMPLEMENT_DYNAMIC(CResourceException, CException)
IMPLEMENT_DYNAMIC(CFileException, CException)

namespace {
std::atomic<int> g_failAllocations{0};
}  // namespace

void CException::Delete() {
    if (m_bAutoDelete) delete this;
}

int CFileException::ErrnoToException(int error) {
    switch (error) {
        case 0: return none;
        case ENOENT: return fileNotFound;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP: return badPath;
        case EMFILE:
        case ENFILE: return tooManyOpenFiles;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
        case EEXIST: return accessDenied;
        case EBADF: return invalidFile;
        case EBUSY: return sharingViolation;
        case ESPIPE:
        case EINVAL: return badSeek;
        case EIO: return hardIO;
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return diskFull;
        default: return genericException;
    }
}

// Keeps the error number beside the cause, since several numbers can share one: ENOSPC and EFBIG
// both become diskFull.
void CFileException::ThrowErrno(int error, LPCSTR fileName) { AfxThrowFileException(ErrnoToException(error), error, fileName); }

void AfxThrowMemoryException() {
    // Made once: nothing can be allocated when memory has run out.
    static CMemoryException memory(FALSE);
    throw &memory;
}

void AfxThrowResourceException() {
    static CResourceException resource(FALSE);
    throw &resource;
}

void AfxThrowFileException(int cause, LONG osError, LPCSTR fileName) { throw new CFileException(cause, osError, fileName); }

void afx::FailNextAllocations(int count) { g_failAllocations = count; }

void afx::CheckAllocation() {
    // A failed exchange reloads pending and tries again, so one call uses up one failure: after a
    // count of 2, two calls throw and the third returns.
    for (int pending = g_failAllocations.load(); pending > 0;)
        if (g_failAllocations.compare_exchange_weak(pending, pending - 1)) AfxThrowMemoryException();
}
