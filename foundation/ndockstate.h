// A frame's docking state kept in the host's preference set instead of the application's
// profile, in the class library's layout: a section "<profile>-Summary" (Bars, ScreenCX,
// ScreenCY) and one section "<profile>-Bar<n>" per bar, every value a decimal text. Without a
// preference set it is the class library's own dock state.
#pragma once

#include "foundation/kivpreferenceset.h"
#include "platform/mfc/afxdock.h"

class NDockState : public CDockState
{
public:
    // The set belongs to the host and must outlive every Load and Save; null means the
    // application's profile.
    explicit NDockState(IKivPreferenceSet* preferenceSet = nullptr);

    // Replaces the records with those stored under the profile name; positions saved on a
    // screen of another size are scaled to the current one.
    void Load(const char* profileName);
    // Writes the records, then the summary with the current screen size. In a set every value
    // that Load reads is written, those equal to what Load assumes too, so that no value of an
    // earlier save stays behind.
    void Save(const char* profileName);

    IKivPreferenceSet* m_pPreferenceSet;
};

// The record of one control bar, read from a preference set.
class NControlBarInfo : public CControlBarInfo
{
public:
    explicit NControlBarInfo(IKivPreferenceSet* preferenceSet);

    // Reads section "<profile>-Bar<index>" and scales its positions with the dock state's
    // rules; TRUE when the bar id read is nonzero.
    BOOL LoadState(LPCSTR profileName, int index, CDockState* dockState);
    // Writes the record into section "<profile>-Bar<index>" of the set; FALSE, with nothing
    // written, for a dock bar that is visible, docked, has no position and at most one bar in
    // its row.
    static BOOL SaveState(CControlBarInfo& info, LPCSTR profileName, int index, IKivPreferenceSet* preferenceSet);

    IKivPreferenceSet* m_pPreferenceSet;
};
