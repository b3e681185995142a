/*
 * Supplies the library's file, text, checksum and memory helpers on top of POSIX calls, zlib and
 * the Win32 layer. File routines that call POSIX directly first turn the caller's path into one
 * with "/" separators, and the two writers test for read-only files themselves. Text copies and
 * lengths rest on WholeCharPrefix, so they end on a character boundary. Process-wide state is
 * limited to the keep-awake counter, which is atomic, and the test memory status, which is guarded
 * by a mutex.
 */
#include "platform/ncmn/osutil.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <unistd.h>
#include <zlib.h>

#include "platform/ncmn/utf8text.h"
#include "platform/win32/winfile.h"

namespace {

std::atomic<int> g_keepAwakeRequests{0};

std::mutex g_testMemoryMutex;
// Holds a value while a test overrides the system's figures; access it with g_testMemoryMutex
// held.
std::optional<OSMemoryStatus> g_testMemoryStatus;

// A path of the callers as a POSIX path: "\\" is a separator too, as in every path routine.
std::string PosixPath(const char* path)
{
    std::string file(path);
    for (char& c : file)
        if (c == '\\')
            c = '/';
    return file;
}

// Whether the file exists and is read-only (no owner write bit): Windows refuses to write it,
// whoever asks.
bool IsReadOnlyFile(const std::string& path)
{
    struct stat info{};
    return stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode) && !(info.st_mode & S_IWUSR);
}

// Leaves out untouched when the file can't be opened; after a read error it holds the bytes read
// so far and the result is false.
bool ReadWholeFile(const char* path, std::string& out)
{
    if (path == nullptr)
        return false;
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return false;
    out.clear();
    char block[65536];
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0)
        out.append(block, got);
    // fread gives 0 both at the end of the file and on an error, and ferror tells them apart.
    const bool ok = std::ferror(file) == 0;
    std::fclose(file);
    return ok;
}

int CopyWholeChars(const char* source, char* target, int targetSize)
{
    if (source == nullptr || target == nullptr || targetSize < 1)
        return -1;
    // One byte is kept back for the terminator, so a targetSize of 1 yields an empty text and the
    // result 0.
    const size_t length = ncmn::WholeCharPrefix(source, static_cast<size_t>(targetSize - 1));
    // memmove, because source and target may be the same buffer.
    std::memmove(target, source, length);
    target[length] = '\0';
    return static_cast<int>(length);
}

// Writes to status only when both figures were found, so the caller can fall back to ReadSysInfo
// with a clean structure.
bool ReadMemInfo(OSMemoryStatus& status)
{
    std::string text;
    if (!ReadWholeFile("/proc/meminfo", text))
        return false;
    // -1 marks a figure as not found, since 0 is a possible amount of available memory.
    long long totalKb = -1;
    long long availableKb = -1;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line(text, start, end - start);
        long long value;
        // A blank in the format matches the run of blanks that pads the number.
        if (std::sscanf(line.c_str(), "MemTotal: %lld kB", &value) == 1)
            totalKb = value;
        else if (std::sscanf(line.c_str(), "MemAvailable: %lld kB", &value) == 1)
            availableKb = value;
        start = end + 1;
    }
    if (totalKb <= 0 || availableKb < 0)
        return false;
    status.m_totalPhysical = totalKb * 1024;
    status.m_availablePhysical = availableKb * 1024;
    return true;
}

bool ReadSysInfo(OSMemoryStatus& status)
{
    struct sysinfo info{};
    if (sysinfo(&info) != 0 || info.totalram == 0)
        return false;
    // The counts are in units of mem_unit bytes; the cast comes first so that the product is
    // formed in 64 bits.
    status.m_totalPhysical = static_cast<int64_t>(info.totalram) * info.mem_unit;
    status.m_availablePhysical = static_cast<int64_t>(info.freeram + info.bufferram) * info.mem_unit;
    return true;
}

}  // namespace

// m_held records whether this guard took a request, so the destructor gives back exactly what was
// taken.
OSKeepAwake::OSKeepAwake(int flag) : m_held(flag != 0)
{
    if (m_held)
        ++g_keepAwakeRequests;
}

OSKeepAwake::~OSKeepAwake()
{
    if (m_held)
        --g_keepAwakeRequests;
}

int OSKeepAwake::GetRequestCount() { return g_keepAwakeRequests.load(); }

int OSFindPlatformStringLength(const char* text, int count)
{
    // A negative count must stop here, as the cast below would turn it into a huge size.
    if (text == nullptr || count <= 0)
        return 0;
    return static_cast<int>(ncmn::WholeCharPrefix(text, static_cast<size_t>(count)));
}

int WindowsCodingToUnixCodingExt(const char* source, char* target, int targetSize)
{
    return CopyWholeChars(source, target, targetSize);
}

int UnixCodingToWindowsCodingExt(const char* source, char* target, int targetSize)
{
    return CopyWholeChars(source, target, targetSize);
}

uint32_t gencrc32(uint32_t crc, const void* buffer, size_t length)
{
    // zlib keeps the register inverted between calls.
    uLong value = ~crc & 0xFFFFFFFFu;
    const auto* bytes = static_cast<const Bytef*>(buffer);
    while (length > 0 && bytes != nullptr) {
        // zlib takes the length as a uInt, so large buffers go in pieces of at most 1 GiB; 2.5 GiB
        // takes three rounds.
        const uInt chunk = length > 0x40000000u ? 0x40000000u : static_cast<uInt>(length);
        value = crc32(value, bytes, chunk);
        bytes += chunk;
        length -= chunk;
    }
    // Undoes the inversion above, so a result can be passed in as the next call's crc. With no
    // bytes the register comes back unchanged.
    return ~static_cast<uint32_t>(value);
}

uint32_t AccumulateAsciiForStr(const char* text)
{
    uint32_t sum = 0;
    // The sign extension matters for bytes from 0x80 up: 0xC3 counts as -61, and the unsigned sum
    // wraps modulo 2^32.
    for (const char* p = text ? text : ""; *p != '\0'; ++p)
        sum += static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*p)));
    return sum;
}

char* OSGetFileContents(const char* path, size_t* length)
{
    std::string contents;
    if (path == nullptr || !ReadWholeFile(PosixPath(path).c_str(), contents))
        return nullptr;
    // The extra byte also makes an empty file give a valid empty text instead of null.
    auto* buffer = static_cast<char*>(std::malloc(contents.size() + 1));
    if (buffer == nullptr)
        return nullptr;
    std::memcpy(buffer, contents.data(), contents.size());
    buffer[contents.size()] = '\0';
    if (length != nullptr)
        *length = contents.size();
    return buffer;
}

const char* OSGetFileFromPath(const char* path)
{
    if (path == nullptr)
        return nullptr;
    // A path that ends in a separator gives the empty text at its end.
    const char* file = path;
    for (const char* p = path; *p != '\0'; ++p) {
        if (*p == '/' || *p == '\\')
            file = p + 1;
    }
    return file;
}

char* OSGetFileFromPath(char* path)
{
    // The result points into the caller's own writable path, which is why the const may be cast
    // away.
    return const_cast<char*>(OSGetFileFromPath(static_cast<const char*>(path)));
}

int OSWriteFieldOffset(const char* path, const char* field)
{
    if (path == nullptr || field == nullptr)
        return 0;
    const std::string file = PosixPath(path);
    if (IsReadOnlyFile(file))
        return 0;
    std::string contents;
    ReadWholeFile(file.c_str(), contents);   // a missing file is written anew

    // A field that ends the file with the same name is replaced in place.
    size_t offset = contents.size();
    const char* brace = std::strchr(field, '{');
    if (brace != nullptr) {
        // The name keeps its "{", so the search looks for the start of a field and not for the
        // bare word.
        const std::string name(field, static_cast<size_t>(brace - field) + 1);
        const size_t found = contents.rfind(name);
        // The old field must reach to the last byte with its first "}" and hold no line break. For
        // "data OFF{7}" and the field "OFF{25}" the match is at 5 and the "}" at 10, the last
        // byte, so writing starts at 5.
        if (found != std::string::npos && contents.find('}', found) == contents.size() - 1 &&
            contents.find('\n', found) == std::string::npos)
            offset = found;
    }

    // Opened without O_TRUNC, because the bytes before offset must stay.
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return 0;
    const size_t length = std::strlen(field);
    bool ok = true;
    for (size_t written = 0; ok && written < length;) {
        // A short write goes on after the bytes already written; 0 or an error ends the loop.
        const ssize_t n = pwrite(fd, field + written, length - written, static_cast<off_t>(offset + written));
        ok = n > 0;
        if (ok)
            written += static_cast<size_t>(n);
    }
    // Cuts off what remains of a longer old field, as when "OFF{7}" replaces "OFF{1234}".
    ok = ok && ftruncate(fd, static_cast<off_t>(offset + length)) == 0;
    // close stands first so that the descriptor is released after a failure too.
    ok = (close(fd) == 0) && ok;
    return ok ? 1 : 0;
}

int OSFileStat(const char* path, int64_t* size)
{
    struct stat info{};
    // A folder passes this test as well.
    if (path == nullptr || stat(PosixPath(path).c_str(), &info) != 0)
        return 0;
    if (size != nullptr)
        *size = static_cast<int64_t>(info.st_size);
    return 1;
}

int OSGetMemoryStatus(OSMemoryStatus* status)
{
    if (status == nullptr)
        return 0;
    {
        std::lock_guard<std::mutex> lock(g_testMemoryMutex);
        // A test status is returned as given, without recomputing its load.
        if (g_testMemoryStatus) {
            *status = *g_testMemoryStatus;
            return 1;
        }
    }
    OSMemoryStatus read{};
    if (!ReadMemInfo(read) && !ReadSysInfo(read))
        return 0;
    const int64_t used = read.m_totalPhysical - read.m_availablePhysical;
    // Available memory at or above the total counts as 0 percent; 16 GiB with 4 GiB available
    // gives 75.
    read.m_memoryLoad = used <= 0 ? 0 : static_cast<uint32_t>(used * 100 / read.m_totalPhysical);
    *status = read;
    return 1;
}

void OSSetTestMemoryStatus(const OSMemoryStatus* status)
{
    std::lock_guard<std::mutex> lock(g_testMemoryMutex);
    if (status != nullptr)
        g_testMemoryStatus = *status;
    else
        g_testMemoryStatus.reset();
}

int OSCreateDirectory(const char* path)
{
    if (path == nullptr || *path == 0)
        return 0;
    if (CreateDirectoryA(path, nullptr))
        return 1;
    // Creation also fails when the name exists, so the attributes decide: a folder is a success, a
    // plain file is not.
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) ? 1 : 0;
}

int OSWriteBinaryFileContents(const char* path, const void* data, size_t size, int ifExists)
{
    if (path == nullptr || (data == nullptr && size != 0))
        return 0;
    const std::string file = PosixPath(path);
    if (ifExists == 1 && IsReadOnlyFile(file))
        return 0;
    // O_EXCL makes the existence test and the creation one step, so a file that appears meanwhile
    // is not overwritten. Values of ifExists other than 1 act like 0.
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (ifExists == 1 ? O_TRUNC : O_EXCL);
    int fd = open(file.c_str(), flags, 0644);
    if (fd < 0)
        return 0;
    const char* bytes = static_cast<const char*>(data);
    bool ok = true;
    for (size_t done = 0; ok && done < size;) {
        ssize_t n = write(fd, bytes + done, size - done);
        // An interrupted write has stored nothing and is simply repeated.
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            done += static_cast<size_t>(n);
    }
    // close can report a write error that came late, so its result counts too.
    ok = close(fd) == 0 && ok;
    // Removes a partly written file so that it is not taken for a complete one.
    if (!ok)
        unlink(file.c_str());
    return ok ? 1 : 0;
}
