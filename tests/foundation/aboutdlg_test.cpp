// The about box as a user opens it: its title, its text (product, the host program's version and
// the host's extra text), the system information it composes for a table of version records and
// system states (memory above 2 GB, a network that does not start, a language the system cannot
// name), its bitmap layout, what it draws, its fade on the systems that have one, "More" with the
// extra text copied, and any key closing it. The system layer answers the records each test hands
// in.
#include "foundation/aboutdlg.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "foundation/vorlixmodule.h"
#include "platform/kivapi/rpcapi.h"
#include "platform/mfc/afxmodule.h"
#include "platform/win32/automation/automation.h"
#include "platform/win32/headless.h"
#include "platform/win32/winmodule.h"
#include "platform/win32/winreg.h"
#include "platform/win32/winres.h"
#include "platform/win32/winsys.h"
#include "resources/resource.h"
#include "tests/platform/win32/settings_test_support.h"
#include "tests/support/testnames.h"

namespace aboutdlg_test {

// The two trailing blanks are deliberate input: the box is expected to show "7.5.00 Build 012"
// without them. The entry below gives the length as sizeof minus 1, which is 18 characters and
// leaves out the terminating null.
constexpr char kVersionResource[] = "7.5.00 Build 012  ";
const RESOURCEENTRY kVersionEntry[] = {{RT_VERSION, 1, 0, 0, 0, 0, 0, 0, nullptr, 0, kVersionResource,
                                        sizeof kVersionResource - 1}};
// Closes the system information. The leading line breaks belong to the compared text, because the
// resource version line before it has none of its own.
constexpr char kCredits[] = "\r\n\r\nBuilt by the client tools team, with thanks to everyone who tested it.";

std::string TextOf(HWND hwnd)
{
    // Starts empty, so a window without text gives an empty string. A text of more than 8191
    // characters would be cut, which matters when a test compares a whole text.
    char text[8192] = "";
    GetWindowTextA(hwnd, text, sizeof text);
    return text;
}

// What a user sees of an open box.
struct Seen
{
    std::string title;
    std::string text;
    // Taken from the box's member and not from a window, so it can be checked in the bitmap layout
    // too, where the text field is hidden.
    std::string systemInfo;
    bool hasMenu = false;
    LONG style = 0;
    LONG exStyle = 0;
    BYTE alpha = 0;
    BYTE alphaAtClose = 0;
    RECT client{};
    RECT templateClient{};  // the template's size in pixels
    RECT window{};
    RECT picture{};  // in client coordinates
    std::vector<bool> childrenShown;  // picture, text, OK
    HICON smallIcon = nullptr;
    HICON bigIcon = nullptr;
    std::vector<headless::DRAWRECORD> drawn;      // by the box itself
    std::vector<headless::DRAWRECORD> textDrawn;  // the text field's text
};

// Runs each test on the settings fixture with a version resource registered for the main module. A
// test hands its version, memory and socket answers to the headless layer, which is process-wide,
// so TearDown has to put every one of them back or the next test would see them.
class AboutDlgTest : public SettingsTest
{
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        ASSERT_TRUE(RegisterModuleResources(GetModuleHandleA(nullptr), kVersionEntry, 1));
        // The baseline for the check in TearDown, which compares with this count and not with
        // zero, so start-ups held from before the test do not matter.
        m_starts = headless::OutstandingSocketStarts();
    }

    void TearDown() override
    {
        // The tests pass the addresses of their own local records, and those are gone by now. The
        // answers go back to null before anything else is torn down.
        headless::SetVersionAnswer(nullptr);
        headless::SetMemoryStatusAnswer(nullptr);
        headless::SetSocketStartupFailure(0);
        UnregisterModuleResources(GetModuleHandleA(nullptr));
        EXPECT_EQ(headless::OutstandingSocketStarts(), m_starts) << "every network start-up is cleaned up";
        SettingsTest::TearDown();
    }

    // Opens the box, reads it, runs the further steps and closes it with a key.
    static Seen Open(CAboutDlg& box, const std::function<void(HWND)>& more = nullptr)
    {
        // DoModal does not return until the box has closed, so everything is read in a script that
        // runs while the box is open. The script is registered first, reads the state, paints
        // once, runs the caller's steps and presses a key, which lets DoModal return.
        automation::Session session;
        Seen seen;
        // Without this flag a script that never ran would go unnoticed by tests that expect empty
        // or false values, since those are also the defaults of Seen.
        bool ran = false;
        headless::ClearDrawLog();
        // Remembered before the box exists and compared twice, once while it is open and once
        // after it has closed, so a handle switched for loading resources and not restored shows
        // up.
        const HINSTANCE resources = AfxGetResourceHandle();
        automation::OnDialog(IDD_ABOUT, [&](HWND dialog) {
            ran = true;
            EXPECT_EQ(AfxGetResourceHandle(), resources) << "the box's start-up put the resource handle back";
            seen.title = TextOf(dialog);
            seen.text = TextOf(automation::Control(dialog, IDC_ABOUT_TEXT));
            seen.systemInfo = box.m_strSystemInfo;
            seen.hasMenu = GetMenu(dialog) != nullptr;
            seen.style = GetWindowLongA(dialog, GWL_STYLE);
            seen.exStyle = GetWindowLongA(dialog, GWL_EXSTYLE);
            GetLayeredWindowAttributes(dialog, nullptr, &seen.alpha, nullptr);
            GetClientRect(dialog, &seen.client);
            // The size is in dialog units, and MapDialogRect turns it into pixels with the
            // dialog's own font. The layout checks therefore hold whatever size the font gives.
            seen.templateClient = RECT{0, 0, 200, 116};
            MapDialogRect(dialog, &seen.templateClient);
            for (int id : {IDC_ABOUT_PICTURE, IDC_ABOUT_TEXT, IDOK}) {
                seen.childrenShown.push_back(IsWindowVisible(automation::Control(dialog, id)) != FALSE);
            }
            // WM_GETICON hands back the icons that were set on the window, so null here means that
            // the box was given none.
            seen.smallIcon = reinterpret_cast<HICON>(SendMessageA(dialog, WM_GETICON, ICON_SMALL, 0));
            seen.bigIcon = reinterpret_cast<HICON>(SendMessageA(dialog, WM_GETICON, ICON_BIG, 0));
            GetWindowRect(dialog, &seen.window);
            GetWindowRect(automation::Control(dialog, IDC_ABOUT_PICTURE), &seen.picture);
            // The rectangle goes in as two points, top left and bottom right, and comes out of
            // screen coordinates into the dialog's client area, where the drawing records can be
            // compared with it.
            MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&seen.picture), 2);
            // What one paint draws.
            headless::ClearDrawLog();
            // RDW_UPDATENOW paints before the call returns, so the log, emptied just before, holds
            // the result of this paint. The text field is a window of its own and is repainted
            // separately.
            RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
            HWND text = automation::Control(dialog, IDC_ABOUT_TEXT);
            RedrawWindow(text, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
            // Sorts the records by window. Every call made on the box itself is kept, in order,
            // while for the text field only the text output counts and its background fills are
            // dropped.
            for (const headless::DRAWRECORD& record : headless::GetDrawLog()) {
                if (record.hwnd == dialog) {
                    seen.drawn.push_back(record);
                } else if (record.hwnd == text && record.call == "DrawText") {
                    seen.textDrawn.push_back(record);
                }
            }
            // The further steps come after the reading and painting above, so whatever they do
            // cannot change what Seen holds about the open box, and before the key, because they
            // need the box still open.
            if (more) {
                more(dialog);
            }
            automation::PressKey('X');
            // The box has ended and still stands until its loop returns: faded out, or never layered.
            GetLayeredWindowAttributes(dialog, nullptr, &seen.alphaAtClose, nullptr);
        });
        EXPECT_EQ(box.DoModal(), IDOK) << "any key closes the box";
        EXPECT_EQ(AfxGetResourceHandle(), resources);
        // Checked after the modal loop has ended, when the script has had its chance to run.
        EXPECT_TRUE(ran);
        return seen;
    }

    int m_starts = 0;
};

// Builds a version record as the system would fill it in. The product type and suite default to 0,
// which suits the cases where the system knows only the basic record and has neither field.
OSVERSIONINFOEXA Record(DWORD platform, DWORD major, DWORD minor, DWORD build, const char* servicePack,
                        BYTE productType = 0, WORD suite = 0)
{
    OSVERSIONINFOEXA record{};
    record.dwPlatformId = platform;
    record.dwMajorVersion = major;
    record.dwMinorVersion = minor;
    record.dwBuildNumber = build;
    // Copies one character less than the field holds. The record starts zeroed, so the last byte
    // stays null even when the service pack text is too long.
    std::strncpy(record.szCSDVersion, servicePack, sizeof record.szCSDVersion - 1);
    record.wProductType = productType;
    record.wSuiteMask = suite;
    return record;
}

// Writes a text value under HKEY_LOCAL_MACHINE, creating the key if needed. With a null name it
// creates the key alone, which is all the hotfix case needs. A failed ASSERT leaves only this
// helper, and the calling test goes on.
void SetMachineValue(const char* path, const char* name, const char* value)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    if (name != nullptr) {
        // The size counts the terminating null, as REG_SZ data requires.
        RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                       static_cast<DWORD>(std::strlen(value) + 1));
    }
    RegCloseKey(key);
}

struct VersionCase
{
    const char* name;
    // The build number may carry more in its high word: 0x0A280A28 has the low word 0x0A28, which
    // is 2600, and the expected text shows just that.
    OSVERSIONINFOEXA record;
    bool extended;  // false: the system knows only the basic record
    // Written to the registry as ProductType. The basic record cannot tell a server from a
    // workstation, so for NT 4 this value decides; when it is null no value is written and the
    // expected text stops after "Microsoft Windows NT ".
    const char* productType = nullptr;
    // Creates the hotfix key, which turns "Service Pack 6" into "Service Pack 6a". The case
    // without the key keeps the service pack text exactly as the record spells it, lower case
    // included.
    bool hotfix = false;
    const char* text = "";
};

// GoogleTest finds this function by its name and argument type and prints the case by its name in
// failure messages instead of dumping the bytes of the structure.
void PrintTo(const VersionCase& c, std::ostream* out)
{
    *out << c.name;
}

constexpr DWORD NT = VER_PLATFORM_WIN32_NT;
constexpr DWORD W9x = VER_PLATFORM_WIN32_WINDOWS;
constexpr BYTE kWorkstation = VER_NT_WORKSTATION;
constexpr BYTE kServer = VER_NT_SERVER;

// Several rows fix which suite bit decides when two are set: Datacenter with Enterprise gives
// Datacenter, and Blade with SingleUserTS gives Standard, while Blade alone gives Web. An empty
// service pack leaves two blanks before "(Build 3790)", because the blanks on both sides of it
// stay. The Windows 95, 98 and Millennium rows expect no build number at all.
const VersionCase kVersions[] = {
    {"XP Professional SP2", Record(NT, 5, 1, 0x0A280A28, "Service Pack 2", kWorkstation), true, nullptr, false,
     "Microsoft Windows XP Professional Service Pack 2 (Build 2600)"},
    {"XP Home", Record(NT, 5, 1, 2600, "Service Pack 1", kWorkstation, VER_SUITE_PERSONAL), true, nullptr, false,
     "Microsoft Windows XP Home Edition Service Pack 1 (Build 2600)"},
    {"2003 Datacenter", Record(NT, 5, 2, 3790, "", kServer, VER_SUITE_DATACENTER | VER_SUITE_ENTERPRISE), true,
     nullptr, false, "Microsoft Windows Server; 2003 family, Datacenter Edition  (Build 3790)"},
    {"2003 Enterprise", Record(NT, 5, 2, 3790, "Service Pack 1", kServer, VER_SUITE_ENTERPRISE), true, nullptr, false,
     "Microsoft Windows Server; 2003 family, Enterprise Edition Service Pack 1 (Build 3790)"},
    {"2003 Web", Record(NT, 5, 2, 3790, "", kServer, VER_SUITE_BLADE), true, nullptr, false,
     "Microsoft Windows Server; 2003 family, Web Edition  (Build 3790)"},
    {"2003 Standard", Record(NT, 5, 2, 3790, "", kServer, VER_SUITE_BLADE | VER_SUITE_SINGLEUSERTS), true, nullptr,
     false, "Microsoft Windows Server; 2003 family, Standard Edition  (Build 3790)"},
    {"2000 Advanced Server", Record(NT, 5, 0, 2195, "Service Pack 4", kServer, VER_SUITE_ENTERPRISE), true, nullptr,
     false, "Microsoft Windows 2000 Advanced Server Service Pack 4 (Build 2195)"},
    {"2000 Server", Record(NT, 5, 0, 2195, "Service Pack 4", kServer), true, nullptr, false,
     "Microsoft Windows 2000 Server Service Pack 4 (Build 2195)"},
    {"NT4 Enterprise SP6a", Record(NT, 4, 0, 1381, "Service Pack 6", kServer, VER_SUITE_ENTERPRISE), true, nullptr,
     true, "Microsoft Windows NT Server 4.0, Enterprise Edition Service Pack 6a (Build 1381)"},
    {"NT4 Server SP6 without the hotfix", Record(NT, 4, 0, 1381, "service pack 6", kServer), true, nullptr, false,
     "Microsoft Windows NT Server 4.0 service pack 6 (Build 1381)"},
    {"NT4 Workstation", Record(NT, 4, 0, 1381, "Service Pack 5", kWorkstation), true, nullptr, false,
     "Microsoft Windows NT Workstation 4.0 Service Pack 5 (Build 1381)"},
    {"NT4 basic record, LanmanNT", Record(NT, 4, 0, 1381, "Service Pack 3"), false, "LanmanNT", false,
     "Microsoft Windows NT Server 4.0 Service Pack 3 (Build 1381)"},
    {"NT4 basic record, WinNT", Record(NT, 4, 0, 1381, "Service Pack 3"), false, "WINNT", false,
     "Microsoft Windows NT Workstation 4.0 Service Pack 3 (Build 1381)"},
    {"NT4 basic record, ServerNT", Record(NT, 4, 0, 1381, "Service Pack 3"), false, "SERVERNT", false,
     "Microsoft Windows NT Advanced Server 4.0 Service Pack 3 (Build 1381)"},
    {"NT basic record without a product type", Record(NT, 3, 51, 1057, "Service Pack 5"), false, nullptr, false,
     "Microsoft Windows NT "},
    {"95 OSR2", Record(W9x, 4, 0, 0x040003B6, " C"), false, nullptr, false, "Microsoft Windows 95 OSR2 "},
    {"95", Record(W9x, 4, 0, 950, ""), false, nullptr, false, "Microsoft Windows 95 "},
    {"98 SE", Record(W9x, 4, 10, 2222, " A"), false, nullptr, false, "Microsoft Windows 98 SE "},
    {"Millennium", Record(W9x, 4, 90, 3000, " "), false, nullptr, false, "Microsoft Windows Millennium Edition"},
    {"Win32s", Record(VER_PLATFORM_WIN32s, 1, 30, 0, ""), true, nullptr, false, "Microsoft Win32"},
};

// Adds only the parameter interface, because AboutDlgTest already is a test fixture. TestWithParam
// would bring in a second Test base class.
class VersionTest : public AboutDlgTest, public ::testing::WithParamInterface<VersionCase>
{
};

TEST_P(VersionTest, TheSystemInformationNamesTheEdition)
{
    const VersionCase& c = GetParam();
    // The second member says whether the system gives a version record at all, and the third
    // whether it also knows the extended one.
    const headless::VERSIONANSWER answer{c.record, true, c.extended};
    headless::SetVersionAnswer(&answer);
    // The registry is filled before the first version query, since the text depends on it.
    if (c.productType != nullptr) {
        SetMachineValue("SYSTEM\\CurrentControlSet\\Control\\ProductOptions", "ProductType", c.productType);
    }
    if (c.hotfix) {
        SetMachineValue("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Hotfix\\Q246009", nullptr, nullptr);
    }
    EXPECT_EQ(CAboutDlg::GetWindowsVersionText(), c.text);

    unsigned short major = 7;
    unsigned short minor = 5;
    ULONG language = 0x0409;
    CAboutDlg box("Vorlix Admin", major, minor, language, nullptr, nullptr, "");
    const Seen seen = Open(box);
    // The box is built with an empty last argument, so the edition is the first line of its system
    // information. Only that line is compared here; the composing test covers the rest.
    EXPECT_EQ(seen.systemInfo.substr(0, seen.systemInfo.find("\r\n")), c.text);
}

INSTANTIATE_TEST_SUITE_P(Records, VersionTest, ::testing::ValuesIn(kVersions), NameOfCase());

TEST_F(AboutDlgTest, NoVersionRecordAtAllGivesNoEdition)
{
    // The record is filled in as Windows XP although the system refuses to give it. If the code
    // read the record in spite of the failure, the text would name an edition and not be empty.
    const headless::VERSIONANSWER answer{Record(NT, 5, 1, 2600, "x", kWorkstation), false, false};
    headless::SetVersionAnswer(&answer);
    EXPECT_EQ(CAboutDlg::GetWindowsVersionText(), "");
}

// Builds the network lines expected in the box. The limits and the description come from a
// start-up made here, so the test fixes the labels and their order but not the figures of the
// system layer.
std::string WinsockLines()
{
    WSADATA data{};
    // This has to be an EXPECT, because a fatal ASSERT cannot be used in a function that returns a
    // value.
    EXPECT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
    // Undoes the start-up at once so that the count of open start-ups is unchanged. The data stays
    // usable, as it was filled into a local structure.
    WSACleanup();
    return "\r\nWinsock Version\t1.1\r\n     Max Sockets:\t" + std::to_string(data.iMaxSockets) +
           "\r\n     Max Datagram:\t" + std::to_string(data.iMaxUdpDg) + " bytes\r\n     Description:\t" +
           data.szDescription + "\r\n     Status:\tRunning\r\n";
}

// One system state and the end of the resource version line it should give. A socketFailure of 0
// means that the network starts.
struct StateCase
{
    const char* name;
    ULONG language;
    int socketFailure;
    const char* languageLine;
};

// The whole system information for a few system states, on Windows XP with memory above 2 GB.
TEST_F(AboutDlgTest, ComposesTheSystemInformationOfTheSystemState)
{
    const headless::VERSIONANSWER answer{Record(NT, 5, 1, 2600, "Service Pack 2", kWorkstation), true, true};
    headless::SetVersionAnswer(&answer);
    MEMORYSTATUS memory{};
    // All three sizes are beyond a signed 32-bit number: 3221225472 would print as -1073741824.
    // The page file size does not fit 32 bits at all and would be cut from 6442450944 to
    // 2147483648.
    memory.dwAvailPhys = 3221225472u;
    memory.dwTotalPageFile = 6442450944u;
    memory.dwAvailVirtual = 2684354560u;
    headless::SetMemoryStatusAnswer(&memory);
    char rpc[512] = "";
    // The expected RPC text comes from the same function of the system layer, so the test checks
    // where it stands and not what it says.
    RpcApiGetVersionText(rpc, sizeof rpc);
    // The part that is the same for every state. The text passed as the last constructor argument
    // comes first, and it brings its own line break.
    const std::string head = "Site: Main\r\nMicrosoft Windows XP Professional Service Pack 2 (Build 2600)"
                             "\r\nLargest Free Memory Block\t3221225472 bytes"
                             "\r\nSwap Space Size\t6442450944 bytes"
                             "\r\nUser Heap\t2684354560 bytes"
                             "\r\n" +
                             std::string(rpc);

    // The minor version 5 is written with two digits, as in 7.05. A language without a name falls
    // back to English (United States) rather than leaving the name out.
    const StateCase states[] = {
        {"German resources", 0x0407, 0, "German (Germany), 7.05"},
        {"a language the system cannot name", 0x7F7F, 0, "English (United States), 7.05"},
        {"the network does not start", 0x0409, 10091, "English (United States), 7.05"},
    };
    // A start-up of the test's own, so that a clean-up without a start-up would show in the count.
    WSADATA held{};
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &held), 0);
    for (const StateCase& s : states) {
        SCOPED_TRACE(s.name);
        // Set after the test's own start-up above, which has to succeed, and before the box is
        // opened, which has to meet the failure.
        headless::SetSocketStartupFailure(s.socketFailure);
        // When the network does not start, the whole Winsock block is expected to be missing, not
        // shown with another status. WinsockLines is not called then, as its own start-up would
        // fail too.
        const std::string network = s.socketFailure == 0 ? WinsockLines() : "";
        unsigned short major = 7;
        unsigned short minor = 5;
        ULONG language = s.language;
        CAboutDlg box("Vorlix Admin", major, minor, language, nullptr, nullptr, "Site: Main\r\n");
        // Counted after WinsockLines has cleaned up, so it covers the start-up held above. A box
        // that cleaned up after a failed start would leave the count one lower, and one that
        // forgot to clean up would leave it one higher.
        const int starts = headless::OutstandingSocketStarts();
        const Seen seen = Open(box);
        EXPECT_EQ(seen.systemInfo,
                  head + network + "\r\nResource DLL Version - " + s.languageLine + kCredits);
        EXPECT_EQ(headless::OutstandingSocketStarts(), starts);
    }
    // Put back before the held start-up is released, so the clean-up runs in the normal state.
    headless::SetSocketStartupFailure(0);
    WSACleanup();
}

TEST_F(AboutDlgTest, TheInformationLayoutShowsProductVersionAndExtraText)
{
    unsigned short major = 7;
    unsigned short minor = 5;
    ULONG language = 0x0409;
    HICON icon = LoadIconA(GetLibraryModuleHandle(), MAKEINTRESOURCEA(IDI_ACCOUNT));
    ASSERT_NE(icon, nullptr);
    // The null bitmap selects the information layout; the bitmap test passes one and gets the
    // other layout.
    CAboutDlg box("Vorlix Admin", major, minor, language, nullptr, icon, "");
    // Set after construction and before the box opens, since the text field is read as soon as the
    // box is up.
    box.m_strExtraText = "Licensed to Example Ltd.";
    const Seen seen = Open(box);
    EXPECT_EQ(seen.title, "About Vorlix Admin");
    EXPECT_EQ(seen.text, "Vorlix Admin\r\n7.5.00 Build 012\r\nLicensed to Example Ltd.");
    EXPECT_FALSE(seen.hasMenu);
    EXPECT_FALSE(seen.style & WS_CAPTION);
    EXPECT_EQ(seen.childrenShown, (std::vector<bool>{false, true, true})) << "the icon stands for the picture";
    EXPECT_EQ(seen.smallIcon, icon);
    EXPECT_EQ(seen.bigIcon, icon);
    // Windows XP, as the layer reports it, fades the box: it opens opaque.
    EXPECT_TRUE(seen.exStyle & WS_EX_LAYERED);
    EXPECT_EQ(seen.alpha, 255);
    EXPECT_EQ(seen.alphaAtClose, 0);
    // 15 pixels shorter than its template, and the menu bar's room left to the client area.
    EXPECT_EQ(seen.client.bottom, seen.templateClient.bottom - 15 + GetSystemMetrics(SM_CYMENU));
    EXPECT_EQ(seen.client.right, seen.templateClient.right);
    // Exactly two calls, and their order counts: the white background is filled over the whole
    // client area first and would cover an icon drawn before it.
    ASSERT_EQ(seen.drawn.size(), 2u);
    EXPECT_EQ(seen.drawn[0].call, "FillRect");
    EXPECT_EQ(seen.drawn[0].backColor, 0xFFFFFFu);
    EXPECT_EQ(seen.drawn[0].rect.right, seen.client.right);
    EXPECT_EQ(seen.drawn[0].rect.bottom, seen.client.bottom);
    EXPECT_EQ(seen.drawn[1].call, "DrawIcon");
    // The picture control is hidden, but its rectangle still says where the icon goes.
    EXPECT_EQ(seen.drawn[1].rect.left, seen.picture.left);
    EXPECT_EQ(seen.drawn[1].rect.top, seen.picture.top);
    // The read-only text field is coloured as a static control: light grey on the blue.
    ASSERT_FALSE(seen.textDrawn.empty());
    // Looks at the last text drawn, since one repaint may log more than one.
    EXPECT_EQ(seen.textDrawn.back().text, seen.text);
    // A COLORREF holds blue, green and red from the high byte down, so 0xA56900 below is blue A5,
    // green 69 and red 00.
    EXPECT_EQ(seen.textDrawn.back().textColor, 0xDEE3DEu);
    EXPECT_EQ(seen.textDrawn.back().backColor, 0xA56900u);
}

TEST_F(AboutDlgTest, ABitmapMakesACaptionedWindowOfItsSizeThatShowsOnlyTheBitmap)
{
    // Reports a system that has no fade, so this test also covers a box that never becomes
    // layered.
    const headless::VERSIONANSWER answer{Record(NT, 5, 2, 3790, "", kServer), true, true};
    headless::SetVersionAnswer(&answer);
    unsigned short major = 7;
    unsigned short minor = 5;
    ULONG language = 0x0409;
    HBITMAP bitmap = LoadBitmapA(GetLibraryModuleHandle(), MAKEINTRESOURCEA(IDB_ABOUT));
    ASSERT_NE(bitmap, nullptr);
    BITMAP size{};
    // The expected sizes come from the bitmap itself, so another picture in the resources does not
    // break the test.
    GetObjectA(bitmap, sizeof size, &size);
    CAboutDlg box("Vorlix Admin", major, minor, language, bitmap, nullptr, "");
    const Seen seen = Open(box);
    EXPECT_TRUE(seen.hasMenu) << "the Help menu stays";
    EXPECT_EQ(seen.style & (WS_CAPTION | WS_SYSMENU), static_cast<LONG>(WS_CAPTION | WS_SYSMENU));
    // The bitmap, the frame with its caption, and 15 pixels.
    const int frame = (seen.window.right - seen.window.left) - seen.client.right;
    // The frame worked out above is the width that the window has beyond its client area, both
    // side borders together. It serves below for the top and bottom borders as well.
    EXPECT_EQ(seen.client.right, size.bmWidth);
    // With a bitmap 300 high, a frame of 6 and a caption of 19 this would be 300 + 6 + 19 + 15 =
    // 340. The menu bar is not added, although the window has one.
    EXPECT_EQ(seen.window.bottom - seen.window.top, size.bmHeight + frame + GetSystemMetrics(SM_CYCAPTION) + 15);
    EXPECT_EQ(seen.childrenShown, (std::vector<bool>{false, false, false}));
    // No information is composed for a box that shows only its bitmap.
    EXPECT_EQ(seen.systemInfo, "");
    EXPECT_FALSE(seen.exStyle & WS_EX_LAYERED) << "Windows Server 2003 does not fade";
    ASSERT_EQ(seen.drawn.size(), 2u);
    EXPECT_EQ(seen.drawn[0].call, "FillRect");
    EXPECT_EQ(seen.drawn[1].call, "BitBlt");
    EXPECT_EQ(seen.drawn[1].rect.left, 0);
    EXPECT_EQ(seen.drawn[1].rect.top, 0);
    EXPECT_EQ(seen.drawn[1].rect.right, size.bmWidth);
    EXPECT_EQ(seen.drawn[1].rect.bottom, size.bmHeight);
    // The bitmap is still the test's to delete after the box has closed.
    DeleteObject(bitmap);
}

TEST_F(AboutDlgTest, MoreOpensTheInformationLayoutWithTheExtraTextCopied)
{
    unsigned short major = 7;
    unsigned short minor = 5;
    ULONG language = 0x0409;
    HBITMAP bitmap = LoadBitmapA(GetLibraryModuleHandle(), MAKEINTRESOURCEA(IDB_ABOUT));
    CAboutDlg box("Vorlix Admin", major, minor, language, bitmap, nullptr, "Site: Main\r\n");
    box.m_strExtraText = "Licensed to Example Ltd.";
    Seen more;
    Open(box, [&](HWND dialog) {
        // Registered before the command is sent: the second box is modal, so SendMessage returns
        // only after this script has closed it, and by then the results are in place.
        automation::OnDialog(IDD_ABOUT, [&](HWND second) {
            more.text = TextOf(automation::Control(second, IDC_ABOUT_TEXT));
            more.hasMenu = GetMenu(second) != nullptr;
            more.smallIcon = reinterpret_cast<HICON>(SendMessageA(second, WM_GETICON, ICON_SMALL, 0));
            // Closes the second box by its button; the first one is closed by the key that Open
            // presses afterwards.
            automation::Click(automation::Control(second, IDOK));
        });
        // What the menu item "More" sends.
        SendMessageA(dialog, WM_COMMAND, ID_HELP_MORE, 0);
        // An unused script would mean that the second box never opened.
        EXPECT_EQ(automation::PendingScripts(), 0u);
        EXPECT_TRUE(IsWindow(dialog)) << "the first box stays open";
    });
    EXPECT_EQ(more.text, "Vorlix Admin\r\n7.5.00 Build 012\r\nLicensed to Example Ltd.");
    EXPECT_FALSE(more.hasMenu);
    // The first box was given no icon, and the second shows none either.
    EXPECT_EQ(more.smallIcon, nullptr);
    DeleteObject(bitmap);
}

TEST(AboutDlgDates, AreWrittenOutInEnglish)
{
    EXPECT_EQ(CAboutDlg::RewriteCompilerDate("Sep 16 2010"), "Sep 16, 2010");
    // The compiler pads a day below 10 with a second blank, and the rewritten date has just one.
    EXPECT_EQ(CAboutDlg::RewriteCompilerDate("Mar  6 2026"), "Mar 6, 2026");
    EXPECT_EQ(CAboutDlg::RewriteCompilerDate("garbage"), "");
    // A day or year beyond its range is refused, not read as a wrapped number.
    EXPECT_EQ(CAboutDlg::RewriteCompilerDate("Sep 99999999999 2010"), "");
    EXPECT_EQ(CAboutDlg::RewriteCompilerDate("Sep 16 99999999999"), "");
    // Anything after the year makes the date invalid, even when the part before it is complete.
    EXPECT_EQ(CAboutDlg::RewriteCompilerDate("Sep 16 2010 x"), "");
    EXPECT_EQ(CAboutDlg::GetBuildDate(), CAboutDlg::RewriteCompilerDate(__DATE__));
    EXPECT_EQ(CAboutDlg::MonthName(9), "September");
    // A month outside 1 to 12 gives January on either side of the range, not an empty name.
    EXPECT_EQ(CAboutDlg::MonthName(13), "January");
    EXPECT_EQ(CAboutDlg::MonthName(0), "January");

    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    const CString date = CAboutDlg::GetCurrentDate();
    // Position 0 means that the date begins with the month's name. The month in tm counts from 0
    // while MonthName counts from 1, hence the 1 added.
    EXPECT_EQ(date.Find(static_cast<const char*>(CAboutDlg::MonthName(utc.tm_mon + 1))), 0);
    EXPECT_NE(date.Find((", " + std::to_string(utc.tm_year + 1900)).c_str()), -1);
}

} // namespace aboutdlg_test
