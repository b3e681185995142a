/*
 * Reads and writes files through a POSIX descriptor, with a line reader on top that fetches ahead
 * in blocks. While CStdioFile holds unread bytes, the descriptor stands further on than the
 * position the caller sees. Its overrides keep the two in step: reads take the buffered bytes
 * first, writes and seeks give them back before touching the file, and the position is reported
 * less the unread part. A negative m_fd means closed, and operations that need an open file throw
 * invalidFile then.
 */
#include "platform/mfc/afxfile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

IMPLEMENT_DYNAMIC(CFile, CObject)
IMPLEMENT_DYNAMIC(CStdioFile, CFile)

namespace {

constexpr size_t kReadAhead = 4096;

std::string PosixPath(LPCSTR name) {
    std::string path = name ? name : "";
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// modeReadWrite is tested first, so it wins when modeWrite is set too; with neither, the file is
// opened for reading. modeNoTruncate counts only together with modeCreate.
int OpenFlagsOf(UINT flags) {
    int access = (flags & CFile::modeReadWrite) ? O_RDWR : (flags & CFile::modeWrite) ? O_WRONLY : O_RDONLY;
    int create = (flags & CFile::modeCreate) ? O_CREAT | ((flags & CFile::modeNoTruncate) ? 0 : O_TRUNC) : 0;
    return access | create | O_CLOEXEC;
}

}  // namespace

CFile::CFile(LPCSTR fileName, UINT openFlags) {
    CFileException error;
    // Within a constructor the call reaches CFile::Open itself, even when a derived object is
    // being built.
    if (!Open(fileName, openFlags, &error)) AfxThrowFileException(error.m_cause, error.m_lOsError, error.m_strFileName);
}

CFile::~CFile() {
    if (m_fd >= 0) ::close(m_fd);
}

BOOL CFile::Open(LPCSTR fileName, UINT openFlags, CFileException* error) {
    // Opening again drops the file held so far. Abort is virtual, so a CStdioFile also forgets
    // what it had read ahead from the old file.
    if (m_fd >= 0) Abort();
    m_strFileName = fileName ? fileName : "";
    int fd = fileName && *fileName ? ::open(PosixPath(fileName).c_str(), OpenFlagsOf(openFlags), 0666) : -1;
    if (fd < 0) {
        // A null or empty name never reaches the system, so errno says nothing about it; it is
        // reported as a file not found.
        int code = fileName && *fileName ? errno : ENOENT;
        if (error) {
            error->m_cause = CFileException::ErrnoToException(code);
            error->m_lOsError = code;
            error->m_strFileName = m_strFileName;
        }
        return FALSE;
    }
    m_fd = fd;
    return TRUE;
}

void CFile::Close() {
    if (m_fd < 0) return;
    int fd = m_fd;
    // Cleared before the close, so that when the close fails and throws, the destructor does not
    // close the same descriptor number again.
    m_fd = -1;
    if (::close(fd) != 0) CFileException::ThrowErrno(errno, m_strFileName);
}

void CFile::Abort() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

void CFile::ThrowLast() const { CFileException::ThrowErrno(errno, m_strFileName); }

UINT CFile::Read(void* buffer, UINT count) {
    if (m_fd < 0) AfxThrowFileException(CFileException::invalidFile, -1, m_strFileName);
    size_t done = 0;
    // One system read may deliver less than asked, so it repeats until the count is met or the
    // file ends; a result below count therefore means the end was reached. An interrupted call is
    // simply made again.
    while (done < count) {
        ssize_t n = ::read(m_fd, static_cast<char*>(buffer) + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ThrowLast();
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<UINT>(done);
}

void CFile::Write(const void* buffer, UINT count) {
    if (m_fd < 0) AfxThrowFileException(CFileException::invalidFile, -1, m_strFileName);
    size_t done = 0;
    while (done < count) {
        ssize_t n = ::write(m_fd, static_cast<const char*>(buffer) + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that returns 0 sets no error number; this one makes ThrowLast report
            // diskFull instead of some earlier error.
            if (n == 0) errno = ENOSPC;
            ThrowLast();
        }
        done += static_cast<size_t>(n);
    }
}

ULONGLONG CFile::Seek(LONGLONG offset, UINT from) {
    if (m_fd < 0) AfxThrowFileException(CFileException::invalidFile, -1, m_strFileName);
    // Any value other than end and current counts from the beginning.
    int whence = from == end ? SEEK_END : from == current ? SEEK_CUR : SEEK_SET;
    off_t at = ::lseek(m_fd, static_cast<off_t>(offset), whence);
    if (at < 0) ThrowLast();
    return static_cast<ULONGLONG>(at);
}

ULONGLONG CFile::GetLength() const {
    if (m_fd < 0) AfxThrowFileException(CFileException::invalidFile, -1, m_strFileName);
    struct stat info{};
    if (::fstat(m_fd, &info) != 0) ThrowLast();
    return static_cast<ULONGLONG>(info.st_size);
}

ULONGLONG CFile::GetPosition() const {
    if (m_fd < 0) AfxThrowFileException(CFileException::invalidFile, -1, m_strFileName);
    off_t at = ::lseek(m_fd, 0, SEEK_CUR);
    if (at < 0) ThrowLast();
    return static_cast<ULONGLONG>(at);
}

CString CFile::GetFileName() const {
    std::string path = PosixPath(m_strFileName);
    size_t slash = path.rfind('/');
    return CString(slash == std::string::npos ? path : path.substr(slash + 1));
}

void CStdioFile::DropReadAhead() {
    size_t unread = m_readAhead.size() - m_taken;
    m_readAhead.clear();
    m_taken = 0;
    // Moves the descriptor back to where the caller believes it is: with 4096 bytes fetched and
    // 100 taken, it goes back 3996.
    if (unread && m_fd >= 0) ::lseek(m_fd, -static_cast<off_t>(unread), SEEK_CUR);
}

// Gathers one line, across as many blocks as it spans. For "a\r\nb" the calls give "a", then "b"
// with TRUE although no line feed follows it, then FALSE with an empty line.
BOOL CStdioFile::ReadString(CString& line) {
    std::string text;
    bool any = false;
    for (;;) {
        if (m_taken == m_readAhead.size()) {
            std::string chunk(kReadAhead, '\0');
            // The qualified call goes straight to the descriptor; the override would serve from
            // the very buffer being refilled.
            chunk.resize(CFile::Read(chunk.data(), static_cast<UINT>(kReadAhead)));
            m_readAhead = std::move(chunk);
            m_taken = 0;
            if (m_readAhead.empty()) break;
        }
        size_t stop = m_readAhead.find('\n', m_taken);
        size_t last = stop == std::string::npos ? m_readAhead.size() : stop;
        text.append(m_readAhead, m_taken, last - m_taken);
        any = true;
        if (stop != std::string::npos) {
            m_taken = stop + 1;
            // Tested on the gathered text and not on the block, so a carriage return that ended
            // the previous block is removed as well.
            if (!text.empty() && text.back() == '\r') text.pop_back();
            line = CString(std::move(text));
            return TRUE;
        }
        m_taken = m_readAhead.size();
    }
    line = CString(std::move(text));
    return any ? TRUE : FALSE;
}

void CStdioFile::WriteString(LPCSTR text) {
    if (text) Write(text, static_cast<UINT>(std::strlen(text)));
}

void CStdioFile::Close() {
    // The buffer is dropped without seeking back, as the descriptor's position ends with it.
    m_readAhead.clear();
    m_taken = 0;
    CFile::Close();
}

void CStdioFile::Abort() {
    m_readAhead.clear();
    m_taken = 0;
    CFile::Abort();
}

UINT CStdioFile::Read(void* buffer, UINT count) {
    // With 10 bytes unread and 25 asked for, 10 come from the buffer and 15 from the file. By the
    // time DropReadAhead is called the buffer is used up, so it clears it without seeking.
    size_t ready = std::min<size_t>(count, m_readAhead.size() - m_taken);
    std::memcpy(buffer, m_readAhead.data() + m_taken, ready);
    m_taken += ready;
    if (ready == count) return count;
    DropReadAhead();
    return static_cast<UINT>(ready) + CFile::Read(static_cast<char*>(buffer) + ready, count - static_cast<UINT>(ready));
}

void CStdioFile::Write(const void* buffer, UINT count) {
    // Without this the bytes would land after the block read ahead, not after the last line taken.
    DropReadAhead();
    CFile::Write(buffer, count);
}

ULONGLONG CStdioFile::Seek(LONGLONG offset, UINT from) {
    // An offset from the current position must count from the caller's position, so the descriptor
    // is moved back first.
    DropReadAhead();
    return CFile::Seek(offset, from);
}

ULONGLONG CStdioFile::GetPosition() const { return CFile::GetPosition() - (m_readAhead.size() - m_taken); }
