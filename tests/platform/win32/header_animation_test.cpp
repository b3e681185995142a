// The header control's items and the notifications a person's clicks and drags send, and the
// animation control's clips, as conformance tables of what reaches the parent.
#include "platform/win32/automation/automation.h"
#include "platform/win32/winres.h"
#include "tests/platform/win32/notifications.h"
#include "tests/platform/win32/window_test_support.h"

namespace header_animation_test {

using wintest::Cmd;
using wintest::Note;
using wintest::RecordedMessage;
using wintest::Table;

// The header's control id, passed to CreateWindowExA in the menu argument. The expected
// notifications are built with it.
constexpr int kHeader = 40;

// A parent whose header reports to a recorder; the header has items 80 and 60 pixels wide.
class HeaderTest : public ::testing::Test {
protected:
    // The recorder is attached last, after the items are inserted, so that a test's first Take()
    // holds only what the test itself caused.
    void SetUp() override {
        parent_ = keep_(wintest::MakeTop("parent", WS_POPUP | WS_VISIBLE, nullptr, 0, 0, 300, 200));
        header_ = CreateWindowExA(0, WC_HEADERA, "", WS_CHILD | WS_VISIBLE | HDS_BUTTONS | HDS_FULLDRAG, 0, 0, 300, 20, parent_,
                                  reinterpret_cast<HMENU>(static_cast<intptr_t>(kHeader)), nullptr, nullptr);
        for (auto [text, width] : {std::pair{"Name", 80}, std::pair{"Port", 60}}) {
            HDITEMA item{HDI_TEXT | HDI_WIDTH | HDI_FORMAT, width, const_cast<char*>(text), nullptr, 0, HDF_LEFT | HDF_STRING, 0, 0, 0};
            // Index 99 is past the end, which appends: "Name" becomes item 0 and "Port" item 1.
            SendMessageA(header_, HDM_INSERTITEMA, 99, reinterpret_cast<LPARAM>(&item));
        }
        recorder_ = std::make_unique<automation::MessageRecorder>(parent_);
    }
    // Reads the width back from the control. Only HDI_WIDTH is in the mask, so the text pointer
    // may stay null.
    int Width(int index) {
        HDITEMA item{};
        item.mask = HDI_WIDTH;
        SendMessageA(header_, HDM_GETITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
        return item.cxy;
    }
    // Sends one mouse event at x in header coordinates, halfway down its 20 pixels. Injection
    // takes screen coordinates, hence the conversion. Pumping after each event lets the header
    // handle it before the next one is injected.
    void Mouse(UINT message, int x) {
        POINT p{x, 10};
        ClientToScreen(header_, &p);
        headless::InjectMouse(message, p);
        automation::Pump();
    }
    // Members are destroyed in reverse order: the recorder goes before keep_, and session_
    // outlasts both.
    automation::Session session_;
    wintest::Cleanup keep_;
    HWND parent_ = nullptr;
    HWND header_ = nullptr;
    std::unique_ptr<automation::MessageRecorder> recorder_;
};

TEST_F(HeaderTest, ItemsLayoutAndChanges) {
    EXPECT_EQ(SendMessageA(header_, HDM_GETITEMCOUNT, 0, 0), 2);
    char text[16];
    // For reading text the item supplies the buffer and its size; the control fills it in.
    HDITEMA item{HDI_TEXT | HDI_WIDTH | HDI_FORMAT, 0, text, nullptr, sizeof text, 0, 0, 0, 0};
    ASSERT_TRUE(SendMessageA(header_, HDM_GETITEMA, 1, reinterpret_cast<LPARAM>(&item)));
    EXPECT_STREQ(text, "Port");
    EXPECT_EQ(item.cxy, 60);
    RECT r{};
    SendMessageA(header_, HDM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
    // Item 1 starts where item 0 ends, at 80, and ends at 80 + 60 = 140.
    EXPECT_EQ(r.left, 80);
    EXPECT_EQ(r.right, 140);
    RECT area{0, 0, 300, 200};
    WINDOWPOS wp{};
    HDLAYOUT layout{&area, &wp};
    SendMessageA(header_, HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&layout));
    EXPECT_EQ(wp.cy, area.top);  // the header takes its height off the top
    EXPECT_GT(wp.cy, 0);
    // Only the width is in the mask, so the item's text and format stay as they are.
    HDITEMA width{};
    width.mask = HDI_WIDTH;
    width.cxy = 90;
    EXPECT_TRUE(SendMessageA(header_, HDM_SETITEMA, 0, reinterpret_cast<LPARAM>(&width)));
    // A change made by message is announced to the parent as well, before and after it happens.
    EXPECT_EQ(recorder_->Take(), (Table{Note(kHeader, HDN_ITEMCHANGINGA), Note(kHeader, HDN_ITEMCHANGEDA)}));
    EXPECT_EQ(Width(0), 90);
    // Item 0 is now 90 wide, so x 90 lies on the divider at its right edge, and the hit names item
    // 0, the one the divider resizes. At 120 the point is inside item 1, which spans 90 to 150.
    HDHITTESTINFO hit{POINT{90, 5}, 0, -1};
    EXPECT_EQ(SendMessageA(header_, HDM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 0);
    EXPECT_EQ(hit.flags, HHT_ONDIVIDER);
    hit.pt.x = 120;
    EXPECT_EQ(SendMessageA(header_, HDM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 1);
    EXPECT_EQ(hit.flags, HHT_ONHEADER);
}

// The steps run in order on one header, so each starts from the widths the previous one left. That
// is why the divider is pressed at 80 first and at 90 later.
TEST_F(HeaderTest, ClicksDragsAndDoubleClicksOnDividers) {
    struct Step {
        const char* action;
        // Message and x position of each event. In the drag, the move from 80 to 90 widens item 0
        // by 10; the release at 100 only ends the tracking, so the width stays 90 and a single
        // pair of change notifications is sent.
        std::vector<std::pair<UINT, int>> mouse;
        // The double-click row begins with an ordinary press and release on the divider, which
        // start and end a tracking without a change. In the last row the release at 200 is beyond
        // item 1's end at 150, so no click is reported.
        Table expected;
        // Width of item 0 after the step.
        int width0;
    } steps[] = {
        {"click an item", {{WM_LBUTTONDOWN, 100}, {WM_LBUTTONUP, 100}}, {Note(kHeader, HDN_ITEMCLICKA)}, 80},
        {"drag the first divider",
         {{WM_LBUTTONDOWN, 80}, {WM_MOUSEMOVE, 90}, {WM_LBUTTONUP, 100}},
         {Note(kHeader, HDN_BEGINTRACKA), Note(kHeader, HDN_ITEMCHANGINGA), Note(kHeader, HDN_ITEMCHANGEDA), Note(kHeader, HDN_ENDTRACKA)},
         90},
        {"double-click the divider",
         {{WM_LBUTTONDOWN, 90}, {WM_LBUTTONUP, 90}, {WM_LBUTTONDBLCLK, 90}, {WM_LBUTTONUP, 90}},
         {Note(kHeader, HDN_BEGINTRACKA), Note(kHeader, HDN_ENDTRACKA), Note(kHeader, HDN_DIVIDERDBLCLICKA)},
         90},
        {"press an item, release elsewhere", {{WM_LBUTTONDOWN, 100}, {WM_LBUTTONUP, 200}}, {}, 90},
    };
    for (const Step& step : steps) {
        for (auto [message, x] : step.mouse) Mouse(message, x);
        // Each Take() returns only what arrived since the previous one, so a step's table doesn't
        // repeat earlier notifications.
        EXPECT_EQ(recorder_->Take(), step.expected) << step.action;
        EXPECT_EQ(Width(0), step.width0) << step.action;
    }
}

constexpr int kAnimation = 3440;
// The clip is registered, opened and unregistered under this handle.
const HINSTANCE kModule = reinterpret_cast<HINSTANCE>(0x7730);
// Eight frames, numbered 0 to 7. The frame limits checked below follow from this.
const RESOURCEENTRY kClips[] = {{.type = "AVI", .id = 3139, .width = 48, .height = 50, .frames = 8}};

TEST(AnimationTest, OpeningAndPlayingAreRecordedAndReported) {
    wintest::Cleanup keep;
    RegisterModuleResources(kModule, kClips, 1);
    HWND parent = keep(wintest::MakeTop("status", WS_POPUP | WS_VISIBLE, nullptr, 0, 0, 300, 200));
    // Attached before the controls are made, so the start sent by autoplay is caught too.
    automation::MessageRecorder recorder(parent);
    auto make = [&](DWORD style) {
        return CreateWindowExA(0, ANIMATE_CLASSA, "", WS_CHILD | WS_VISIBLE | style, 10, 10, 100, 100, parent,
                               reinterpret_cast<HMENU>(static_cast<intptr_t>(kAnimation)), kModule, nullptr);
    };
    HWND playing = make(ACS_CENTER | ACS_TRANSPARENT | ACS_AUTOPLAY);
    // The module argument is 0, so the clip is looked up in the module the control was created
    // with.
    EXPECT_TRUE(SendMessageA(playing, ACM_OPENA, 0, reinterpret_cast<LPARAM>(MAKEINTRESOURCEA(3139))));
    headless::ANIMATIONINFO info{};
    ASSERT_TRUE(headless::GetAnimationInfo(playing, &info));
    EXPECT_EQ(info.clip, 3139u);
    EXPECT_EQ(info.frames, 8u);
    EXPECT_TRUE(info.playing);  // it plays by itself, all frames, without end
    EXPECT_EQ(info.from, 0u);
    EXPECT_EQ(info.to, 7u);
    EXPECT_EQ(info.repeat, static_cast<UINT>(-1));
    EXPECT_TRUE(SendMessageA(playing, ACM_ISPLAYING, 0, 0));
    RECT r;
    GetClientRect(playing, &r);
    EXPECT_EQ(r.right, 100);  // centred: the control keeps its size
    EXPECT_TRUE(SendMessageA(playing, ACM_STOP, 0, 0));
    // Plays frames 1 to 3 twice: wParam is the repeat count, lParam the first and last frame.
    EXPECT_TRUE(SendMessageA(playing, ACM_PLAY, 2, MAKELPARAM(1, 3)));
    EXPECT_FALSE(SendMessageA(playing, ACM_PLAY, 1, MAKELPARAM(0, 8)));  // past the last frame
    headless::GetAnimationInfo(playing, &info);
    // Still the values of the accepted call: the refused one, with from 0 and repeat 1, changed
    // nothing.
    EXPECT_EQ(info.from, 1u);
    EXPECT_EQ(info.repeat, 2u);
    EXPECT_TRUE(SendMessageA(playing, ACM_OPENA, 0, 0));  // closes: playing stops
    // Start on opening with autoplay, stop on ACM_STOP, start on ACM_PLAY, stop on closing. The
    // refused play sends nothing.
    EXPECT_EQ(recorder.Take(), (Table{Cmd(kAnimation, ACN_START), Cmd(kAnimation, ACN_STOP), Cmd(kAnimation, ACN_START),
                                      Cmd(kAnimation, ACN_STOP)}));

    HWND sized = make(0);
    // No clip is registered under 3138.
    EXPECT_FALSE(SendMessageA(sized, ACM_OPENA, 0, reinterpret_cast<LPARAM>(MAKEINTRESOURCEA(3138))));
    EXPECT_FALSE(SendMessageA(sized, ACM_PLAY, static_cast<WPARAM>(-1), MAKELPARAM(0, 0xFFFF)));  // nothing open
    // Here the module is given explicitly and the id is written as text, "#" and the number.
    EXPECT_TRUE(SendMessageA(sized, ACM_OPENA, reinterpret_cast<WPARAM>(kModule), reinterpret_cast<LPARAM>("#3139")));
    GetClientRect(sized, &r);
    EXPECT_EQ(r.right, 48);  // not centred: the control takes the clip's size
    EXPECT_EQ(r.bottom, 50);
    EXPECT_EQ(recorder.Take(), Table{});  // opened without playing
    UnregisterModuleResources(kModule);
}

}  // namespace header_animation_test
