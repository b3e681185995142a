// Files of the class library: CFile reads and writes bytes, CStdioFile lines of text. Open reports
// a failure by its result (and in the exception object it is given); every later failure (a read,
// a write, a seek, the length, Close) throws a CFileException. Paths take "\" as well as "/". The
// share flags are accepted and have no effect.
#pragma once
#include <string>

#include "platform/mfc/afxexcept.h"

class CFile : public CObject {
    DECLARE_DYNAMIC(CFile)
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,  // made anew, or emptied when it exists ...
        modeNoTruncate = 0x2000,  // ... unless this keeps its contents
        typeText = 0x4000,
        typeBinary = 0x8000,
    };
    enum SeekPosition { begin = 0, current = 1, end = 2 };

    CFile() = default;
    // Opens the file, throwing a CFileException when it cannot.
    CFile(LPCSTR fileName, UINT openFlags);
    // Closes the file; a failure here is not reported.
    ~CFile() override;
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    virtual BOOL Open(LPCSTR fileName, UINT openFlags, CFileException* error = nullptr);
    virtual void Close();
    // Closes without reporting anything.
    virtual void Abort();
    // The number of bytes read, 0 at the end of the file.
    virtual UINT Read(void* buffer, UINT count);
    virtual void Write(const void* buffer, UINT count);
    virtual ULONGLONG Seek(LONGLONG offset, UINT from);
    void SeekToBegin() { Seek(0, begin); }
    ULONGLONG SeekToEnd() { return Seek(0, end); }
    virtual ULONGLONG GetLength() const;
    virtual ULONGLONG GetPosition() const;
    // The path as given to Open, and its last part.
    CString GetFilePath() const { return m_strFileName; }
    CString GetFileName() const;
    BOOL IsOpen() const { return m_fd >= 0; }

protected:
    [[noreturn]] void ThrowLast() const;

    int m_fd = -1;
    CString m_strFileName;
};

// Text files: lines end with a line feed; a carriage return before it is read as part of the line
// break, so files written with CR LF read the same.
class CStdioFile : public CFile {
    DECLARE_DYNAMIC(CStdioFile)
public:
    CStdioFile() = default;
    CStdioFile(LPCSTR fileName, UINT openFlags) : CFile(fileName, openFlags) {}

    // The next line without its line break; FALSE at the end of the file.
    virtual BOOL ReadString(CString& line);
    // Writes the text as it is; a line break is the caller's "\n".
    virtual void WriteString(LPCSTR text);

    void Close() override;
    void Abort() override;
    UINT Read(void* buffer, UINT count) override;
    void Write(const void* buffer, UINT count) override;
    ULONGLONG Seek(LONGLONG offset, UINT from) override;
    ULONGLONG GetPosition() const override;

private:
    // Gives back to the file what was read ahead and not yet taken.
    void DropReadAhead();

    std::string m_readAhead;
    size_t m_taken = 0;
};
