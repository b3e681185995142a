// Global memory and the clipboard: text put on it by one window is read back, one opener at a
// time, and the clipboard frees what it was given (the sanitizer build sees a leak).
#include "platform/win32/winclipboard.h"
#include "tests/support/threadedsuite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>

namespace clipboard_test {

// Checks that global memory counts its locks, then follows blocks of text through the clipboard.
// TextBlock makes a movable block with room for the closing NUL; once SetClipboardData takes a
// block it belongs to the clipboard, so the test frees none of them. Short-lived threads play the
// second opener, and each is joined at once, which keeps the steps in a fixed order and the
// captured locals alive.
HGLOBAL TextBlock(const std::string& text) {
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    std::memcpy(GlobalLock(memory), text.c_str(), text.size() + 1);
    GlobalUnlock(memory);
    return memory;
}

TEST(GlobalMemory, LocksCountAndZeroingIsAskedFor) {
    HGLOBAL memory = GlobalAlloc(GHND, 16);
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(GlobalSize(memory), 16u);
    auto* bytes = static_cast<unsigned char*>(GlobalLock(memory));
    EXPECT_EQ(std::count(bytes, bytes + 16, 0), 16);
    // A second lock gives the same address and raises the count to two, so two unlocks are needed
    // before the block is free to move.
    EXPECT_EQ(GlobalLock(memory), bytes);
    EXPECT_TRUE(GlobalUnlock(memory)) << "still locked once";
    EXPECT_FALSE(GlobalUnlock(memory));
    EXPECT_FALSE(GlobalUnlock(memory)) << "not locked";
    EXPECT_EQ(GlobalFree(memory), nullptr);
}

VORLIX_THREADED_SUITE(Clipboard);

TEST(Clipboard, TextGoesOnAndComesBackOneOpenerAtATime) {
    auto window = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1234));
    EXPECT_FALSE(EmptyClipboard()) << "not open";
    ASSERT_TRUE(OpenClipboard(window));
    // Emptying also makes the window that opened the clipboard its owner, which the next check
    // reads.
    ASSERT_TRUE(EmptyClipboard());
    EXPECT_EQ(GetClipboardOwner(), window);
    HGLOBAL first = TextBlock("first");
    EXPECT_EQ(SetClipboardData(CF_TEXT, first), first);
    EXPECT_NE(SetClipboardData(CF_TEXT, TextBlock("Caf\xC3\xA9")), nullptr) << "the first is freed";

    // Starts true, so only a refused open can make it false.
    bool otherOpened = true;
    std::thread([&] { otherOpened = OpenClipboard(nullptr); }).join();
    EXPECT_FALSE(otherOpened);
    EXPECT_TRUE(CloseClipboard());

    std::string read;
    std::thread([&] {
        EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
        EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));
        EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr) << "not open";
        ASSERT_TRUE(OpenClipboard(nullptr));
        HANDLE data = GetClipboardData(CF_TEXT);
        // Copied out while the clipboard is still open and full: the handle stays the clipboard's,
        // and EmptyClipboard below frees the memory behind it.
        read = static_cast<const char*>(GlobalLock(data));
        GlobalUnlock(data);
        EXPECT_TRUE(EmptyClipboard());
        EXPECT_TRUE(CloseClipboard());
    }).join();
    EXPECT_EQ(read, "Caf\xC3\xA9");
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT)) << "emptied";
    EXPECT_FALSE(CloseClipboard()) << "not open";
}

}  // namespace clipboard_test
