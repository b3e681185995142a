// The saved layout of a frame window's control bars: one record per bar (CControlBarInfo) in a
// dock state (CDockState), which owns them, kept in the application's profile. The profile
// holds a summary section "<profile>-Summary" (Bars, ScreenCX, ScreenCY) and one section
// "<profile>-Bar<n>" per bar written, numbered without gaps; every value is a decimal number and
// a value equal to what reading assumes is not written. Positions read back are scaled from the
// screen they were saved on to the current one.
#pragma once
#include "platform/mfc/afxcoll.h"
#include "platform/mfc/afxgeom.h"

class CDockState;

class CControlBarInfo {
public:
    CControlBarInfo() = default;
    virtual ~CControlBarInfo() = default;

    // Reads the record from section <profile>-Bar<index>, scaling its positions with the dock
    // state's rules; TRUE when the bar id read is nonzero.
    BOOL LoadState(LPCSTR profileName, int index, CDockState* dockState);
    // Empties section <profile>-Bar<index>, then writes the record there; FALSE, with nothing
    // written, for a dock bar that is visible, docked, has no position and at most one bar in
    // its row.
    BOOL SaveState(LPCSTR profileName, int index);

    UINT m_nBarID = 0;
    BOOL m_bVisible = TRUE;
    BOOL m_bFloating = FALSE;
    BOOL m_bHorz = FALSE;
    BOOL m_bDockBar = FALSE;
    CPoint m_pointPos{-1, -1};    // (-1, -1): none
    UINT m_nMRUWidth = 32767;     // 32767: none
    BOOL m_bDocking = FALSE;      // whether the MRU values below hold
    UINT m_uMRUDockID = 0;
    CRect m_rectMRUDockPos;
    DWORD m_dwMRUFloatStyle = 0;
    CPoint m_ptMRUFloatPos;
    CPtrArray m_arrBarID;         // the bar ids of the row, as pointer-sized values
};

class CDockState : public CObject {
    DECLARE_DYNAMIC(CDockState)
public:
    CDockState() = default;
    ~CDockState() override { Clear(); }
    CDockState(const CDockState&) = delete;
    CDockState& operator=(const CDockState&) = delete;

    // Replaces the records with those of the profile.
    virtual void LoadState(LPCSTR profileName);
    // Writes the records in order, then the summary with the current screen size.
    virtual void SaveState(LPCSTR profileName);
    // Deletes the records.
    void Clear();

    // The current screen's size; SetScreenSize tells the size of the screen the positions to be
    // read were saved on (0 x 0: unknown, no scaling).
    CSize GetScreenSize();
    void SetScreenSize(CSize& size);
    // From the saved screen to the current one; the point (-1, -1) means none and stays.
    void ScalePoint(CPoint& point);
    // Moves the rectangle to its scaled top-left corner, keeping its size.
    void ScaleRectPos(CRect& rect);

    CPtrArray m_arrBarInfo;  // CControlBarInfo*, owned

private:
    CSize savedScreen_;
};

namespace afx {
// The section names of a dock state's profile (no length limit).
CString DockSummarySection(LPCSTR profileName);
CString DockBarSection(LPCSTR profileName, int index);
}  // namespace afx
