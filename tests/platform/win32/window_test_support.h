// Shared by the window-system tests: a window class whose procedure logs the messages it gets,
// and a guard that destroys the windows a test made.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32/windows.h"

namespace wintest {

// How long a test waits for another thread or a timer: long enough never to be reached when
// the code works, short enough that a fault fails the test instead of hanging it.
constexpr DWORD kWaitMs = 5000;

struct Logged {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

inline std::vector<Logged>& Log() {
    static std::vector<Logged> log;
    return log;
}

// Answers that a test wants from the logging procedure: message -> result.
inline std::vector<std::pair<UINT, LRESULT>>& Answers() {
    static std::vector<std::pair<UINT, LRESULT>> answers;
    return answers;
}

// The last help request a logging window got (its record lives only during the call).
inline HELPINFO& LastHelp() {
    static HELPINFO info;
    return info;
}

inline LRESULT CALLBACK LoggingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Log().push_back({hwnd, message, wParam, lParam});
    if (message == WM_HELP) LastHelp() = *reinterpret_cast<HELPINFO*>(lParam);
    for (auto& [m, result] : Answers())
        if (m == message) return result;
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

inline const char* LoggingClass() {
    static bool registered = [] {
        WNDCLASSA wc{CS_DBLCLKS, LoggingProc, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, "WinTestLogging"};
        return RegisterClassA(&wc) != 0;
    }();
    return registered ? "WinTestLogging" : nullptr;
}

// The messages of the given kinds that reached hwnd (any window when null), in order.
inline std::vector<UINT> Messages(HWND hwnd, const std::vector<UINT>& kinds) {
    std::vector<UINT> out;
    for (const Logged& l : Log())
        if ((!hwnd || l.hwnd == hwnd) && std::find(kinds.begin(), kinds.end(), l.message) != kinds.end())
            out.push_back(l.message);
    return out;
}

inline HWND MakeTop(const char* caption = "top", DWORD style = WS_OVERLAPPEDWINDOW, HWND owner = nullptr, int x = 100,
                    int y = 100, int cx = 300, int cy = 200) {
    return CreateWindowExA(0, LoggingClass(), caption, style, x, y, cx, cy, owner, nullptr, nullptr, nullptr);
}

inline HWND MakeChild(HWND parent, int id, int x = 10, int y = 10, int cx = 50, int cy = 20,
                      DWORD style = WS_CHILD | WS_VISIBLE) {
    return CreateWindowExA(0, LoggingClass(), "child", style, x, y, cx, cy, parent,
                           reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
}

// Dispatches every message waiting (a painted window stops asking for WM_PAINT).
inline void Drain() {
    MSG msg;
    for (int i = 0; i < 1000 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i) DispatchMessageA(&msg);
}

// Destroys what it was given, and clears the log and answers, when the test ends.
class Cleanup {
public:
    Cleanup() { Reset(); }
    ~Cleanup() {
        for (auto it = windows_.rbegin(); it != windows_.rend(); ++it)
            if (IsWindow(*it)) DestroyWindow(*it);
        Drain();
        Reset();
    }
    HWND operator()(HWND hwnd) {
        windows_.push_back(hwnd);
        return hwnd;
    }

private:
    static void Reset() {
        Log().clear();
        Answers().clear();
    }
    std::vector<HWND> windows_;
};

}  // namespace wintest
