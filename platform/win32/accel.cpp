// Accelerator tables: keys that become commands before the message loop dispatches them.
#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/win32/wndtable.h"

namespace {

struct Tables {
    std::mutex mutex;
    std::unordered_map<HACCEL, std::vector<ACCEL>> tables;
    uintptr_t next = 0x50000;
};

Tables& TheTables() {
    static auto* tables = new Tables;
    return *tables;
}

using TableLock = std::lock_guard<std::mutex>;

// Whether an entry is the key of the message with the modifiers held. Virtual-key entries match
// key-down messages with exactly their Shift, Ctrl and Alt; character entries match the
// character, with Alt (WM_SYSCHAR) when they ask for it.
bool Matches(const ACCEL& a, const MSG& msg) {
    bool sys = msg.message == WM_SYSKEYDOWN || msg.message == WM_SYSCHAR;
    bool alt = sys ? (msg.lParam & (1 << 29)) != 0 : GetKeyState(VK_MENU) < 0;
    if (a.fVirt & FVIRTKEY) {
        if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return false;
        if ((msg.wParam & 0xFF) != a.key) return false;
        bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
        return shift == ((a.fVirt & FSHIFT) != 0) && ctrl == ((a.fVirt & FCONTROL) != 0) && alt == ((a.fVirt & FALT) != 0);
    }
    if (msg.message != WM_CHAR && msg.message != WM_SYSCHAR) return false;
    return msg.wParam == a.key && alt == ((a.fVirt & FALT) != 0);
}

}  // namespace

HACCEL CreateAcceleratorTableA(const ACCEL* entries, int count) {
    if (!entries || count <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    TableLock lock(TheTables().mutex);
    HACCEL h = reinterpret_cast<HACCEL>(TheTables().next);
    TheTables().next += 4;
    TheTables().tables[h].assign(entries, entries + count);
    return h;
}

BOOL DestroyAcceleratorTable(HACCEL table) {
    TableLock lock(TheTables().mutex);
    return TheTables().tables.erase(table) ? TRUE : FALSE;
}

int CopyAcceleratorTableA(HACCEL table, ACCEL* entries, int count) {
    TableLock lock(TheTables().mutex);
    auto it = TheTables().tables.find(table);
    if (it == TheTables().tables.end()) return 0;
    int n = static_cast<int>(it->second.size());
    if (!entries) return n;
    n = std::min(n, count);
    for (int i = 0; i < n; ++i) entries[i] = it->second[static_cast<size_t>(i)];
    return n;
}

int TranslateAcceleratorA(HWND hwnd, HACCEL table, MSG* msg) {
    if (!msg || !IsWindow(hwnd)) return 0;
    std::vector<ACCEL> entries;
    {
        TableLock lock(TheTables().mutex);
        auto it = TheTables().tables.find(table);
        if (it == TheTables().tables.end()) return 0;
        entries = it->second;
    }
    for (const ACCEL& a : entries) {
        if (!Matches(a, *msg)) continue;
        // The command reaches the window at once, marked as coming from an accelerator.
        SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
        return 1;
    }
    return 0;
}
