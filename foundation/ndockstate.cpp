/*
 * Moves a frame's bar layout between the class library's dock state and a host preference set.
 * NDockState walks the records and the summary section, while NControlBarInfo reads or writes the
 * section of one record; numbers travel as decimal text. Loading sets the saved screen size before
 * any record, because each record scales its positions through the dock state. Saving numbers the
 * records without gaps and writes the summary last. With a null set both classes hand over to the
 * class library's own methods.
 */
#include "foundation/ndockstate.h"

#include "foundation/nappenvstore.h"
#include "platform/mfc/afxapp.h"

namespace
{

// Stands for no position when both coordinates have it; one coordinate that differs is enough for
// SaveState to see a position.
constexpr int kNoPosition = -1;
constexpr int kNoWidth = 32767;
// More bars, or bars in a row, than any frame holds: a stored count beyond it is not believed.
constexpr int kMaxBars = 4096;

CGNString DecimalText(int value)
{
    CGNString text;
    text.sprintf("%d", value);
    return text;
}

int ReadNumber(IKivPreferenceSet* set, const CString& section, const char* key, int defaultValue)
{
    CGNString value;
    set->GetValue(key, value, DecimalText(defaultValue), section, appenv::HostProfileName());
    return value.Number();
}

// A stored count, or 0 when it is negative or beyond what a frame holds.
int ReadCount(IKivPreferenceSet* set, const CString& section, const char* key)
{
    const int count = ReadNumber(set, section, key, 0);
    // An oversized count is dropped, not cut down: 4096 is kept and 4097 becomes 0, so damaged
    // data loads no bars instead of thousands.
    return count >= 0 && count <= kMaxBars ? count : 0;
}

void WriteNumber(IKivPreferenceSet* set, const CString& section, const char* key, int value)
{
    CGNString text = DecimalText(value);
    set->SetValue(key, text, section, appenv::HostProfileName());
}

CString RowKey(int index)
{
    CString key;
    key.Format("Bar#%d", index);
    return key;
}

} // namespace

NDockState::NDockState(IKivPreferenceSet* preferenceSet)
    : m_pPreferenceSet(preferenceSet)
{
}

void NDockState::Load(const char* profileName)
{
    if (m_pPreferenceSet == nullptr) {
        LoadState(profileName);
        return;
    }
    // The stored state replaces what the state held, as the class library's loading does, so
    // that a second load does not give the frame each bar twice.
    Clear();
    const CString summary = afx::DockSummarySection(profileName);
    const int bars = ReadCount(m_pPreferenceSet, summary, "Bars");
    // A set without a screen size gives 0 x 0, which scales nothing.
    CSize saved(ReadNumber(m_pPreferenceSet, summary, "ScreenCX", 0), ReadNumber(m_pPreferenceSet, summary, "ScreenCY", 0));
    SetScreenSize(saved);
    for (int i = 0; i < bars; ++i) {
        auto* info = new NControlBarInfo(m_pPreferenceSet);
        m_arrBarInfo.Add(info);
        info->LoadState(profileName, i, this);
    }
}

void NDockState::Save(const char* profileName)
{
    if (m_pPreferenceSet == nullptr) {
        SaveState(profileName);
        return;
    }
    // Numbers the sections by records stored, not by position: when the second of three is
    // skipped, the third goes to section 1 and "Bars" becomes 2. Load reads sections 0 to Bars -
    // 1, so a gap would give a record of defaults and lose the last one.
    int written = 0;
    for (INT_PTR i = 0; i < m_arrBarInfo.GetSize(); ++i) {
        // The array holds untyped pointers, and a frame fills it with plain CControlBarInfo
        // records; hence the cast to the base class and a static SaveState that accepts one.
        auto* info = static_cast<CControlBarInfo*>(m_arrBarInfo[i]);
        if (NControlBarInfo::SaveState(*info, profileName, written, m_pPreferenceSet)) {
            ++written;
        }
    }
    const CString summary = afx::DockSummarySection(profileName);
    const CSize screen = GetScreenSize();
    WriteNumber(m_pPreferenceSet, summary, "Bars", written);
    WriteNumber(m_pPreferenceSet, summary, "ScreenCX", screen.cx);
    WriteNumber(m_pPreferenceSet, summary, "ScreenCY", screen.cy);
}

NControlBarInfo::NControlBarInfo(IKivPreferenceSet* preferenceSet)
    : m_pPreferenceSet(preferenceSet)
{
}

// Expects a fresh record, since the bar ids read are appended to m_arrBarID. Values missing from
// the set become the defaults given here, and SaveState writes matching ones. Without a dock state
// the positions stay as stored.
BOOL NControlBarInfo::LoadState(LPCSTR profileName, int index, CDockState* dockState)
{
    if (m_pPreferenceSet == nullptr) {
        return CControlBarInfo::LoadState(profileName, index, dockState);
    }
    IKivPreferenceSet* set = m_pPreferenceSet;
    const CString section = afx::DockBarSection(profileName, index);
    m_nBarID = static_cast<UINT>(ReadNumber(set, section, "BarID", 0));
    m_bVisible = ReadNumber(set, section, "Visible", TRUE);
    m_bHorz = ReadNumber(set, section, "Horz", TRUE);
    m_bFloating = ReadNumber(set, section, "Floating", FALSE);
    m_pointPos = CPoint(ReadNumber(set, section, "XPos", kNoPosition), ReadNumber(set, section, "YPos", kNoPosition));
    if (dockState != nullptr) {
        dockState->ScalePoint(m_pointPos);
    }
    m_nMRUWidth = static_cast<UINT>(ReadNumber(set, section, "MRUWidth", kNoWidth));
    m_bDocking = ReadNumber(set, section, "Docking", FALSE);
    if (m_bDocking) {
        m_uMRUDockID = static_cast<UINT>(ReadNumber(set, section, "MRUDockID", 0));
        m_rectMRUDockPos = CRect(ReadNumber(set, section, "MRUDockLeftPos", 0), ReadNumber(set, section, "MRUDockTopPos", 0),
                                 ReadNumber(set, section, "MRUDockRightPos", 0),
                                 ReadNumber(set, section, "MRUDockBottomPos", 0));
        if (dockState != nullptr) {
            dockState->ScaleRectPos(m_rectMRUDockPos);
        }
        // The default -1 becomes 0xFFFFFFFF as a DWORD.
        m_dwMRUFloatStyle = static_cast<DWORD>(ReadNumber(set, section, "MRUFloatStyle", -1));
        m_ptMRUFloatPos = CPoint(ReadNumber(set, section, "MRUFloatXPos", 0), ReadNumber(set, section, "MRUFloatYPos", 0));
        if (dockState != nullptr) {
            dockState->ScalePoint(m_ptMRUFloatPos);
        }
    }
    const int bars = ReadCount(set, section, "Bars");
    for (int i = 0; i < bars; ++i) {
        // A missing id is added as 0, which keeps the later ones in place; 0 entries also mark row
        // breaks in the class library's bar lists.
        const auto id = static_cast<UINT>(ReadNumber(set, section, RowKey(i), 0));
        m_arrBarID.Add(reinterpret_cast<void*>(static_cast<UINT_PTR>(id)));
    }
    return m_nBarID != 0;
}

BOOL NControlBarInfo::SaveState(CControlBarInfo& info, LPCSTR profileName, int index, IKivPreferenceSet* preferenceSet)
{
    if (preferenceSet == nullptr) {
        return info.SaveState(profileName, index);
    }
    const CString section = afx::DockBarSection(profileName, index);
    if (CWinApp* app = AfxGetApp()) {
        // A null key deletes the whole section from the application's profile. This comes before
        // the test below, so a skipped record leaves no old section there either.
        app->WriteProfileString(section, nullptr, nullptr);
    }
    const bool hasPosition = info.m_pointPos.x != kNoPosition || info.m_pointPos.y != kNoPosition;
    if (info.m_bDockBar && info.m_bVisible && !info.m_bFloating && !hasPosition && info.m_arrBarID.GetSize() <= 1) {
        return FALSE;
    }
    // A set cannot remove a value, so the values that the profile's layout leaves out are
    // written as what reading assumes for them.
    IKivPreferenceSet* set = preferenceSet;
    WriteNumber(set, section, "BarID", static_cast<int>(info.m_nBarID));
    WriteNumber(set, section, "Visible", info.m_bVisible);
    // Only a floating bar's own orientation is kept; the others get TRUE, the value that LoadState
    // assumes.
    WriteNumber(set, section, "Horz", info.m_bFloating ? info.m_bHorz : TRUE);
    WriteNumber(set, section, "Floating", info.m_bFloating);
    WriteNumber(set, section, "XPos", info.m_pointPos.x);
    WriteNumber(set, section, "YPos", info.m_pointPos.y);
    WriteNumber(set, section, "MRUWidth", static_cast<int>(info.m_nMRUWidth));
    WriteNumber(set, section, "Docking", info.m_bDocking);
    if (info.m_bDocking) {
        WriteNumber(set, section, "MRUDockID", static_cast<int>(info.m_uMRUDockID));
        WriteNumber(set, section, "MRUDockLeftPos", info.m_rectMRUDockPos.left);
        WriteNumber(set, section, "MRUDockTopPos", info.m_rectMRUDockPos.top);
        WriteNumber(set, section, "MRUDockRightPos", info.m_rectMRUDockPos.right);
        WriteNumber(set, section, "MRUDockBottomPos", info.m_rectMRUDockPos.bottom);
        WriteNumber(set, section, "MRUFloatStyle", static_cast<int>(info.m_dwMRUFloatStyle));
        WriteNumber(set, section, "MRUFloatXPos", info.m_ptMRUFloatPos.x);
        WriteNumber(set, section, "MRUFloatYPos", info.m_ptMRUFloatPos.y);
    }
    // A list of one entry is stored as empty, since the class library starts a dock bar's list
    // with a 0 entry. Three entries give "Bars" 3 and the keys Bar#0 to Bar#2.
    const int rowBars = info.m_arrBarID.GetSize() > 1 ? static_cast<int>(info.m_arrBarID.GetSize()) : 0;
    WriteNumber(set, section, "Bars", rowBars);
    for (int i = 0; i < rowBars; ++i) {
        WriteNumber(set, section, RowKey(i), static_cast<int>(reinterpret_cast<UINT_PTR>(info.m_arrBarID[i])));
    }
    return TRUE;
}
