// Measuring GDI: the fixed metric of each font, text extents and text layout, GDI objects, the
// record of drawing calls, system metrics and colours, and layered-window attributes.
#include "platform/win32/headless.h"
#include "tests/platform/win32/window_test_support.h"

namespace gdi_test {

// Each row's font is selected into one memory DC, and both the text metrics and the extent of a
// short string are checked against the row. The widths follow from the average: every character
// counts the same, so a font of average 6 gives four characters a width of 24.
TEST(Fonts, EachFontHasAFixedMetric) {
    struct Case {
        const char* name;
        HFONT font;
        // Expected cell height in pixels. A negative lfHeight asks for a character height, so -11
        // yields a 13 pixel cell, while the positive 13 asks for the cell itself and yields 13 as
        // well.
        LONG height;
        // Expected average width. Bold adds a pixel, 6 to 7, but a width given to CreateFontA wins
        // over the weight: the bold Arial row asks for 5 and gets 5.
        LONG average;
    } cases[] = {
        {"8 point dialog font", CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, 1, 0, 0, 0, 0, "MS Sans Serif"), 13, 6},
        {"bold", CreateFontA(-11, 0, 0, 0, FW_BOLD, 0, 0, 0, 1, 0, 0, 0, 0, "MS Sans Serif"), 13, 7},
        {"explicit width", CreateFontA(-11, 5, 0, 0, FW_BOLD, 0, 0, 0, 1, 0, 0, 4, 0, "Arial"), 13, 5},
        {"cell height", CreateFontA(13, 0, 0, 0, FW_NORMAL, 0, 0, 0, 1, 0, 0, 0, 0, "Arial"), 13, 6},
        {"larger", CreateFontA(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, 1, 0, 0, 0, 0, "Arial"), 16, 7},
        {"system font", static_cast<HFONT>(GetStockObject(SYSTEM_FONT)), 16, 8},
        {"variable font", static_cast<HFONT>(GetStockObject(ANSI_VAR_FONT)), 13, 6},
    };
    HDC dc = CreateCompatibleDC(nullptr);
    for (const Case& c : cases) {
        SelectObject(dc, c.font);
        TEXTMETRICA tm;
        ASSERT_TRUE(GetTextMetricsA(dc, &tm)) << c.name;
        EXPECT_EQ(tm.tmHeight, c.height) << c.name;
        EXPECT_EQ(tm.tmAveCharWidth, c.average) << c.name;
        EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight) << c.name;
        SIZE size;
        // The last two bytes are one character in UTF-8, so the length passed counts bytes while
        // the width counts characters.
        GetTextExtentPoint32A(dc, "abc\xC3\xA4", 5, &size);  // four characters in five bytes
        EXPECT_EQ(size.cx, 4 * c.average) << c.name;
        EXPECT_EQ(size.cy, c.height) << c.name;
    }
    // The DC goes first, because the last row's font is still selected into it.
    DeleteDC(dc);
    // The last two rows hold stock fonts, so this loop passes those to DeleteObject too.
    for (const Case& c : cases) DeleteObject(c.font);
    HFONT system = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    EXPECT_TRUE(DeleteObject(system));  // stock objects stay
    LOGFONTA lf;
    // GetObjectA returns the number of bytes it filled. A full LOGFONTA shows that the handle
    // still names a font after being passed to DeleteObject twice, in the loop and just above.
    EXPECT_EQ(GetObjectA(system, sizeof lf, &lf), static_cast<int>(sizeof lf));
}

// The font is 6 pixels per character and 13 per line, so each expected size is the longest line
// times 6 by the number of lines times 13. "ab\ncde" gives 3 * 6 = 18 by 2 * 13 = 26.
TEST(Fonts, TextLayoutFollowsLinesPrefixesAndWordBreaks) {
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, 1, 0, 0, 0, 0, "MS Sans Serif");
    SelectObject(dc, font);
    struct Case {
        // A single & marks the next character and takes no width, so "&Save" measures 4 * 6 = 24,
        // or 30 with DT_NOPREFIX. A doubled && is one literal character, which makes "a&&b" three
        // wide. The empty text has no width but still one line's height.
        const char* text;
        UINT format;
        LONG width;
        LONG height;
    } cases[] = {
        {"ab\ncde", 0, 18, 26},
        {"ab\r\ncde", DT_SINGLELINE, 42, 13},  // the line break counts as two characters on one line
        {"&Save", 0, 24, 13},
        {"&Save", DT_NOPREFIX, 30, 13},
        {"a&&b", 0, 18, 13},
        {"aa bb cc", DT_WORDBREAK, 30, 26},
        {"", 0, 0, 13},
    };
    for (const Case& c : cases) {
        // Starts 30 wide and without height. The width matters only to the DT_WORDBREAK row: "aa
        // bb" takes exactly 5 * 6 = 30 and stays together, and "cc" moves to a second line. Text
        // that may not break grows past it, as the 42 pixel row does.
        RECT r{10, 10, 40, 10};
        // With DT_CALCRECT the call resizes r instead of drawing, and returns the text height, so
        // the height can be checked both ways.
        int height = DrawTextA(dc, c.text, -1, &r, c.format | DT_CALCRECT);
        EXPECT_EQ(r.right - r.left, c.width) << c.text;
        EXPECT_EQ(r.bottom - r.top, c.height) << c.text;
        EXPECT_EQ(height, c.height) << c.text;
    }
    DeleteDC(dc);
    DeleteObject(font);
}

TEST(GdiObjects, KeepWhatTheyWereMadeWith) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 40, 30);
    BITMAP bm;
    ASSERT_EQ(GetObjectA(bitmap, sizeof bm, &bm), static_cast<int>(sizeof bm));
    EXPECT_EQ(bm.bmWidth, 40);
    EXPECT_EQ(bm.bmHeight, 30);
    // A new memory DC already has a bitmap selected, so the first SelectObject returns a handle.
    // Putting that one back hands the new bitmap out again and leaves it free to be deleted.
    HGDIOBJ old = SelectObject(dc, bitmap);
    EXPECT_NE(old, nullptr);
    EXPECT_EQ(SelectObject(dc, old), bitmap);
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    LOGBRUSH lb;
    GetObjectA(brush, sizeof lb, &lb);
    EXPECT_EQ(lb.lbColor, RGB(1, 2, 3));
    EXPECT_EQ(GetObjectType(brush), OBJ_BRUSH);
    EXPECT_EQ(GetObjectType(dc), OBJ_MEMDC);
    EXPECT_TRUE(DeleteObject(brush));
    // The first delete ended the handle, so a second one fails and the handle no longer has a
    // type.
    EXPECT_FALSE(DeleteObject(brush));
    EXPECT_EQ(GetObjectType(brush), 0u);
    // System colour brushes are shared: asking twice gives the same handle, and callers don't
    // delete it.
    EXPECT_EQ(GetSysColorBrush(COLOR_BTNFACE), GetSysColorBrush(COLOR_BTNFACE));
    GetObjectA(GetSysColorBrush(COLOR_BTNFACE), sizeof lb, &lb);
    EXPECT_EQ(lb.lbColor, GetSysColor(COLOR_BTNFACE));
    DeleteObject(bitmap);
    DeleteDC(dc);
}

// Each setter returns the value it replaces, so the first calls also prove the defaults: black
// text, white background, opaque mode.
TEST(GdiObjects, DcSettingsAreKeptApartAndSwapped) {
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(SetTextColor(dc, RGB(1, 2, 3)), RGB(0, 0, 0));
    EXPECT_EQ(SetBkColor(dc, RGB(4, 5, 6)), RGB(255, 255, 255));
    EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
    EXPECT_EQ(GetTextColor(dc), RGB(1, 2, 3));
    EXPECT_EQ(GetBkColor(dc), RGB(4, 5, 6));
    EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
    // Returns the colour set above, and the background colour read next is unchanged: the two are
    // stored separately.
    EXPECT_EQ(SetTextColor(dc, RGB(7, 8, 9)), RGB(1, 2, 3));
    EXPECT_EQ(GetBkColor(dc), RGB(4, 5, 6));
    // A handle that is no device context has no settings.
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    HDC notDc = reinterpret_cast<HDC>(brush);
    // The colour calls fail with CLR_INVALID, which is no RGB value, whereas the mode calls fail
    // with 0.
    EXPECT_EQ(SetTextColor(notDc, RGB(1, 1, 1)), CLR_INVALID);
    EXPECT_EQ(GetBkColor(notDc), CLR_INVALID);
    EXPECT_EQ(SetBkMode(notDc, OPAQUE), 0);
    EXPECT_EQ(GetBkMode(notDc), 0);
    DeleteObject(brush);
    DeleteDC(dc);
}

TEST(GdiDrawing, CallsAreRecordedWithTheWindowAndColours) {
    wintest::Cleanup keep;
    HWND top = keep(wintest::MakeTop("d", WS_POPUP | WS_VISIBLE));
    wintest::Drain();
    // Cleared once the window exists, so that the indexes below count from TextOutA.
    headless::ClearDrawLog();
    HDC dc = GetDC(top);
    SetTextColor(dc, RGB(10, 20, 30));
    SetBkColor(dc, RGB(1, 1, 1));
    TextOutA(dc, 5, 6, "hi", 2);
    RECT r{0, 0, 10, 10};
    FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW));
    DrawIcon(dc, 1, 2, LoadIconA(nullptr, IDI_APPLICATION));
    ReleaseDC(top, dc);
    // A memory DC belongs to no window, so its BitBlt is recorded with a null hwnd.
    HDC memory = CreateCompatibleDC(nullptr);
    BitBlt(memory, 0, 0, 4, 4, nullptr, 0, 0, SRCCOPY);
    DeleteDC(memory);
    auto log = headless::GetDrawLog();
    // Four drawing calls, four records: getting a DC or setting its colours adds none. The check
    // must stop the test, since the lines below index the log.
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].call, "TextOut");
    EXPECT_EQ(log[0].text, "hi");
    EXPECT_EQ(log[0].hwnd, top);
    EXPECT_EQ(log[0].textColor, RGB(10, 20, 30));
    EXPECT_EQ(log[0].backColor, RGB(1, 1, 1));
    EXPECT_EQ(log[1].call, "FillRect");
    EXPECT_EQ(log[2].call, "DrawIcon");
    // The record's rectangle is derived from the icon size: drawn at x 1 and 32 wide, it ends at
    // 33.
    EXPECT_EQ(log[2].rect.right, 1 + GetSystemMetrics(SM_CXICON));
    EXPECT_EQ(log[3].call, "BitBlt");
    EXPECT_EQ(log[3].hwnd, nullptr);
}

// DrawText's flags and the weight of the selected font come with each record, so that a test can
// tell how an owner drew a text (one line, cut with an ellipsis, bold) without looking at pixels.
TEST(GdiDrawing, TextRecordsCarryTheFlagsAndTheFontWeight) {
    wintest::Cleanup keep;
    HWND top = keep(wintest::MakeTop("d", WS_POPUP | WS_VISIBLE));
    wintest::Drain();
    headless::ClearDrawLog();
    HDC dc = GetDC(top);
    HFONT bold = CreateFontA(-11, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
    RECT r{0, 0, 100, 20};
    HGDIOBJ old = SelectObject(dc, GetStockObject(ANSI_VAR_FONT));
    DrawTextA(dc, "plain", -1, &r, DT_SINGLELINE | DT_END_ELLIPSIS);
    SelectObject(dc, bold);
    DrawTextA(dc, "bold", -1, &r, DT_RIGHT);
    // Measuring works on a copy, so that r keeps the rectangle FillRect uses afterwards.
    RECT measured = r;
    DrawTextA(dc, "measured only", -1, &measured, DT_CALCRECT);
    FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW));
    // The bold font must leave the DC before it is deleted.
    SelectObject(dc, old);
    ReleaseDC(top, dc);
    DeleteObject(bold);
    auto log = headless::GetDrawLog();
    // Three records for four calls, because DT_CALCRECT draws nothing.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].format, DT_SINGLELINE | DT_END_ELLIPSIS);
    EXPECT_EQ(log[0].weight, FW_NORMAL);
    EXPECT_EQ(log[1].text, "bold");
    EXPECT_EQ(log[1].format, DT_RIGHT);
    EXPECT_EQ(log[1].weight, FW_BOLD);
    EXPECT_EQ(log[2].call, "FillRect");
    // A fill has no text flags, so format is 0, but the weight still reports the font selected at
    // that moment.
    EXPECT_EQ(log[2].format, 0u);
    EXPECT_EQ(log[2].weight, FW_BOLD);
}

TEST(System, MetricsColoursAndParameters) {
    struct Metric {
        int index;
        int value;
    } metrics[] = {{SM_CXSCREEN, 1280}, {SM_CYSCREEN, 1024}, {SM_CYCAPTION, 19}, {SM_CXBORDER, 1}, {SM_CXFIXEDFRAME, 3},
                   {SM_CXFRAME, 4},     {SM_CXVSCROLL, 16},  {SM_CXICON, 32},    {SM_CXDRAG, 4},   {SM_CYDRAG, 4}};
    for (const Metric& m : metrics) EXPECT_EQ(GetSystemMetrics(m.index), m.value) << m.index;
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
    EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), RGB(0, 0, 0));
    RECT work;
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_EQ(work.right, 1280);
    // The work area has the full screen width but ends above the bottom edge.
    EXPECT_LT(work.bottom, 1024);
    DWORD timeout = 0;
    SystemParametersInfoA(SPI_GETFOREGROUNDLOCKTIMEOUT, 0, &timeout, 0);
    // The new timeout travels in the pointer argument itself, so nullptr sets it to 0.
    SystemParametersInfoA(SPI_SETFOREGROUNDLOCKTIMEOUT, 0, nullptr, SPIF_SENDCHANGE);
    // Starts at 1, so a 0 afterwards must have been written by the call.
    DWORD zero = 1;
    SystemParametersInfoA(SPI_GETFOREGROUNDLOCKTIMEOUT, 0, &zero, 0);
    EXPECT_EQ(zero, 0u);
    // Puts the saved timeout back, again as the pointer's value, so the change doesn't outlast
    // this test.
    SystemParametersInfoA(SPI_SETFOREGROUNDLOCKTIMEOUT, 0, reinterpret_cast<LPVOID>(static_cast<uintptr_t>(timeout)), SPIF_SENDCHANGE);
    // MulDiv rounds halves away from zero: 10 * 3 / 4 = 7.5 becomes 8, and -7.5 becomes -8. It
    // returns -1 for a zero denominator and for a result beyond 32 bits, as 0x7FFFFFFF * 2 is.
    struct Div {
        int number, numerator, denominator, result;
    } divisions[] = {{10, 3, 4, 8}, {-10, 3, 4, -8}, {7, 1, 2, 4}, {5, 1, 0, -1}, {0x7FFFFFFF, 2, 1, -1}};
    for (const Div& d : divisions) EXPECT_EQ(MulDiv(d.number, d.numerator, d.denominator), d.result) << d.number;
}

TEST(System, LayeredAttributesThroughTheSystemModule) {
    wintest::Cleanup keep;
    HWND plain = keep(wintest::MakeTop("p", WS_POPUP));
    HWND layered = keep(CreateWindowExA(WS_EX_LAYERED, wintest::LoggingClass(), "l", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                        nullptr, nullptr));
    HMODULE user32 = LoadLibraryA("USER32.dll");
    ASSERT_TRUE(user32);
    using SetLayered = BOOL (*)(HWND, COLORREF, BYTE, DWORD);
    // The function is looked up by name at run time, so this also covers the module's export.
    auto set = reinterpret_cast<SetLayered>(GetProcAddress(user32, "SetLayeredWindowAttributes"));
    ASSERT_TRUE(set);
    EXPECT_FALSE(set(plain, 0, 128, LWA_ALPHA));  // only layered windows
    EXPECT_TRUE(set(layered, 0, 128, LWA_ALPHA));
    // Both outputs start at 0, so the values checked must come from the call. The colour key isn't
    // wanted and its pointer is null.
    BYTE alpha = 0;
    DWORD flags = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(layered, nullptr, &alpha, &flags));
    EXPECT_EQ(alpha, 128);
    EXPECT_EQ(flags, LWA_ALPHA);
    FreeLibrary(user32);
}

}  // namespace gdi_test
