/*
 * Answers HTML Help calls without a viewer program: a static initializer registers HtmlHelpA as an
 * export of the built-in module, so callers find it by name at run time. Each call becomes a
 * record, gets a window or null as its answer, and goes into a bounded log that can be read back
 * and cleared. The mutex guards that log alone; the viewer window is kept per thread.
 */
#include "platform/win32/htmlhelp.h"

#include <algorithm>
#include <mutex>

#include "platform/win32/winfile.h"
#include "platform/win32/winmodule.h"

namespace {

constexpr size_t kMaxTableEntries = 4096;  // a table that never ends is read no further

std::mutex g_lock;
std::vector<headless::HTMLHELPRECORD> g_log;

bool FileExists(const std::string& file) {
    // An absent separator gives npos, so the smaller position cuts at whichever comes first:
    // "a.chm::/x.htm>main" gives "a.chm", and a plain name stays whole.
    std::string path = file.substr(0, std::min(file.find("::"), file.find('>')));
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The viewer's window on the calling thread, made when there is none.
HWND ViewerWindow() {
    static const ATOM registered = [] {
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "HH Parent";
        return RegisterClassA(&wc);
    }();
    (void)registered;
    thread_local HWND viewer = nullptr;
    // Also makes a new window when the earlier one has been destroyed.
    if (!IsWindow(viewer))
        viewer = CreateWindowExA(0, "HH Parent", "HTML Help", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, nullptr,
                                 nullptr, nullptr);
    return viewer;
}

HWND CALLBACK HtmlHelpA(HWND caller, LPCSTR file, UINT command, DWORD_PTR data) {
    headless::HTMLHELPRECORD record{caller, file ? file : "", command, data, {}, nullptr};
    bool popup = command == HH_TP_HELP_CONTEXTMENU || command == HH_TP_HELP_WM_HELP;
    if (popup && data) {
        auto* table = reinterpret_cast<const DWORD*>(data);
        // Steps by pairs and stops at a control id of 0: {5, 100, 0} records {5, 100}.
        for (size_t i = 0; i < kMaxTableEntries && table[i]; i += 2) record.table.insert(record.table.end(), {table[i], table[i + 1]});
    }
    // Other commands are still logged, with a null answer.
    if ((command == HH_DISPLAY_TOPIC || popup) && file && FileExists(file)) record.answer = ViewerWindow();
    HWND answer = record.answer;
    std::lock_guard lock(g_lock);
    if (g_log.size() >= headless::kHtmlHelpLogLimit) g_log.erase(g_log.begin());
    g_log.push_back(std::move(record));
    return answer;
}

const bool g_htmlHelpExport =
    (RegisterSystemModuleExport("hhctrl.ocx", "HtmlHelpA", reinterpret_cast<FARPROC>(&HtmlHelpA)), true);

}  // namespace

std::vector<headless::HTMLHELPRECORD> headless::GetHtmlHelpLog() {
    std::lock_guard lock(g_lock);
    return g_log;
}

void headless::ClearHtmlHelpLog() {
    std::lock_guard lock(g_lock);
    g_log.clear();
}

void headless::SetHtmlHelpMissing(bool missing) { SetSystemModuleMissing("hhctrl.ocx", missing); }
