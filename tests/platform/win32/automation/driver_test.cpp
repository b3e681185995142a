// The test driver: message boxes answered and recorded, scripts in order and nested, keys through
// the loop's own pre-translation, timers on the test and the real clock inside a modal loop, and
// finding.
#include <gtest/gtest.h>

#include "platform/win32/automation/automation.h"
#include "platform/win32/dlgres.h"
#include "tests/support/threadedsuite.h"

namespace driver_test {

const DLGCONTROL kButtons[] = {
    {"Edit", "", 100, WS_TABSTOP | WS_VISIBLE, 0, 5, 5, 80, 12},
    {"Button", "&Open", 101, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 5, 20, 40, 14},
    {"Button", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 50, 20, 40, 14},
    {"Button", "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 95, 20, 40, 14},
};

// Both dialogs share the same controls and differ in the id, by which a script finds its dialog,
// and in the caption.
DLGRESOURCE Dialog(uint32_t id, const char* caption) {
    return DLGRESOURCE{id, WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_MODALFRAME, 0, 0, 0, 140, 40, caption, "MS Sans Serif", 8,
                       kButtons, sizeof kButtons / sizeof kButtons[0], nullptr};
}

const DLGRESOURCE kOuter = Dialog(800, "Outer");
const DLGRESOURCE kInner = Dialog(801, "Inner");

// Ends on OK and Cancel; "Open" runs the inner dialog and ends with 1000 plus its result; a timer
// ends the dialog with 55.
INT_PTR CALLBACK Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG: return TRUE;
        case WM_TIMER: EndDialog(dialog, 55); return TRUE;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) EndDialog(dialog, LOWORD(wParam));
            // The inner dialog runs to its end before the outer one is ended: Cancel inside gives
            // 2, so the outer result is 1002.
            if (LOWORD(wParam) == 101) EndDialog(dialog, 1000 + DialogBoxIndirectParamA(nullptr, &kInner, dialog, Proc, 0));
            return TRUE;
        default: return FALSE;
    }
}

VORLIX_THREADED_SUITE(Driver);

TEST(Driver, MessageBoxesAreAnsweredAndRecorded) {
    automation::Session session;
    HWND owner = CreateWindowExA(0, "#32770", "owner", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    // The answer is No while the box's default button is Yes, so the result shows that the waiting
    // answer was used. The first box uses it up; the second falls back on its own default.
    automation::AnswerMessageBox(IDNO);
    EXPECT_EQ(MessageBoxA(owner, "Save changes?", "Editor", MB_YESNOCANCEL | MB_ICONQUESTION), IDNO);
    // No answer waiting: the default button.
    EXPECT_EQ(MessageBoxA(owner, "Really?", "Editor", MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(MessageBoxA(nullptr, "line one\nline two", nullptr, MB_OK), IDOK);
    auto boxes = automation::MessageBoxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].owner, owner);
    EXPECT_EQ(boxes[0].text, "Save changes?");
    EXPECT_EQ(boxes[0].caption, "Editor");
    EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_YESNOCANCEL | MB_ICONQUESTION));
    EXPECT_EQ(boxes[0].answer, IDNO);
    EXPECT_EQ(boxes[1].answer, IDNO);
    EXPECT_EQ(boxes[2].caption, "Error");  // the caption of a box without one
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(GetActiveWindow(), owner);
    DestroyWindow(owner);
}

TEST(Driver, ScriptsRunInOrderAndNestInsideTheirModalLoops) {
    automation::Session session;
    std::vector<std::string> ran;
    // Two scripts wait for dialog 800: the first run of the outer dialog takes this one, the
    // second run takes the one registered last.
    automation::OnDialog(800, [&](HWND dialog) {
        ran.push_back("outer");
        EXPECT_EQ(automation::FindDialog(800), dialog);
        EXPECT_EQ(headless::GetModalDialog(), dialog);
        automation::Click(automation::Control(dialog, 101));  // runs the inner dialog in here
        // The click comes back once the inner dialog has closed, so this entry lands after
        // "inner".
        ran.push_back("outer again");
    });
    automation::OnDialog(801, [&](HWND dialog) {
        ran.push_back("inner");
        EXPECT_FALSE(IsWindowEnabled(automation::FindDialog(800)));  // its owner waits
        EXPECT_EQ(automation::FindTopLevel("Inner"), dialog);
        // Escape reaches the inner dialog as IDCANCEL, which becomes the 1000 + IDCANCEL of the
        // outer result.
        automation::PressKey(VK_ESCAPE);
    });
    automation::OnDialog(800, [&](HWND dialog) {
        ran.push_back("second outer");
        automation::Click(automation::Control(dialog, IDOK));
    });
    EXPECT_EQ(DialogBoxIndirectParamA(nullptr, &kOuter, nullptr, Proc, 0), 1000 + IDCANCEL);
    EXPECT_EQ(DialogBoxIndirectParamA(nullptr, &kOuter, nullptr, Proc, 0), IDOK);
    EXPECT_EQ(ran, (std::vector<std::string>{"outer", "inner", "outer again", "second outer"}));
    EXPECT_EQ(automation::PendingScripts(), 0u);
}

TEST(Driver, KeysPassThroughTheLoopsOwnHandlingFirst) {
    automation::Session session;
    // The loop takes a plain function and a context pointer, so the filter is a static member that
    // gets its object back through context.
    struct Filter {
        std::vector<WPARAM> keys;
        static void Process(void* context, MSG* msg) {
            auto* self = static_cast<Filter*>(context);
            if (msg->message == WM_KEYDOWN) {
                // Keys are noted before anything can consume them. They are virtual-key codes, so
                // a typed "a" is noted as 'A', while the edit gets the small letter as a character
                // by way of TranslateMessage.
                self->keys.push_back(msg->wParam);
                // Passed on, Enter would press the default button and end the dialog with OK
                // instead of the expected Cancel.
                if (msg->wParam == VK_RETURN) return;  // consumed, as a pre-translation may
            }
            HWND dialog = headless::GetModalDialog();
            if (!IsDialogMessageA(dialog, msg)) {
                TranslateMessage(msg);
                DispatchMessageA(msg);
            }
        }
    } filter;
    // Made without a loop of its own, so the test can run one with its filter. The window outlives
    // that loop, which lets the edit be read afterwards, and is destroyed by hand.
    HWND dialog = CreateDialogIndirectParamA(nullptr, &kOuter, nullptr, Proc, 0);
    automation::OnDialog(800, [&](HWND d) {
        automation::TypeText("a");
        automation::PressKey(VK_RETURN);  // swallowed: the dialog stays
        EXPECT_TRUE(IsWindowVisible(d));
        automation::PressKey(VK_ESCAPE);
    });
    EXPECT_EQ(headless::RunModalLoop(dialog, &Filter::Process, &filter), IDCANCEL);
    EXPECT_EQ(filter.keys, (std::vector<WPARAM>{'A', VK_RETURN, VK_ESCAPE}));
    char text[8];
    GetDlgItemTextA(dialog, 100, text, sizeof text);
    EXPECT_STREQ(text, "a");
    DestroyWindow(dialog);
}

TEST(Driver, ATimerOnTheTestClockFiresInsideAModalLoop) {
    automation::Session session;
    headless::UseTestClock(true);
    automation::OnDialog(800, [](HWND dialog) {
        SetTimer(dialog, 1, 1000, nullptr);
        // One millisecond short of the timer's 1000, so pumping must not fire it. The step of 1
        // below makes it due.
        headless::AdvanceTestClock(999);
        automation::Pump();
        EXPECT_TRUE(IsWindowVisible(dialog));
        headless::AdvanceTestClock(1);
        automation::Pump();  // the timer ends the dialog
    });
    EXPECT_EQ(DialogBoxIndirectParamA(nullptr, &kOuter, nullptr, Proc, 0), 55);
}

// A timer callback gets no pointer to the test's data, so the ticks are counted in a global, which
// the test sets back to 0 before use.
int g_ticks = 0;
void CALLBACK CountTick(HWND, UINT, UINT_PTR, DWORD) { ++g_ticks; }

// On the real clock: the script waits in the dialog's modal loop for fifty ticks of a 10 ms
// timer, which nothing else wakes the loop for, then ends the dialog.
TEST(Driver, AScriptWaitingOnTheTicksOfATimerCompletes) {
    automation::Session session;
    g_ticks = 0;
    automation::OnDialog(800, [](HWND dialog) {
        // With a callback given, the ticks go to CountTick and not to Proc, whose WM_TIMER case
        // would end the dialog with 55 at the first one.
        SetTimer(dialog, 2, 10, CountTick);
        // Fifty ticks of 10 ms take about half a second; the limit of 10000 is far above that.
        EXPECT_TRUE(automation::PumpUntil([] { return g_ticks >= 50; }, 10000)) << g_ticks << " ticks";
        KillTimer(dialog, 2);
        automation::Click(automation::Control(dialog, IDOK));
    });
    EXPECT_EQ(DialogBoxIndirectParamA(nullptr, &kOuter, nullptr, Proc, 0), IDOK);
}

TEST(Driver, ARecorderNotesWhatTheMessagesCarryInWords) {
    automation::Session session;
    HWND dialog = CreateDialogIndirectParamA(nullptr, &kOuter, nullptr, Proc, 0);
    HWND edit = GetDlgItem(dialog, 100);
    // For WM_COMMAND from a control, lParam is its window and the high word of wParam its
    // notification code: a click on OK, with BN_CLICKED being 0, becomes "OK 0".
    automation::MessageRecorder recorder(dialog, {WM_COMMAND}, [&](UINT, WPARAM wParam, LPARAM lParam) -> std::string {
        if (reinterpret_cast<HWND>(lParam) == edit) return {};  // left out of the notes
        char text[16] = "";
        GetWindowTextA(reinterpret_cast<HWND>(lParam), text, sizeof text);
        return std::string(text) + " " + std::to_string(HIWORD(wParam));
    });
    SetFocus(edit);
    automation::TypeText("a");
    automation::Click(GetDlgItem(dialog, IDOK));
    std::vector<automation::RecordedMessage> all = recorder.Take();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back(), (automation::RecordedMessage{WM_COMMAND, IDOK, BN_CLICKED}));
    // An empty text keeps a message out of the notes, not out of the record, so the edit's
    // messages are counted here and missing from the notes below.
    EXPECT_GT(all.size(), 1u) << "the edit's notifications are recorded";
    EXPECT_EQ(recorder.TakeNotes(), (std::vector<std::string>{"OK 0"}));
    EXPECT_TRUE(recorder.TakeNotes().empty());
    DestroyWindow(dialog);
}

}  // namespace driver_test
