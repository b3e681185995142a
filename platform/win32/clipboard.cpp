/*
 * Keeps the clipboard as a map from format to memory block inside the process, along with the
 * global memory calls that make those blocks. A thread opens the clipboard, empties it to take
 * ownership, stores handles and closes it; storing, emptying and reading fail unless the calling
 * thread has it open. A stored block belongs to the map, which frees it on replacement or
 * emptying. The mutex covers the clipboard state, not the blocks' lock counts.
 */
#include "platform/win32/winclipboard.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>

#include "platform/win32/winthread.h"

namespace {

// The block behind a handle: its size and lock count, then the bytes.
struct GlobalBlock {
    SIZE_T size;
    unsigned locks;
    // Aligned for any ordinary type, since callers place their own structures here; the single
    // element only marks where the bytes begin.
    alignas(std::max_align_t) unsigned char data[1];
};

GlobalBlock* BlockOf(HGLOBAL memory) { return static_cast<GlobalBlock*>(memory); }

std::mutex g_lock;
DWORD g_openThread = 0;  // 0: closed
HWND g_opener = nullptr;
HWND g_owner = nullptr;
std::map<UINT, HGLOBAL> g_data;

bool OpenedHereLocked() { return g_openThread != 0 && g_openThread == GetCurrentThreadId(); }

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
    // Keeps the sum of header and bytes from wrapping round to a small allocation.
    if (bytes > SIZE_MAX - sizeof(GlobalBlock)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto* block = static_cast<GlobalBlock*>((flags & GMEM_ZEROINIT) ? std::calloc(1, sizeof(GlobalBlock) + bytes)
                                                                    : std::malloc(sizeof(GlobalBlock) + bytes));
    if (!block) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    block->size = bytes;
    block->locks = 0;
    return block;
}

LPVOID GlobalLock(HGLOBAL memory) {
    if (!memory) return nullptr;
    ++BlockOf(memory)->locks;
    return BlockOf(memory)->data;
}

BOOL GlobalUnlock(HGLOBAL memory) {
    if (!memory || BlockOf(memory)->locks == 0) return FALSE;
    // TRUE means still locked: after two locks the first unlock returns TRUE, the second FALSE.
    return --BlockOf(memory)->locks > 0;
}

SIZE_T GlobalSize(HGLOBAL memory) { return memory ? BlockOf(memory)->size : 0; }

HGLOBAL GlobalFree(HGLOBAL memory) {
    std::free(memory);
    return nullptr;
}

BOOL OpenClipboard(HWND owner) {
    std::lock_guard lock(g_lock);
    // The same thread may open again; its new window then replaces the opener.
    if (g_openThread && g_openThread != GetCurrentThreadId()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    g_openThread = GetCurrentThreadId();
    g_opener = owner;
    return TRUE;
}

BOOL CloseClipboard() {
    std::lock_guard lock(g_lock);
    if (!OpenedHereLocked()) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return FALSE;
    }
    g_openThread = 0;
    g_opener = nullptr;
    return TRUE;
}

BOOL EmptyClipboard() {
    std::lock_guard lock(g_lock);
    if (!OpenedHereLocked()) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return FALSE;
    }
    for (auto& [format, memory] : g_data) GlobalFree(memory);
    g_data.clear();
    // Ownership comes from emptying, not from opening, and outlasts CloseClipboard.
    g_owner = g_opener;
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE memory) {
    std::lock_guard lock(g_lock);
    if (!OpenedHereLocked() || !memory) {
        SetLastError(OpenedHereLocked() ? ERROR_INVALID_PARAMETER : ERROR_CLIPBOARD_NOT_OPEN);
        return nullptr;
    }
    HGLOBAL& slot = g_data[format];
    // Storing the same handle again must not free it, or the slot would keep a dead block.
    if (slot && slot != memory) GlobalFree(slot);
    slot = memory;
    return memory;
}

HANDLE GetClipboardData(UINT format) {
    std::lock_guard lock(g_lock);
    if (!OpenedHereLocked()) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return nullptr;
    }
    auto found = g_data.find(format);
    // The stored handle itself, not a copy: it dies when its format is replaced or the clipboard
    // is emptied.
    return found == g_data.end() ? nullptr : found->second;
}

BOOL IsClipboardFormatAvailable(UINT format) {
    std::lock_guard lock(g_lock);
    return g_data.count(format) ? TRUE : FALSE;
}

HWND GetClipboardOwner() {
    std::lock_guard lock(g_lock);
    return g_owner;
}
