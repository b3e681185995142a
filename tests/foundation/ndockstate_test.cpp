// Docking states in a preference set and in the application's profile: a frame with floating,
// docked and hidden bars comes back the same through both, positions saved on another screen
// are scaled, a later save leaves nothing of an earlier one, and stored counts are bounded.
#include "foundation/ndockstate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/kivmemorypreferenceset.h"
#include "platform/mfc/afxapp.h"
#include "tests/platform/win32/settings_test_support.h"

namespace ndockstate_test {

using DockStateTest = SettingsTest;

// The state's array takes the new record over and frees it with the state. The returned pointer
// serves to fill in the rest and must not be deleted by the caller.
CControlBarInfo* AddBar(CDockState& state, UINT id)
{
    auto* info = new CControlBarInfo;
    info->m_nBarID = id;
    info->m_bHorz = TRUE;
    state.m_arrBarInfo.Add(info);
    return info;
}

CControlBarInfo& Bar(CDockState& state, int i)
{
    return *static_cast<CControlBarInfo*>(state.m_arrBarInfo[i]);
}

// Puts the fields into one line, so that a failed comparison shows the whole bar. The remembered
// dock place and floating position appear only while m_bDocking is set; otherwise they are left
// out of the comparison.
std::string Describe(const CControlBarInfo& info)
{
    std::string text = std::to_string(info.m_nBarID) + " v" + std::to_string(info.m_bVisible) + " h" +
                       std::to_string(info.m_bHorz) + " f" + std::to_string(info.m_bFloating) + " @" +
                       std::to_string(info.m_pointPos.x) + "," + std::to_string(info.m_pointPos.y) + " w" +
                       std::to_string(info.m_nMRUWidth) + " d" + std::to_string(info.m_bDocking);
    if (info.m_bDocking) {
        text += " " + std::to_string(info.m_uMRUDockID) + " [" + std::to_string(info.m_rectMRUDockPos.left) + "," +
                std::to_string(info.m_rectMRUDockPos.top) + "," + std::to_string(info.m_rectMRUDockPos.right) + "," +
                std::to_string(info.m_rectMRUDockPos.bottom) + "] s" + std::to_string(info.m_dwMRUFloatStyle) + " @" +
                std::to_string(info.m_ptMRUFloatPos.x) + "," + std::to_string(info.m_ptMRUFloatPos.y);
    }
    text += " row";
    for (INT_PTR i = 0; i < info.m_arrBarID.GetSize(); ++i) {
        // The array holds bar ids in the form of pointers, which are turned back into numbers and
        // never followed.
        text += " " + std::to_string(reinterpret_cast<UINT_PTR>(info.m_arrBarID[i]));
    }
    return text;
}

std::vector<std::string> Describe(CDockState& state)
{
    std::vector<std::string> bars;
    for (INT_PTR i = 0; i < state.m_arrBarInfo.GetSize(); ++i) {
        bars.push_back(Describe(Bar(state, static_cast<int>(i))));
    }
    return bars;
}

// A frame's bars: a plain dock bar (not stored), a floating toolbar, a docked toolbar, a hidden
// bar that remembers where it was docked, and a dock bar with a row of three.
void FillFrame(CDockState& state)
{
    // A dock bar without a row. Save passes over it, so the five bars here become four stored
    // ones.
    AddBar(state, 59419)->m_bDockBar = TRUE;
    CControlBarInfo* floating = AddBar(state, 101);
    floating->m_bFloating = TRUE;
    floating->m_bHorz = FALSE;
    floating->m_pointPos = CPoint(100, 200);
    CControlBarInfo* docked = AddBar(state, 102);
    docked->m_pointPos = CPoint(0, 30);
    docked->m_nMRUWidth = 150;
    CControlBarInfo* hidden = AddBar(state, 103);
    hidden->m_bVisible = FALSE;
    hidden->m_bDocking = TRUE;
    hidden->m_uMRUDockID = 59420;
    hidden->m_rectMRUDockPos = CRect(10, 20, 110, 60);
    hidden->m_dwMRUFloatStyle = 0x2000;
    hidden->m_ptMRUFloatPos = CPoint(300, 400);
    CControlBarInfo* row = AddBar(state, 59420);
    row->m_bDockBar = TRUE;
    // The 0 is an entry like the others and must keep its place in the row: it is expected back as
    // "row 0 102 103".
    for (UINT_PTR id : {0, 102, 103}) {
        row->m_arrBarID.Add(reinterpret_cast<void*>(id));
    }
}

// FillFrame without bar 59419. Width 32767 and position -1,-1 stand where FillFrame sets none, and
// the style 0x2000 appears as 8192.
const std::vector<std::string> kFrameLoaded = {
    "101 v1 h0 f1 @100,200 w32767 d0 row",
    "102 v1 h1 f0 @0,30 w150 d0 row",
    "103 v0 h1 f0 @-1,-1 w32767 d1 59420 [10,20,110,60] s8192 @300,400 row",
    "59420 v1 h1 f0 @-1,-1 w32767 d0 row 0 102 103",
};

// Gives "-" for a key that the set does not hold, to tell it from an empty value.
std::string Stored(CKivMemoryPreferenceSet& set, const char* section, const char* key)
{
    CGNString value;
    return set.Lookup(key, section, value) ? value.CStr() : "-";
}

TEST_F(DockStateTest, AFrameComesBackTheSameThroughEitherStore)
{
    // Needed for both rounds: it provides the profile used when the store is null, and the profile
    // name that goes with each call to the set.
    CWinApp app("DockHost");
    CKivMemoryPreferenceSet set;
    for (IKivPreferenceSet* store : {static_cast<IKivPreferenceSet*>(&set), static_cast<IKivPreferenceSet*>(nullptr)}) {
        {
            // The saving state is gone before the loading one is made, so the bars can only have
            // come from the store.
            NDockState state(store);
            FillFrame(state);
            state.Save("Main");
        }
        NDockState loaded(store);
        loaded.Load("Main");
        EXPECT_EQ(Describe(loaded), kFrameLoaded) << (store != nullptr ? "set" : "profile");
    }
    EXPECT_EQ(Stored(set, "Main-Summary", "Bars"), "4");
    EXPECT_EQ(Stored(set, "Main-Summary", "ScreenCX"), "1280");
    EXPECT_EQ(Stored(set, "Main-Summary", "ScreenCY"), "1024");
    // Sections are numbered by the bars stored, not by their index in the state: 101 has index 1
    // but goes to Bar0, and 59420 ends up in Bar3.
    EXPECT_EQ(Stored(set, "Main-Bar0", "BarID"), "101") << "the plain dock bar leaves no gap";
    // Row entries are counted from 0, so Bar#2 is the third of 0, 102 and 103.
    EXPECT_EQ(Stored(set, "Main-Bar3", "Bar#2"), "103");
    EXPECT_EQ(Stored(set, "Main-Bar4", "BarID"), "-");
    for (const auto& call : set.GetCalls()) {
        EXPECT_EQ(call.profile, "DockHost.INI");
    }
}

TEST_F(DockStateTest, ALaterSaveLeavesNothingOfAnEarlierOneInTheSet)
{
    CKivMemoryPreferenceSet set;
    NDockState state(&set);
    FillFrame(state);
    state.Save("Main");

    // Shown again, docked again, and the row down to one bar.
    Bar(state, 3).m_bVisible = TRUE;
    // The indexes count the plain dock bar as 0: 3 is bar 103, 1 is bar 101 and 4 is bar 59420.
    // Each change takes back something the first save stored, so a value left in the set would
    // return on loading.
    Bar(state, 3).m_bDocking = FALSE;
    Bar(state, 1).m_bFloating = FALSE;
    Bar(state, 1).m_bHorz = TRUE;
    Bar(state, 1).m_pointPos = CPoint(5, 6);
    // The first save stored a third row entry, 103. After the second the row must read as 0 and
    // 102 only.
    Bar(state, 4).m_arrBarID.SetSize(2);
    state.Save("Main");

    NDockState loaded(&set);
    loaded.Load("Main");
    EXPECT_EQ(Describe(loaded), (std::vector<std::string>{
                                    "101 v1 h1 f0 @5,6 w32767 d0 row",
                                    "102 v1 h1 f0 @0,30 w150 d0 row",
                                    "103 v1 h1 f0 @-1,-1 w32767 d0 row",
                                    "59420 v1 h1 f0 @-1,-1 w32767 d0 row 0 102",
                                }));

    // The same through a fresh set: nothing depends on what the set held.
    CKivMemoryPreferenceSet fresh;
    // The store can be changed between saves. The same state written to an empty set must load
    // like the one written over older values.
    state.m_pPreferenceSet = &fresh;
    state.Save("Main");
    NDockState again(&fresh);
    again.Load("Main");
    EXPECT_EQ(Describe(again), Describe(loaded));
}

// Through either store, a load replaces the records that the state held.
TEST_F(DockStateTest, ASecondLoadReplacesTheRecords)
{
    CWinApp app("DockHost");
    CKivMemoryPreferenceSet set;
    for (IKivPreferenceSet* store : {static_cast<IKivPreferenceSet*>(&set), static_cast<IKivPreferenceSet*>(nullptr)}) {
        NDockState state(store);
        FillFrame(state);
        state.Save("Main");
        NDockState loaded(store);
        // Bar 7 must vanish with the first load, and the second load must give four bars again,
        // not eight.
        AddBar(loaded, 7);
        loaded.Load("Main");
        loaded.Load("Main");
        EXPECT_EQ(Describe(loaded), kFrameLoaded) << (store != nullptr ? "set" : "profile");
    }
}

TEST_F(DockStateTest, PositionsSavedOnAnotherScreenAreScaled)
{
    CKivMemoryPreferenceSet set;
    {
        NDockState state(&set);
        FillFrame(state);
        state.Save("Main");
    }
    // Overwrites the stored screen size of 1280 by 1024 with half of it, so that loading has to
    // double positions: 100 * 1280 / 640 = 200 and 200 * 1024 / 512 = 400.
    CGNString half("640"), halfHeight("512");
    set.SetValue("ScreenCX", half, "Main-Summary", nullptr);
    set.SetValue("ScreenCY", halfHeight, "Main-Summary", nullptr);
    NDockState scaled(&set);
    scaled.Load("Main");
    // Only places are scaled, not sizes. The rectangle [10,20,110,60] moves its corner to 20,40
    // and stays 100 wide and 40 high, and the width of 150 is unchanged. The position -1,-1 stands
    // for none and is kept as it is.
    EXPECT_EQ(Describe(scaled), (std::vector<std::string>{
                                    "101 v1 h0 f1 @200,400 w32767 d0 row",
                                    "102 v1 h1 f0 @0,60 w150 d0 row",
                                    "103 v0 h1 f0 @-1,-1 w32767 d1 59420 [20,40,120,80] s8192 @600,800 row",
                                    "59420 v1 h1 f0 @-1,-1 w32767 d0 row 0 102 103",
                                }));

    // A set that holds no screen size scales nothing.
    set.Remove("ScreenCX", "Main-Summary");
    set.Remove("ScreenCY", "Main-Summary");
    scaled.Load("Main");
    EXPECT_EQ(Describe(scaled), kFrameLoaded);
}

TEST_F(DockStateTest, StoredCountsBeyondAFramesAreNotBelieved)
{
    CKivMemoryPreferenceSet set;
    NDockState state(&set);
    state.Load("Main");
    EXPECT_EQ(state.m_arrBarInfo.GetSize(), 0) << "an empty set holds no bars";

    // A negative count, one far too large, and one that does not fit in 32 bits. Each makes the
    // load give no bars, not a shortened list.
    for (const char* count : {"-3", "2000000000", "99999999999"}) {
        CGNString bars(count);
        set.SetValue("Bars", bars, "Main-Summary", nullptr);
        state.Load("Main");
        EXPECT_EQ(state.m_arrBarInfo.GetSize(), 0) << count;
    }
    // "Bars" is the number of bars in the summary section but the length of the row in the section
    // of a bar. A bad row length costs only the row: bar 5 is still loaded, with defaults for all
    // that is not stored.
    CGNString one("1"), id("5"), rowBars("2000000000");
    set.SetValue("Bars", one, "Main-Summary", nullptr);
    set.SetValue("BarID", id, "Main-Bar0", nullptr);
    set.SetValue("Bars", rowBars, "Main-Bar0", nullptr);
    state.Load("Main");
    ASSERT_EQ(state.m_arrBarInfo.GetSize(), 1);
    EXPECT_EQ(Describe(Bar(state, 0)), "5 v1 h1 f0 @-1,-1 w32767 d0 row");
}

TEST_F(DockStateTest, AProfileNameOfAnyLengthNamesItsSections)
{
    // The suffix with the bar's number comes last in a section name. If a long name were cut, the
    // bars would lose it and overwrite one another in a single section.
    const std::string name(300, 'p');
    CKivMemoryPreferenceSet set;
    NDockState state(&set);
    FillFrame(state);
    state.Save(name.c_str());
    EXPECT_EQ(Stored(set, (name + "-Bar3").c_str(), "BarID"), "59420");
    NDockState loaded(&set);
    loaded.Load(name.c_str());
    EXPECT_EQ(Describe(loaded), kFrameLoaded);
}

} // namespace ndockstate_test
