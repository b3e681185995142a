// The animation control: it opens a clip (a module resource of type "AVI") and plays a range of
// its frames, telling its parent when it starts and stops. No frame is shown, and a clip that
// plays keeps playing until it is stopped or closed.
#include "platform/win32/controls/ctlcommon.h"
#include "platform/win32/headless.h"
#include "platform/win32/winres.h"

namespace wnd {
namespace {

struct AnimateState : CtlBase {
    HINSTANCE instance = nullptr;
    headless::ANIMATIONINFO info{};
};

void Stop(HWND hwnd, AnimateState& s, bool notify) {
    if (!s.info.playing) return;
    s.info.playing = false;
    if (notify) NotifyParent(hwnd, ACN_STOP);
}

BOOL Play(HWND hwnd, AnimateState& s, UINT repeat, UINT from, UINT to) {
    if (!s.info.clip) return FALSE;
    if (to == 0xFFFF) to = s.info.frames - 1;
    if (from > to || to >= s.info.frames) return FALSE;
    s.info.from = from;
    s.info.to = to;
    s.info.repeat = repeat;
    if (!std::exchange(s.info.playing, true)) NotifyParent(hwnd, ACN_START);
    return TRUE;
}

BOOL Open(HWND hwnd, AnimateState& s, HINSTANCE instance, LPCSTR name) {
    Stop(hwnd, s, true);
    s.info = headless::ANIMATIONINFO{};
    if (!name) return TRUE;  // closes the clip
    const RESOURCEENTRY* clip = FindModuleResource(instance ? instance : s.instance, "AVI", name);
    if (!clip || !clip->frames) return FALSE;
    s.info.clip = clip->id;
    s.info.frames = clip->frames;
    // Without ACS_CENTER the control takes the size of the clip's frames.
    if (!(StyleOf(hwnd) & ACS_CENTER) && clip->width > 0 && clip->height > 0)
        SetWindowPos(hwnd, nullptr, 0, 0, clip->width, clip->height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(hwnd, nullptr, TRUE);
    if (StyleOf(hwnd) & ACS_AUTOPLAY) Play(hwnd, s, static_cast<UINT>(-1), 0, 0xFFFF);
    return TRUE;
}

}  // namespace

LRESULT CALLBACK AnimateProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) SetControlState(hwnd, std::make_shared<AnimateState>());
    auto s = StateOf<AnimateState>(hwnd);
    if (!s) return DefWindowProcA(hwnd, message, wParam, lParam);
    LRESULT result;
    if (HandleFontMessage(*s, hwnd, message, wParam, lParam, &result)) return result;
    switch (message) {
        case WM_CREATE: s->instance = reinterpret_cast<CREATESTRUCTA*>(lParam)->hInstance; return 0;
        case ACM_OPENA: return Open(hwnd, *s, reinterpret_cast<HINSTANCE>(wParam), reinterpret_cast<LPCSTR>(lParam));
        case ACM_PLAY: return Play(hwnd, *s, static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
        case ACM_STOP: Stop(hwnd, *s, true); return TRUE;
        case ACM_ISPLAYING: return s->info.playing;
        case WM_DESTROY: Stop(hwnd, *s, false); return 0;
        case WM_ERASEBKGND: return 1;
        case WM_PAINT: PaintText(hwnd, *s, WM_CTLCOLORSTATIC, "", 0); return 0;
        default: return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

}  // namespace wnd

namespace headless {

bool GetAnimationInfo(HWND animation, ANIMATIONINFO* info) {
    auto s = wnd::StateOf<wnd::AnimateState>(animation);
    if (!s) return false;
    if (info) *info = s->info;
    return true;
}

}  // namespace headless
