/*
 * Stores the layout of control bars in the application profile, with one section per bar and a
 * summary holding the bar count and screen size. Many values equal to their default are left out
 * on saving and come back through the same default on loading, so the two sides must agree.
 * Loading reads the summary first, because each bar's position is then scaled from the saved
 * screen to the current one. CDockState owns the CControlBarInfo objects in its array and deletes
 * them in Clear.
 */
#include "platform/mfc/afxdock.h"

#include "platform/mfc/afxapp.h"

IMPLEMENT_DYNAMIC(CDockState, CObject)

namespace {

// Serves both as the mark for a bar without a position and as the default when the key is absent.
constexpr int kNoPosition = -1;
constexpr UINT kNoWidth = 32767;

// With no application object, reads give the default and WriteInt does nothing.
int ReadInt(LPCSTR section, LPCSTR key, int defaultValue) {
    CWinApp* app = AfxGetApp();
    return app ? static_cast<int>(app->GetProfileInt(section, key, defaultValue)) : defaultValue;
}

void WriteInt(LPCSTR section, LPCSTR key, int value) {
    if (CWinApp* app = AfxGetApp()) app->WriteProfileInt(section, key, value);
}

}  // namespace

// The profile name "Main" gives "Main-Summary", and a null name gives "-Summary".
CString afx::DockSummarySection(LPCSTR profileName) {
    CString section;
    section.Format("%s-Summary", profileName ? profileName : "");
    return section;
}

CString afx::DockBarSection(LPCSTR profileName, int index) {
    CString section;
    section.Format("%s-Bar%d", profileName ? profileName : "", index);
    return section;
}

// Expects a fresh object: bar ids are appended to m_arrBarID, and the docking fields are left
// alone when "Docking" is not set. A null dockState leaves the coordinates as stored.
BOOL CControlBarInfo::LoadState(LPCSTR profileName, int index, CDockState* dockState) {
    CString section = afx::DockBarSection(profileName, index);
    m_nBarID = static_cast<UINT>(ReadInt(section, "BarID", 0));
    m_bVisible = ReadInt(section, "Visible", TRUE);
    m_bHorz = ReadInt(section, "Horz", TRUE);
    m_bFloating = ReadInt(section, "Floating", FALSE);
    m_pointPos = CPoint(ReadInt(section, "XPos", kNoPosition), ReadInt(section, "YPos", kNoPosition));
    if (dockState) dockState->ScalePoint(m_pointPos);
    m_nMRUWidth = static_cast<UINT>(ReadInt(section, "MRUWidth", kNoWidth));
    m_bDocking = ReadInt(section, "Docking", FALSE);
    if (m_bDocking) {
        m_uMRUDockID = static_cast<UINT>(ReadInt(section, "MRUDockID", 0));
        m_rectMRUDockPos = CRect(ReadInt(section, "MRUDockLeftPos", 0), ReadInt(section, "MRUDockTopPos", 0),
                                 ReadInt(section, "MRUDockRightPos", 0), ReadInt(section, "MRUDockBottomPos", 0));
        if (dockState) dockState->ScaleRectPos(m_rectMRUDockPos);
        // The default -1 becomes a DWORD with all bits set.
        m_dwMRUFloatStyle = static_cast<DWORD>(ReadInt(section, "MRUFloatStyle", -1));
        m_ptMRUFloatPos = CPoint(ReadInt(section, "MRUFloatXPos", 0), ReadInt(section, "MRUFloatYPos", 0));
        if (dockState) dockState->ScalePoint(m_ptMRUFloatPos);
    }
    int bars = ReadInt(section, "Bars", 0);
    for (int i = 0; i < bars; ++i) {
        CString key;
        key.Format("Bar#%d", i);
        // Going through UINT keeps a large id from being sign-extended when it is widened to
        // pointer size.
        m_arrBarID.Add(reinterpret_cast<void*>(static_cast<UINT_PTR>(static_cast<UINT>(ReadInt(section, key, 0)))));
    }
    // An id of 0, which is also what a missing section gives, counts as not loaded.
    return m_nBarID != 0;
}

BOOL CControlBarInfo::SaveState(LPCSTR profileName, int index) {
    CString section = afx::DockBarSection(profileName, index);
    // A null key removes the whole section. Without this, a value now left out as a default would
    // be read back from an earlier save.
    if (CWinApp* app = AfxGetApp()) app->WriteProfileString(section, nullptr, nullptr);
    // A visible, docked dock bar with no position and at most one id has nothing to record. FALSE
    // tells the caller that the section number is still free.
    if (m_bDockBar && m_bVisible && !m_bFloating && m_pointPos.x == kNoPosition && m_pointPos.y == kNoPosition &&
        m_arrBarID.GetSize() <= 1)
        return FALSE;
    WriteInt(section, "BarID", static_cast<int>(m_nBarID));
    if (!m_bVisible) WriteInt(section, "Visible", m_bVisible);
    // For a bar that is not floating, neither key is written, and loading gives Horz TRUE and
    // Floating FALSE.
    if (m_bFloating) {
        WriteInt(section, "Horz", m_bHorz);
        WriteInt(section, "Floating", m_bFloating);
    }
    if (m_pointPos.x != kNoPosition) WriteInt(section, "XPos", m_pointPos.x);
    if (m_pointPos.y != kNoPosition) WriteInt(section, "YPos", m_pointPos.y);
    if (m_nMRUWidth != kNoWidth) WriteInt(section, "MRUWidth", static_cast<int>(m_nMRUWidth));
    if (m_bDocking) {
        WriteInt(section, "Docking", m_bDocking);
        WriteInt(section, "MRUDockID", static_cast<int>(m_uMRUDockID));
        WriteInt(section, "MRUDockLeftPos", m_rectMRUDockPos.left);
        WriteInt(section, "MRUDockTopPos", m_rectMRUDockPos.top);
        WriteInt(section, "MRUDockRightPos", m_rectMRUDockPos.right);
        WriteInt(section, "MRUDockBottomPos", m_rectMRUDockPos.bottom);
        WriteInt(section, "MRUFloatStyle", static_cast<int>(m_dwMRUFloatStyle));
        WriteInt(section, "MRUFloatXPos", m_ptMRUFloatPos.x);
        WriteInt(section, "MRUFloatYPos", m_ptMRUFloatPos.y);
    }
    // A list of one entry or none is not written, so it loads as empty.
    if (m_arrBarID.GetSize() > 1) {
        WriteInt(section, "Bars", static_cast<int>(m_arrBarID.GetSize()));
        for (INT_PTR i = 0; i < m_arrBarID.GetSize(); ++i) {
            CString key;
            key.Format("Bar#%d", static_cast<int>(i));
            WriteInt(section, key, static_cast<int>(reinterpret_cast<UINT_PTR>(m_arrBarID[i])));
        }
    }
    return TRUE;
}

void CDockState::LoadState(LPCSTR profileName) {
    Clear();
    CString summary = afx::DockSummarySection(profileName);
    int bars = ReadInt(summary, "Bars", 0);
    CSize saved(ReadInt(summary, "ScreenCX", 0), ReadInt(summary, "ScreenCY", 0));
    // Must come before the loop, since each LoadState call scales by this size.
    SetScreenSize(saved);
    for (int i = 0; i < bars; ++i) {
        auto* info = new CControlBarInfo;
        // The array takes ownership before loading, and the entry stays even if LoadState returns
        // FALSE.
        m_arrBarInfo.Add(info);
        info->LoadState(profileName, i, this);
    }
}

void CDockState::SaveState(LPCSTR profileName) {
    int written = 0;
    // The number advances only when a bar was written, so sections have no gaps: if the second of
    // three bars is skipped, the third becomes Bar1 and the count is 2.
    for (INT_PTR i = 0; i < m_arrBarInfo.GetSize(); ++i)
        if (static_cast<CControlBarInfo*>(m_arrBarInfo[i])->SaveState(profileName, written)) ++written;
    CString summary = afx::DockSummarySection(profileName);
    // Records the current screen, not the loaded one, because loaded positions were already scaled
    // to it.
    CSize screen = GetScreenSize();
    WriteInt(summary, "Bars", written);
    WriteInt(summary, "ScreenCX", screen.cx);
    WriteInt(summary, "ScreenCY", screen.cy);
}

void CDockState::Clear() {
    for (INT_PTR i = 0; i < m_arrBarInfo.GetSize(); ++i) delete static_cast<CControlBarInfo*>(m_arrBarInfo[i]);
    m_arrBarInfo.RemoveAll();
}

CSize CDockState::GetScreenSize() { return CSize(::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)); }

void CDockState::SetScreenSize(CSize& size) { savedScreen_ = size; }

void CDockState::ScalePoint(CPoint& point) {
    // Scaling would spoil the mark: from a width of 800 to 1920, -1 would become -2.
    if (point.x == kNoPosition && point.y == kNoPosition) return;
    CSize screen = GetScreenSize();
    // A saved screen of unknown size (a profile without one) gives nothing to scale from.
    if (savedScreen_.cx > 0 && savedScreen_.cx != screen.cx) point.x = ::MulDiv(point.x, screen.cx, savedScreen_.cx);
    // Each axis scales by itself: with a saved height of 600 and a current one of 1200, y 300
    // becomes 600.
    if (savedScreen_.cy > 0 && savedScreen_.cy != screen.cy) point.y = ::MulDiv(point.y, screen.cy, savedScreen_.cy);
}

// Moves the rectangle without resizing it. When the screen width doubles, left 100 and right 300
// become 200 and 400, so the width stays 200.
void CDockState::ScaleRectPos(CRect& rect) {
    CPoint topLeft(rect.left, rect.top);
    ScalePoint(topLeft);
    ::OffsetRect(&rect, topLeft.x - rect.left, topLeft.y - rect.top);
}
