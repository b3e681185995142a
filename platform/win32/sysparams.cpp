// System metrics, colours and parameters of a fixed 1280 x 1024 screen at 96 dots per inch with
// the classic look.
#include <atomic>

#include "platform/win32/wndtable.h"

namespace wnd {
namespace {

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 1024;
constexpr int kTaskBarHeight = 30;

std::atomic<UINT> g_foregroundLockTimeout{200000};

}  // namespace
}  // namespace wnd

using namespace wnd;

int GetSystemMetrics(int index) {
    switch (index) {
        case SM_CXSCREEN:
        case SM_CXVIRTUALSCREEN: return kScreenWidth;
        case SM_CYSCREEN:
        case SM_CYVIRTUALSCREEN: return kScreenHeight;
        case SM_CXVSCROLL:
        case SM_CYHSCROLL:
        case SM_CYVSCROLL:
        case SM_CXHSCROLL:
        case SM_CYVTHUMB:
        case SM_CXHTHUMB: return 16;
        case SM_CYCAPTION: return 19;
        case SM_CXBORDER:
        case SM_CYBORDER: return 1;
        case SM_CXDLGFRAME:
        case SM_CYDLGFRAME: return 3;
        case SM_CXFRAME:
        case SM_CYFRAME: return 4;
        case SM_CXEDGE:
        case SM_CYEDGE: return 2;
        case SM_CXICON:
        case SM_CYICON:
        case SM_CXCURSOR:
        case SM_CYCURSOR: return 32;
        case SM_CXSMICON:
        case SM_CYSMICON: return 16;
        case SM_CYMENU: return 19;
        case SM_CYSMCAPTION: return 15;
        case SM_CXSIZE:
        case SM_CYSIZE: return 18;
        case SM_CXFULLSCREEN: return kScreenWidth;
        case SM_CYFULLSCREEN: return kScreenHeight - kTaskBarHeight - 19;
        case SM_CXMAXIMIZED: return kScreenWidth + 8;
        case SM_CYMAXIMIZED: return kScreenHeight - kTaskBarHeight + 8;
        case SM_CXMIN: return 112;
        case SM_CYMIN: return 27;
        case SM_CXMINTRACK: return 112;
        case SM_CYMINTRACK: return 27;
        case SM_CXDOUBLECLK:
        case SM_CYDOUBLECLK:
        case SM_CXDRAG:
        case SM_CYDRAG: return 4;
        case SM_MOUSEPRESENT:
        case SM_CMONITORS: return 1;
        default: return 0;
    }
}

DWORD GetSysColor(int index) {
    static const COLORREF colors[] = {
        RGB(212, 208, 200),  // scroll bar
        RGB(58, 110, 165),   // background
        RGB(10, 36, 106),    // active caption
        RGB(128, 128, 128),  // inactive caption
        RGB(212, 208, 200),  // menu
        RGB(255, 255, 255),  // window
        RGB(0, 0, 0),        // window frame
        RGB(0, 0, 0),        // menu text
        RGB(0, 0, 0),        // window text
        RGB(255, 255, 255),  // caption text
        RGB(212, 208, 200),  // active border
        RGB(212, 208, 200),  // inactive border
        RGB(128, 128, 128),  // application workspace
        RGB(10, 36, 106),    // highlight
        RGB(255, 255, 255),  // highlight text
        RGB(212, 208, 200),  // button face
        RGB(128, 128, 128),  // button shadow
        RGB(128, 128, 128),  // grey text
        RGB(0, 0, 0),        // button text
        RGB(212, 208, 200),  // inactive caption text
        RGB(255, 255, 255),  // button highlight
        RGB(64, 64, 64),     // 3D dark shadow
        RGB(212, 208, 200),  // 3D light
        RGB(0, 0, 0),        // info text
        RGB(255, 255, 225),  // info background
        RGB(181, 181, 181),  // (unused)
        RGB(0, 0, 128),      // hot light
        RGB(166, 202, 240),  // gradient active caption
        RGB(192, 192, 192),  // gradient inactive caption
        RGB(10, 36, 106),    // menu highlight
        RGB(212, 208, 200),  // menu bar
    };
    return index >= 0 && index < static_cast<int>(sizeof colors / sizeof colors[0]) ? colors[index] : 0;
}

BOOL SystemParametersInfoA(UINT action, UINT uiParam, LPVOID pvParam, UINT) {
    switch (action) {
        case SPI_GETWORKAREA:
            if (!pvParam) return FALSE;
            *static_cast<RECT*>(pvParam) = RECT{0, 0, kScreenWidth, kScreenHeight - kTaskBarHeight};
            return TRUE;
        case SPI_GETFOREGROUNDLOCKTIMEOUT:
            if (!pvParam) return FALSE;
            *static_cast<DWORD*>(pvParam) = g_foregroundLockTimeout;
            return TRUE;
        case SPI_SETFOREGROUNDLOCKTIMEOUT:
            // The value is kept and reported; this layer never refuses the foreground.
            g_foregroundLockTimeout = static_cast<UINT>(reinterpret_cast<uintptr_t>(pvParam));
            (void)uiParam;
            return TRUE;
        default: SetLastError(ERROR_INVALID_PARAMETER); return FALSE;
    }
}
