// Definition files with their checksum trailer: the trailer reader, the checksum and the
// verification take a file's bytes as they are. A text without a NUL that is given a fresh
// trailer where the writer puts it must read it back and verify.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "crypt/enciphertext.h"
#include "objectmodel/server/kivdefchecksum.h"

namespace {

void Fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

// A heap copy of exactly the bytes, so that a read past them shows.
std::unique_ptr<char[]> Copy(const char* data, size_t size)
{
    auto copy = std::make_unique<char[]>(size == 0 ? 1 : size);
    std::memcpy(copy.get(), data, size);
    return copy;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto file = Copy(reinterpret_cast<const char*>(data), size);
    const CGNString key = GetStoredValueKey();
    std::string value;
    uint32_t crc = 0;
    KivFindChecksumTrailer(file.get(), size, value);
    const bool computed = KivComputeDefinitionChecksum(file.get(), size, crc);
    KivVerifyDefinitionChecksum(file.get(), size, key.CStr());
    // A text is signed afresh where the writer puts the trailer: in place of its trailer, else
    // after its last byte.
    size_t offset = 0;
    if (KivChecksumTrailerOffset(file.get(), size, offset) != computed) {
        Fail("the writer and the checksum disagree on whether the file can be signed");
    }
    if (!computed || strnlen(file.get(), size) != size) {
        return 0;
    }
    if (offset > size) {
        Fail("the trailer goes past the file's end");
    }

    char plain[16];
    std::snprintf(plain, sizeof plain, "%ul", crc);
    char* enciphered = nullptr;
    if (EncryptCharData(1, plain, key.CStr(), &enciphered) != 0 || enciphered == nullptr) {
        Fail("the checksum text does not encipher");
    }
    std::string signedText(file.get(), offset);
    signedText += std::string("CKSUM{") + enciphered + "}";
    std::free(enciphered);
    // A file of 200 bytes or less has no trailer for the reader.
    if (signedText.size() <= 200 || signedText.size() - offset == 200) {
        return 0;
    }
    const auto signedFile = Copy(signedText.data(), signedText.size());
    if (!KivFindChecksumTrailer(signedFile.get(), signedText.size(), value)) {
        Fail("a fresh trailer is not found");
    }
    uint32_t signedCrc = 0;
    if (!KivComputeDefinitionChecksum(signedFile.get(), signedText.size(), signedCrc) || signedCrc != crc) {
        Fail("a fresh trailer does not cover the text before it");
    }
    if (!KivVerifyDefinitionChecksum(signedFile.get(), signedText.size(), key.CStr())) {
        Fail("a fresh trailer does not verify");
    }
    return 0;
}
