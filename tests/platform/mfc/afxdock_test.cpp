// Dock states in the application's profile: what is written and skipped, the round trip, and
// the scaling of positions saved on another screen.
#include "platform/mfc/afxdock.h"

#include "platform/mfc/afxapp.h"
#include "tests/platform/win32/settings_test_support.h"

namespace afxdock_test {

using CDockStateTest = SettingsTest;

// The array stores a bare pointer and the state takes over the object. The returned pointer is
// good until the state is loaded again or destroyed.
CControlBarInfo* AddBar(CDockState& state, UINT id) {
    auto* info = new CControlBarInfo;
    info->m_nBarID = id;
    state.m_arrBarInfo.Add(info);
    return info;
}

// The array holds untyped pointers, hence the cast. The index is not checked here, so callers
// compare GetSize first.
CControlBarInfo& Bar(CDockState& state, int i) { return *static_cast<CControlBarInfo*>(state.m_arrBarInfo[i]); }

// Bar ids are stored as numbers in pointer slots; they are cast back, never dereferenced.
UINT_PTR RowId(const CControlBarInfo& info, int i) { return reinterpret_cast<UINT_PTR>(info.m_arrBarID[i]); }

TEST_F(CDockStateTest, RecordsRoundTripWithoutGapsOrDefaults) {
    // The application's name decides the profile file, Docker.INI, so the object has to exist
    // before any state is saved or loaded.
    CWinApp app("Docker");
    {
        CDockState state;
        AddBar(state, 59419)->m_bDockBar = TRUE;  // a plain dock bar: skipped
        CControlBarInfo* floating = AddBar(state, 101);
        floating->m_bFloating = TRUE;
        floating->m_bHorz = TRUE;
        floating->m_pointPos = CPoint(100, 200);
        // Also a dock bar, but it is hidden and lists a row of bars, so it carries something worth
        // saving and is written.
        CControlBarInfo* row = AddBar(state, 59420);
        row->m_bDockBar = TRUE;
        row->m_bVisible = FALSE;
        for (UINT_PTR id : {101, 102, 103}) row->m_arrBarID.Add(reinterpret_cast<void*>(id));
        CControlBarInfo* docking = AddBar(state, 102);
        docking->m_nMRUWidth = 150;
        docking->m_bDocking = TRUE;
        docking->m_uMRUDockID = 59421;
        docking->m_rectMRUDockPos = CRect(10, 20, 110, 60);
        docking->m_dwMRUFloatStyle = 0x2000;
        docking->m_ptMRUFloatPos = CPoint(300, 400);
        // The state is destroyed at the end of this block, so what is loaded below can come only
        // from the profile.
        state.SaveState("Main");
    }
    std::string profile = ReadText(settings_ / "Docker.INI");
    // Four bars were added and one skipped, so Bars is 3. The current screen size is stored with
    // them for later scaling.
    EXPECT_NE(profile.find("[Main-Summary]\r\nBars=3\r\nScreenCX=1280\r\nScreenCY=1024\r\n"), std::string::npos) << profile;
    // Values equal to their defaults are left out: this bar is visible, so there is no Visible
    // line.
    EXPECT_NE(profile.find("[Main-Bar0]\r\nBarID=101\r\nHorz=1\r\nFloating=1\r\nXPos=100\r\nYPos=200\r\n"), std::string::npos)
        << profile;
    // Section numbers count the bars written, not those in the array: the third bar added becomes
    // Bar1.
    EXPECT_NE(profile.find("[Main-Bar1]\r\nBarID=59420\r\nVisible=0\r\nBars=3\r\nBar#0=101\r\nBar#1=102\r\nBar#2=103\r\n"),
              std::string::npos)
        << profile;
    EXPECT_EQ(profile.find("Main-Bar3"), std::string::npos);

    CDockState loaded;
    AddBar(loaded, 7);  // replaced, not kept
    loaded.LoadState("Main");
    ASSERT_EQ(loaded.m_arrBarInfo.GetSize(), 3);
    CControlBarInfo& floating = Bar(loaded, 0);
    EXPECT_EQ(floating.m_nBarID, 101u);
    EXPECT_TRUE(floating.m_bFloating && floating.m_bHorz && floating.m_bVisible);
    EXPECT_EQ(floating.m_pointPos, CPoint(100, 200));
    CControlBarInfo& row = Bar(loaded, 1);
    EXPECT_FALSE(row.m_bVisible);
    ASSERT_EQ(row.m_arrBarID.GetSize(), 3);
    EXPECT_EQ(RowId(row, 2), 103u);
    // No position was saved for this bar, and (-1, -1) stands for none. The width below likewise
    // falls back to its default, 32767.
    EXPECT_EQ(row.m_pointPos, CPoint(-1, -1));
    EXPECT_EQ(row.m_nMRUWidth, 32767u);
    CControlBarInfo& docking = Bar(loaded, 2);
    EXPECT_EQ(docking.m_nMRUWidth, 150u);
    EXPECT_EQ(docking.m_uMRUDockID, 59421u);
    EXPECT_EQ(docking.m_rectMRUDockPos, CRect(10, 20, 110, 60));
    EXPECT_EQ(docking.m_dwMRUFloatStyle, 0x2000u);
    EXPECT_EQ(docking.m_ptMRUFloatPos, CPoint(300, 400));

    // Shown again: the section is rewritten whole, so no stale "Visible" stays.
    row.m_bVisible = TRUE;
    loaded.SaveState("Main");
    loaded.LoadState("Main");
    EXPECT_TRUE(Bar(loaded, 1).m_bVisible);
}

TEST_F(CDockStateTest, PositionsSavedOnAnotherScreenAreScaled) {
    CWinApp app("Docker");
    // The folder may not exist yet, as no state has been saved in this test.
    std::filesystem::create_directories(settings_);
    // The saved screen is 640 by 512 and the current one 1280 by 1024, so positions double in both
    // directions.
    WriteText(settings_ / "Docker.INI",
              "[Main-Summary]\nBars=2\nScreenCX=640\nScreenCY=512\n"
              "[Main-Bar0]\nBarID=5\nXPos=100\nYPos=200\nDocking=1\nMRUDockLeftPos=10\nMRUDockTopPos=20\n"
              "MRUDockRightPos=110\nMRUDockBottomPos=60\nMRUFloatXPos=30\nMRUFloatYPos=40\n"
              "[Main-Bar1]\nBarID=6\n"
              "[Other-Summary]\nBars=1\n[Other-Bar0]\nBarID=8\nXPos=100\nYPos=200\n");
    CDockState state;
    state.LoadState("Main");
    ASSERT_EQ(state.m_arrBarInfo.GetSize(), 2);
    EXPECT_EQ(Bar(state, 0).m_pointPos, CPoint(200, 400));
    // The corner (10, 20) moves to (20, 40), while the width of 100 and height of 40 stay, which
    // puts the far corner at (120, 80).
    EXPECT_EQ(Bar(state, 0).m_rectMRUDockPos, CRect(20, 40, 120, 80)) << "moved, not resized";
    EXPECT_EQ(Bar(state, 0).m_ptMRUFloatPos, CPoint(60, 80));
    EXPECT_EQ(Bar(state, 0).m_dwMRUFloatStyle, static_cast<DWORD>(-1));
    // The marker must be left out of the scaling; doubled, it would turn into the position (-2,
    // -2).
    EXPECT_EQ(Bar(state, 1).m_pointPos, CPoint(-1, -1)) << "no position stays none";

    state.LoadState("Other");  // no screen size saved: nothing to scale from
    ASSERT_EQ(state.m_arrBarInfo.GetSize(), 1);
    EXPECT_EQ(Bar(state, 0).m_pointPos, CPoint(100, 200));

    // A name without a section empties the state, so the bar loaded just before does not linger.
    state.LoadState("Missing");
    EXPECT_EQ(state.m_arrBarInfo.GetSize(), 0);
}

}  // namespace afxdock_test
