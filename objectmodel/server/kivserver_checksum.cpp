// The checksum trailer of definition files, on files named by their path.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>

#include "crypt/enciphertext.h"
#include "objectmodel/server/kivdefchecksum.h"
#include "objectmodel/server/kivserver.h"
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

// "CKSUM{" and "}".
constexpr std::size_t kTrailerFrame = 7;

} // namespace

bool CKivServer::ComputeDefinitionChecksum(const char* path, uint32_t* crc)
{
    uint32_t value = 0xFFFFFFFFu;
    const CFileBytes file(path);
    const bool computed = file && KivComputeDefinitionChecksum(file.Data(), file.Size(), value);
    if (crc != nullptr) {
        *crc = value;
    }
    return computed;
}

bool CKivServer::ReadChecksumTrailer(const char* path, CGNString& value)
{
    const CFileBytes file(path);
    std::string found;
    if (!file || !KivFindChecksumTrailer(file.Data(), file.Size(), found)) {
        return false;
    }
    value = CGNString(found.c_str());
    return true;
}

int CKivServer::WriteChecksumTrailer(const char* path, const CGNString& trailer)
{
    return OSWriteFieldOffset(path, trailer.CStr());
}

bool CKivServer::AppendDefinitionChecksum(const char* path)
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
    // A trailer that the file has gives way to the new one, which covers the same text.
    return RemoveChecksumTrailer(path) && WriteChecksumTrailer(path, trailer) != 0;
}

bool CKivServer::RemoveChecksumTrailer(const char* path)
{
    const CFileBytes file(path);
    std::string old;
    uint32_t crc = 0;
    if (!file || !KivFindChecksumTrailer(file.Data(), file.Size(), old)) {
        return true;
    }
    if (!KivComputeDefinitionChecksum(file.Data(), file.Size(), crc)) {
        return false;
    }
    const std::size_t bodySize = strnlen(file.Data(), file.Size()) - old.size() - kTrailerFrame;
    return truncate(path, static_cast<off_t>(bodySize)) == 0;
}

bool CKivServer::VerifyDefinitionChecksum(const char* path)
{
    const CFileBytes file(path);
    return file && KivVerifyDefinitionChecksum(file.Data(), file.Size(), GetStoredValueKey().CStr());
}
