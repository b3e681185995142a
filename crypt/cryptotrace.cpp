/*
 * Appends time-stamped lines and byte dumps to a file named by the environment. CryptoTrace and
 * CryptoTraceBuffer first ask TraceWanted, which reads the environment once and then compares the
 * line's mask with the level. Lines that pass go to WriteLineV, which stamps, writes and flushes
 * them under a lock. Without a file every trace call returns early.
 */
#include "crypt/cryptotrace.h"

#include "crypt/cryptos.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>

namespace
{
std::mutex g_traceInitLock;
std::atomic<bool> g_traceRead{false}; // the environment was read; the two below stay as they are
std::mutex g_traceLock;
FILE* g_traceFile = nullptr; // opened once, closed only by a reset
unsigned g_traceLevel = 0;

constexpr const char* kDashes = "---------------------------------------------------------";

bool TraceWanted(unsigned mask)
{
    CryptoTraceInit();
    return g_traceFile && (mask & g_traceLevel) != 0;
}

void WriteLineV(const char* format, va_list args)
{
    struct tm local;
    CryptLocalTime(time(nullptr), &local);
    char stamp[31];
    if (strftime(stamp, sizeof stamp, "%a %b %d %Y %H:%M:%S", &local) == 0)
        stamp[0] = '\0';

    // Held over both prints, so that lines of two threads do not mix.
    std::lock_guard<std::mutex> guard(g_traceLock);
    fprintf(g_traceFile, "%s ", stamp);
    vfprintf(g_traceFile, format, args);
    fflush(g_traceFile);
}

void WriteLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
void WriteLine(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    WriteLineV(format, args);
    va_end(args);
}
} // namespace

void CryptoTraceInit()
{
    if (g_traceRead.load(std::memory_order_acquire))
        return;
    std::lock_guard<std::mutex> guard(g_traceInitLock);
    // Another thread may have finished the reading while this one waited for the lock.
    if (g_traceRead.load(std::memory_order_relaxed))
        return;
    const char* name = getenv("KIVCRYPTOTRACE");
    if (name && *name) {
        const char* level = getenv("KIVCRYPTOTRACELEVEL");
        // The level "64" becomes 64 | 19 = 83, and no level gives 3. Both contain bits 1 and 2, so
        // the opening line and failures are written at any level.
        g_traceLevel = level && *level ? static_cast<unsigned>(atoi(level)) | 19u : 3u;
        g_traceFile = fopen(name, "a+");
        // Writes directly: CryptoTrace would call CryptoTraceInit again, which would block on the
        // lock held here.
        if (g_traceFile && (g_traceLevel & kTraceOpening))
            WriteLine("Trace file Opened TraceLevel(%d)\n%s\n", static_cast<int>(g_traceLevel), kDashes);
    }
    // Stored last with release order, so a thread that reads true above also sees the level and
    // file set before it.
    g_traceRead.store(true, std::memory_order_release);
}

void CryptoTraceReset()
{
    // Does not take g_traceLock, so no other thread may be tracing during a reset.
    std::lock_guard<std::mutex> guard(g_traceInitLock);
    if (g_traceFile)
        fclose(g_traceFile);
    g_traceFile = nullptr;
    g_traceLevel = 0;
    g_traceRead = false;
}

void CryptoTrace(unsigned mask, const char* format, ...)
{
    if (!TraceWanted(mask))
        return;
    va_list args;
    va_start(args, format);
    WriteLineV(format, args);
    va_end(args);
}

void CryptoTraceBuffer(const void* bytes, int length, const char* label, unsigned mask)
{
    if (!TraceWanted(mask))
        return;
    if (!label)
        label = "";
    std::string text;
    int breaks = 0;
    if (length <= 0 || !bytes) {
        text = "<-- Zero Length -->";
    } else {
        const unsigned char* data = static_cast<const unsigned char*>(bytes);
        for (int i = 0; i < length; ++i) {
            if (i > 0 && i % 82 == 0) {
                text += '\n';
                ++breaks;
            }
            // A zero byte would end the text passed to %s, and a raw line end would break the
            // layout.
            switch (data[i]) {
            case 0: text += '_'; break;
            case '\n': text += 'N'; break;
            case '\r': text += 'R'; break;
            case '\a': text += 'B'; break;
            default: text += static_cast<char>(data[i]); break;
            }
        }
    }
    const int width = static_cast<int>(strlen(label)) - 1;
    const char* lineEnd = length > 80 ? "\n" : "";
    // The second break comes at byte 164, so dumps of 165 bytes or more are closed with a line of
    // dashes.
    if (breaks >= 2)
        CryptoTrace(mask, "%*s %s[%s]\n%s\n", width, label, lineEnd, text.c_str(), kDashes);
    else
        CryptoTrace(mask, "%*s %s[%s]\n", width, label, lineEnd, text.c_str());
}
