// The key state of a thread: set as a whole without key messages, read key by key, moved on by
// the key messages the thread reads, and apart from the system's state.
#include "platform/win32/commctrl.h"
#include "platform/win32/headless.h"
#include "platform/win32/winthread.h"
#include "tests/platform/win32/window_test_support.h"
#include "tests/support/threadedsuite.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>

namespace keystate_test {

using Keys = std::array<BYTE, 256>;

// Puts the thread's key state back to nothing held when the test ends.
struct ClearKeys {
    ~ClearKeys()
    {
        Keys none{};
        SetKeyboardState(none.data());
    }
};

VORLIX_THREADED_SUITE(KeyState);

TEST(KeyState, IsSetWholeAndReadKeyByKey)
{
    ClearKeys clear;
    Keys keys{};
    keys[VK_SHIFT] = 0x80;
    keys[VK_CAPITAL] = 0x01;
    keys[VK_CONTROL] = 0x81;
    keys['A'] = 0x7E;  // bits other than down and toggled count for nothing
    ASSERT_TRUE(SetKeyboardState(keys.data()));
    struct Case {
        int key;
        SHORT state;
    } cases[] = {{VK_SHIFT, static_cast<SHORT>(0x8000)}, {VK_CAPITAL, 1}, {VK_CONTROL, static_cast<SHORT>(0x8001)},
                 {'A', 0},                                {VK_MENU, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(GetKeyState(c.key), c.state) << "key " << c.key;
    Keys read{};
    ASSERT_TRUE(GetKeyboardState(read.data()));
    EXPECT_EQ(read[VK_SHIFT], 0x80);
    EXPECT_EQ(read[VK_CONTROL], 0x81);
    EXPECT_EQ(GetAsyncKeyState(VK_SHIFT), 0) << "the system's state is not the thread's";
    EXPECT_FALSE(SetKeyboardState(nullptr));
    EXPECT_FALSE(GetKeyboardState(nullptr));
}

TEST(KeyState, AKeyMessageReadMovesOnlyItsKey)
{
    ClearKeys clear;
    wintest::Cleanup keep;
    keep(wintest::MakeTop("keys", WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    wintest::Drain();
    Keys keys{};
    keys[VK_SHIFT] = 0x80;
    SetKeyboardState(keys.data());
    headless::InjectKey(VK_DOWN, true);
    EXPECT_GE(GetKeyState(VK_DOWN), 0) << "not before the thread reads it";
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_LT(GetKeyState(VK_DOWN), 0);
    EXPECT_EQ(GetKeyState(VK_DOWN) & 1, 1) << "toggled by the press";
    EXPECT_LT(GetKeyState(VK_SHIFT), 0) << "still held as set";
    EXPECT_LT(GetAsyncKeyState(VK_DOWN), 0);
    EXPECT_EQ(GetAsyncKeyState(VK_SHIFT), 0);
    headless::InjectKey(VK_DOWN, false);
    wintest::Drain();
    EXPECT_GE(GetKeyState(VK_DOWN), 0);
}

DWORD ShiftSeenByThread(LPVOID)
{
    return GetKeyState(VK_SHIFT) < 0 ? 1 : 0;
}

TEST(KeyState, EachThreadHasItsOwn)
{
    ClearKeys clear;
    Keys keys{};
    keys[VK_SHIFT] = 0x80;
    SetKeyboardState(keys.data());
    HANDLE thread = CreateThread(nullptr, 0, ShiftSeenByThread, nullptr, 0, nullptr);
    ASSERT_EQ(WaitForSingleObject(thread, wintest::kWaitMs), WAIT_OBJECT_0);
    DWORD seen = 2;
    GetExitCodeThread(thread, &seen);
    EXPECT_EQ(seen, 0u);
    CloseHandle(thread);
}

// Controls read Shift and Ctrl from the thread's state: a list view extends its selection with
// Shift held, and moves only its focus with Ctrl held.
TEST(KeyState, ControlsReadTheHeldKeys)
{
    ClearKeys clear;
    wintest::Cleanup keep;
    HWND top = keep(wintest::MakeTop("list", WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    struct Case {
        int held;
        LRESULT selected;
    } cases[] = {{0, 1}, {VK_SHIFT, 2}, {VK_CONTROL, 1}};
    for (const Case& c : cases) {
        HWND list = CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0, 200, 100, top, nullptr,
                                    nullptr, nullptr);
        LVCOLUMNA column{};
        SendMessageA(list, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
        for (int i = 0; i < 3; ++i) {
            LVITEMA item{};
            item.mask = LVIF_TEXT;
            item.iItem = i;
            item.pszText = const_cast<char*>("row");
            SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
        }
        LVITEMA first{};
        first.state = first.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageA(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&first));
        Keys keys{};
        if (c.held) keys[static_cast<size_t>(c.held)] = 0x80;
        SetKeyboardState(keys.data());
        SendMessageA(list, WM_KEYDOWN, VK_DOWN, 0);
        EXPECT_EQ(SendMessageA(list, LVM_GETSELECTEDCOUNT, 0, 0), c.selected) << "held " << c.held;
        EXPECT_EQ(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 1) << "held " << c.held;
        DestroyWindow(list);
    }
}

// The layout's key for a character: letters and digits on their own keys, punctuation on the main
// keys (with Shift where the layout needs it) rather than the numeric keypad.
TEST(KeyState, TheLayoutNamesTheMainKeyOfACharacter)
{
    const std::pair<char, SHORT> cases[] = {{'f', 'F'}, {'F', 0x100 | 'F'}, {'7', '7'}, {'-', VK_OEM_MINUS},
        {'_', 0x100 | VK_OEM_MINUS}, {'/', VK_OEM_2}, {'?', 0x100 | VK_OEM_2}, {'.', VK_OEM_PERIOD},
        {'+', 0x100 | VK_OEM_PLUS}, {'*', 0x100 | '8'}, {'\x01', -1}};
    for (const auto& [character, key] : cases) {
        EXPECT_EQ(VkKeyScanA(character), key) << character;
    }
}

}  // namespace keystate_test
