#ifndef VORLIX_PLATFORM_NCMN_OSUTIL_H
#define VORLIX_PLATFORM_NCMN_OSUTIL_H

#include <cstddef>
#include <cstdint>

#include "platform/ncmn/gnstring.h"

// A request that the machine not go idle while it lives. The requests are
// counted process-wide, so the number of live guards can be observed;
// nothing else on this platform acts on them.
class OSKeepAwake {
public:
    // A nonzero flag takes a request; 0 takes none.
    explicit OSKeepAwake(int flag);
    ~OSKeepAwake();

    // The number of requests held now.
    static int GetRequestCount();

    OSKeepAwake(const OSKeepAwake&) = delete;
    OSKeepAwake& operator=(const OSKeepAwake&) = delete;

private:
    bool m_held;
};

// The number of bytes, at most count, that the text holds from its start
// without cutting a character or passing its end. Lengths on the server's
// platform are UTF-8 byte lengths, as on the client.
int OSFindPlatformStringLength(const char* text, int count);

// Code-page conversions of definition text. Both sides use UTF-8, so the
// text is copied unchanged: at most targetSize - 1 bytes, never splitting a
// character, always terminated. source and target may be the same buffer.
// Return the byte length written, -1 for a null text or buffer or a
// targetSize below 1.
int WindowsCodingToUnixCodingExt(const char* source, char* target, int targetSize);
int UnixCodingToWindowsCodingExt(const char* source, char* target, int targetSize);

// The library's local text of a message number into out (emptied first).
// Nonzero when the number has a text.
int OSLoadString(CGNString& out, int32_t number);

// Standard CRC-32 (the zlib polynomial) on a running register: start with
// 0xFFFFFFFF and XOR the final result with 0xFFFFFFFF.
uint32_t gencrc32(uint32_t crc, const void* buffer, size_t length);

// The sum of the text's bytes, each taken as a signed 8-bit number, in
// unsigned 32-bit arithmetic; 0 for a null or empty text.
uint32_t AccumulateAsciiForStr(const char* text);

// The whole file in a new C-heap buffer with a terminating zero added
// (free it with free()); its byte length into *length when length is not
// null. Null when the file cannot be read. Paths here may use "\\" as a
// separator, as in every path routine.
char* OSGetFileContents(const char* path, size_t* length);

// The file part of a path: what follows its last "/" or "\". The path itself
// when it has no separator; null for a null path.
const char* OSGetFileFromPath(const char* path);
char* OSGetFileFromPath(char* path);

// Writes a field "NAME{value}" as the last bytes of a file: when the file
// already ends with a field of the same NAME, that field is replaced,
// otherwise the field is appended. A read-only file (no owner write bit) is
// not written, as on Windows. Nonzero on success.
int OSWriteFieldOffset(const char* path, const char* field);

// Whether the file exists and can be examined; its byte size into *size
// when size is not null.
int OSFileStat(const char* path, int64_t* size);

// Makes the folder; an existing folder is fine. Paths may use "\\". Nonzero on success.
int OSCreateDirectory(const char* path);

// Writes size bytes to the file. An existing file is replaced when ifExists is 1 and left alone
// (a failure) when it is 0; a read-only one is never replaced. Nonzero on success.
int OSWriteBinaryFileContents(const char* path, const void* data, size_t size, int ifExists);

// Localized resource libraries and help files, looked for by name in the
// folder of module (the program for null), then, for a language id other
// than 0, in its subfolder named by the id in decimal ("1031"). The file
// found goes into path. Attach loads the library and returns its handle, or
// null; Detach frees it. OSSetUpHelpPath returns nonzero when it found one.
struct HINSTANCE__;
HINSTANCE__* OSAttachLocaleResDLL(HINSTANCE__* module, const char* name, CGNString& path, unsigned long languageId);
void OSDetachLocaleResDLL(HINSTANCE__* library);
int OSSetUpHelpPath(HINSTANCE__* module, const char* name, CGNString& path, unsigned long languageId);

// Physical memory in bytes.
struct OSMemoryStatus {
    uint32_t m_memoryLoad;      // percent in use
    int64_t m_totalPhysical;
    int64_t m_availablePhysical;
};

// Fills status from the system (/proc/meminfo, else sysinfo). Nonzero on
// success.
int OSGetMemoryStatus(OSMemoryStatus* status);
// Makes OSGetMemoryStatus answer with a copy of status until it is called
// again with null (for tests of low-memory paths).
void OSSetTestMemoryStatus(const OSMemoryStatus* status);

#endif
