// The checksum trailer of definition files, on files named by their path.

#include "objectmodel/server/kivserver_checksum.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "crypt/enciphertext.h"
#include "objectmodel/server/kivdefchecksum.h"
#include "platform/ncmn/osutil.h"

namespace {

// A file's bytes with a terminator after them; empty when the file cannot be read.
class CFileBytes
{
public:
    explicit CFileBytes(const char* path) : m_bytes(path == nullptr ? nullptr : OSGetFileContents(path, &m_size)) {}
    explicit operator bool() const { return m_bytes != nullptr; }
    const char* Data() const { return m_bytes.get(); }
    std::size_t Size() const { return m_size; }

private:
    struct Free
    {
        void operator()(char* bytes) const { std::free(bytes); }
    };
    std::size_t m_size = 0;
    std::unique_ptr<char, Free> m_bytes;
};

// The path as the file calls take it: "\\" is a separator too, as in the run-time's routines.
std::string FilePath(const char* path)
{
    std::string file(path);
    for (char& c : file) {
        if (c == '\\') {
            c = '/';
        }
    }
    return file;
}

// A read-only file (no owner write bit) is not written, as on Windows and as the run-time's
// writers refuse it.
bool IsReadOnly(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode) && (info.st_mode & S_IWUSR) == 0;
}

} // namespace

bool CKivServerChecksumPart::ComputeDefinitionChecksum(const char* path, uint32_t* crc)
{
    uint32_t value = 0xFFFFFFFFu;
    const CFileBytes file(path);
    const bool computed = file && KivComputeDefinitionChecksum(file.Data(), file.Size(), value);
    if (crc != nullptr) {
        *crc = value;
    }
    return computed;
}

bool CKivServerChecksumPart::ReadChecksumTrailer(const char* path, CGNString& value)
{
    const CFileBytes file(path);
    std::string found;
    if (!file || !KivFindChecksumTrailer(file.Data(), file.Size(), found)) {
        return false;
    }
    value = CGNString(found.c_str());
    return true;
}

int CKivServerChecksumPart::WriteChecksumTrailer(const char* path, const CGNString& trailer)
{
    if (path == nullptr) {
        return 0;
    }
    // The trailer takes the place of the one the checksum leaves out, else follows the file's
    // last byte; a missing file is written anew.
    std::size_t offset = 0;
    if (OSFileStat(path, nullptr) != 0) {
        const CFileBytes file(path);
        if (!file || !KivChecksumTrailerOffset(file.Data(), file.Size(), offset)) {
            return 0;
        }
    }
    const std::string file = FilePath(path);
    if (IsReadOnly(file)) {
        return 0;
    }
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        return 0;
    }
    const char* text = trailer.CStr();
    const std::size_t length = std::strlen(text);
    bool written = true;
    for (std::size_t done = 0; written && done < length;) {
        const ssize_t n = pwrite(fd, text + done, length - done, static_cast<off_t>(offset + done));
        written = n > 0;
        done += written ? static_cast<std::size_t>(n) : 0;
    }
    written = written && ftruncate(fd, static_cast<off_t>(offset + length)) == 0;
    written = close(fd) == 0 && written;
    return written ? 1 : 0;
}

bool CKivServerChecksumPart::AppendDefinitionChecksum(const char* path)
{
    const CFileBytes file(path);
    uint32_t crc = 0;
    if (!file || !KivComputeDefinitionChecksum(file.Data(), file.Size(), crc)) {
        return false;
    }
    char plain[16];
    std::snprintf(plain, sizeof plain, "%ul", crc);
    char* enciphered = nullptr;
    if (EncryptCharData(1, plain, GetStoredValueKey().CStr(), &enciphered) != 0 || enciphered == nullptr) {
        std::free(enciphered);
        return false;
    }
    const CGNString trailer((std::string("CKSUM{") + enciphered + "}").c_str());
    std::free(enciphered);
    return WriteChecksumTrailer(path, trailer) != 0;
}

bool CKivServerChecksumPart::RemoveChecksumTrailer(const char* path)
{
    const CFileBytes file(path);
    std::size_t offset = 0;
    if (!file || !KivChecksumTrailerOffset(file.Data(), file.Size(), offset)) {
        return !file;
    }
    const std::string name = FilePath(path);
    return offset == file.Size() || (!IsReadOnly(name) && truncate(name.c_str(), static_cast<off_t>(offset)) == 0);
}

bool CKivServerChecksumPart::VerifyDefinitionChecksum(const char* path)
{
    const CFileBytes file(path);
    return file && KivVerifyDefinitionChecksum(file.Data(), file.Size(), GetStoredValueKey().CStr());
}
