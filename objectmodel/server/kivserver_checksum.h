#pragma once

#include <cstdint>

class CGNString;

// The checksum trailer of definition files. A part of the connection (kivserver_checksum.cpp):
// CKivServer derives from it, and it holds no data, so that the connection still begins with its
// control record.
class CKivServerChecksumPart
{
public:
    // See kivdefchecksum.h. Each fails when the file cannot be read.
    // The CRC-32 of the file's text before its trailer into *crc (0xFFFFFFFF on failure).
    [[nodiscard]] static bool ComputeDefinitionChecksum(const char* path, uint32_t* crc);
    // The enciphered value of the file's trailer.
    [[nodiscard]] static bool ReadChecksumTrailer(const char* path, CGNString& value);
    // Writes a whole trailer text as the file's last bytes, in place of the trailer that the
    // checksum leaves out or after everything else; nonzero on success.
    [[nodiscard]] static int WriteChecksumTrailer(const char* path, const CGNString& trailer);
    // Ends the file with the trailer of its text, in place of a trailer it has; false when
    // nothing could be computed, enciphered or written.
    [[nodiscard]] static bool AppendDefinitionChecksum(const char* path);
    [[nodiscard]] static bool VerifyDefinitionChecksum(const char* path);
    // Cuts a trailer off the end of the file; true when there was none or it is gone.
    [[nodiscard]] static bool RemoveChecksumTrailer(const char* path);

protected:
    // Made, copied and destroyed only as a base of CKivServer (KivServerOf needs one).
    CKivServerChecksumPart() = default;
    CKivServerChecksumPart(const CKivServerChecksumPart&) = default;
    CKivServerChecksumPart& operator=(const CKivServerChecksumPart&) = default;
    ~CKivServerChecksumPart() = default;
};
