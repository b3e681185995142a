/*
 * Nests window-update locks through a count and a handle shared by all guards, and works out a
 * caption bar from the system metrics.
 */
#include "foundation/nwindowutils.h"

#include "foundation/ntrace.h"

int NLockWindowUpdate::m_nCount = 0;
HWND NLockWindowUpdate::m_hWndLock = nullptr;

NLockWindowUpdate::NLockWindowUpdate(CWnd* window)
    : m_hWnd(window != nullptr ? window->GetSafeHwnd() : nullptr)
{
    NMethodTrace trace("NUtils", "NLockWindowUpdate::NLockWindowUpdate");
    ++m_nCount;
    if (!IsLocked() && m_hWnd != nullptr) {
        // After a failed lock the handle stays null, so a guard nested deeper may still lock its
        // own window.
        m_hWndLock = ::LockWindowUpdate(m_hWnd) ? m_hWnd : nullptr;
    }
}

NLockWindowUpdate::~NLockWindowUpdate()
{
    NMethodTrace trace("NUtils", "NLockWindowUpdate::~NLockWindowUpdate");
    --m_nCount;
    if (IsLocked() && m_nCount == 0) {
        ::LockWindowUpdate(nullptr);
        m_hWndLock = nullptr;
    }
}

NLockWindowUpdate& NLockWindowUpdate::operator=(const NLockWindowUpdate& other)
{
    // The count stays as it is, since both guards were counted when they were constructed.
    m_hWnd = other.m_hWnd;
    return *this;
}

BOOL NLockWindowUpdate::IsLocked()
{
    NMethodTrace trace("NUtils", "NLockWindowUpdate::IsLocked");
    return m_hWndLock != nullptr;
}

NCaptionRect::NCaptionRect(const CWnd& window)
{
    NMethodTrace trace("NUtils", "NCaptionRect::NCaptionRect");
    const bool sizing = (window.GetStyle() & WS_THICKFRAME) != 0;
    const int frameWidth = ::GetSystemMetrics(sizing ? SM_CXFRAME : SM_CXFIXEDFRAME);
    const int frameHeight = ::GetSystemMetrics(sizing ? SM_CYFRAME : SM_CYFIXEDFRAME);
    window.GetWindowRect(this);
    // Moves the corner to 0, 0. A window 300 wide with a frame of 4 by 4, a caption of 23 and a
    // border of 1 gives left 4, right 296, top 4, bottom 26.
    OffsetRect(-left, -top);
    left += frameWidth;
    right -= frameWidth;
    top += frameHeight;
    bottom = top + ::GetSystemMetrics(SM_CYCAPTION) - ::GetSystemMetrics(SM_CYBORDER);
}
