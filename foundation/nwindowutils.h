// Two window utilities: a nesting guard around the system's window-update lock, and a window's
// caption bar as a rectangle.
#pragma once

#include "platform/mfc/afxwnd.h"

// The system locks the updates of one window at a time. Nested guards lock at most one window,
// the first one given while none was locked, and release it when the last live guard ends; a
// guard given no window still counts as a level of nesting. For one user-interface thread.
class NLockWindowUpdate
{
public:
    explicit NLockWindowUpdate(CWnd* window = nullptr);
    ~NLockWindowUpdate();
    NLockWindowUpdate(const NLockWindowUpdate&) = delete;
    // Copies the window handle alone.
    NLockWindowUpdate& operator=(const NLockWindowUpdate& other);

    static BOOL IsLocked();

private:
    HWND m_hWnd;
    static int m_nCount;
    static HWND m_hWndLock;
};

// The rectangle of a window's caption bar in window coordinates (the window's top-left corner is
// 0, 0).
class NCaptionRect : public CRect
{
public:
    explicit NCaptionRect(const CWnd& window);
    NCaptionRect(const NCaptionRect&) = default;
    NCaptionRect& operator=(const NCaptionRect&) = default;
};
