// Shared by the controls' conformance tests: the tables of what reaches a control's parent, and
// the parent window of a list or tree view whose procedure records what the view reports.
#pragma once
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win32/automation/automation.h"
#include "platform/win32/windows.h"
#include "tests/platform/win32/window_test_support.h"

namespace wintest {

using automation::RecordedMessage;
// What reached a parent, in order, as automation::MessageRecorder takes it.
using Table = std::vector<RecordedMessage>;

// The control's WM_NOTIFY with the code, as a row of a table.
inline RecordedMessage Note(int id, UINT code) { return {WM_NOTIFY, id, static_cast<int>(code)}; }
// The control's WM_COMMAND with the notification code, as a row of a table.
inline RecordedMessage Cmd(int id, int code) { return {WM_COMMAND, id, code}; }

// Answers a display-info request for text: cut to the buffer's size, always terminated.
inline void CopyDisplayText(const std::string& text, char* buffer, int size) {
    if (!buffer || size <= 0) return;
    size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
}

// The parent of a view under test: a visible popup of 400 x 300 pixels of a class of its own,
// whose procedure records what the view reports, and the font the view is given. A test makes it
// in SetUp and drops it in TearDown, which destroys the window, its class and the font.
class NotificationHost {
public:
    NotificationHost(const char* className, WNDPROC proc) : className_(className) {
        WNDCLASSA wc{CS_DBLCLKS, proc, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, className};
        RegisterClassA(&wc);
        window_ = CreateWindowExA(0, className, "host", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
        font_ = CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
    }
    ~NotificationHost() {
        DestroyWindow(window_);
        Drain();
        UnregisterClassA(className_.c_str(), nullptr);
        DeleteObject(font_);
    }
    NotificationHost(const NotificationHost&) = delete;
    NotificationHost& operator=(const NotificationHost&) = delete;

    HWND Window() const { return window_; }
    HFONT Font() const { return font_; }

private:
    std::string className_;
    HWND window_ = nullptr;
    HFONT font_ = nullptr;
};

}  // namespace wintest
