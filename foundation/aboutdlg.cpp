/*
 * Shows the about box in one of two layouts: a caller's bitmap filling the window, or a text box
 * with product, version and system information. DoModal switches to the localized resources for
 * the dialog template, and OnInitDialog builds the texts, sizes the window and puts the caller's
 * resources back. Painting and control colours then follow from whether a bitmap was given. The
 * bitmap layout keeps its menu, whose help command opens a second box in the text layout. A key
 * press, OK and the close message all end in OnClose, which fades the window on systems that
 * support it and releases the library loaded for the fade.
 */
#include "foundation/aboutdlg.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <string>

#include "foundation/nresource.h"
#include "foundation/vorlixmodule.h"
#include "objectmodel/core/kvfcursor.h"
#include "objectmodel/core/kvfnumber.h"
#include "platform/kivapi/rpcapi.h"
#include "platform/mfc/afxapp.h"
#include "platform/mfc/afxmodule.h"
#include "platform/ncmn/osversion.h"
#include "platform/win32/winreg.h"
#include "platform/win32/winsys.h"
#include "resources/resource.h"

namespace
{

// A COLORREF holds blue, green and red from the high byte down, so 0xA56900 is blue A5, green 69
// and red 0.
constexpr COLORREF kBackground = 0xA56900;
constexpr COLORREF kStaticText = 0xDEE3DE;
constexpr COLORREF kWhite = 0xFFFFFF;
// In pixels: taken off the window's height in the text layout and added to it in the bitmap
// layout.
constexpr int kShorterBy = 15;
constexpr UINT kRedrawNow = 0x105;  // invalidate, erase, update now

// The kinds of WM_CTLCOLOR, as the class library numbers them.
enum : UINT
{
    kColorMsgBox,
    kColorEdit,
    kColorListBox,
    kColorButton,
    kColorDialog,
    kColorScrollBar,
    kColorStatic,
};

using SetLayeredProc = BOOL (*)(HWND, COLORREF, BYTE, DWORD);

// Asked both when the box opens and when it closes, so that only a window made layered at the
// start is faded at the end.
bool IsFadingSystem()
{
    return OSInfo::OSisWin2000() || OSInfo::OSisWinXP();
}

// A fixed-size text of a system record, which need not be ended.
CString FixedText(const char* text, size_t size)
{
    // The copy through std::string supplies the closing zero the record may lack, so CString does
    // not read beyond size bytes.
    return CString(std::string(text, strnlen(text, size)).c_str());
}

// Tells only whether the key can be opened for reading; one that exists but refuses access counts
// as absent.
bool HasMachineKey(const char* path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(key);
    return true;
}

// The product type of the local machine's product options; false when it cannot be read.
bool ReadProductType(CString& type)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\ProductOptions", 0, KEY_QUERY_VALUE,
                      &key) != ERROR_SUCCESS) {
        return false;
    }
    char buffer[80] = "";
    // Goes in as the buffer's capacity and comes back as the number of bytes stored. A registry
    // text need not end in a zero, which is why the result goes through FixedText with that size.
    DWORD size = sizeof buffer;
    const LONG result =
        RegQueryValueExA(key, "ProductType", nullptr, nullptr, reinterpret_cast<LPBYTE>(buffer), &size);
    // Closed before the result is looked at, so the failing path releases the key too.
    RegCloseKey(key);
    if (result != ERROR_SUCCESS) {
        return false;
    }
    type = FixedText(buffer, std::min<size_t>(size, sizeof buffer));
    return true;
}

// The name of a Windows 95, 98 or Millennium Edition version; the service-pack text's second
// character tells the second editions apart.
CString Windows9xText(DWORD major, DWORD minor, const CString& servicePack)
{
    // The length is checked first because the text may be empty or a single character. A text of "
    // C " gives 'C', which on version 4.0 adds "OSR2 ".
    const char second = servicePack.GetLength() > 1 ? servicePack[1] : '\0';
    CString text;
    if (major == 4 && minor == 0) {
        text = "Microsoft Windows 95 ";
        if (second == 'C' || second == 'B') {
            text += "OSR2 ";
        }
    }
    if (major == 4 && minor == 10) {
        text = "Microsoft Windows 98 ";
        if (second == 'A') {
            text += "SE ";
        }
    }
    if (major == 4 && minor == 90) {
        text = "Microsoft Windows Millennium Edition";
    }
    return text;
}

// Each name ends in a blank so that the edition can follow directly. A version that matches none
// of the tests, such as 6.0, gives an empty name, and the caller still adds the edition and build.
CString WindowsNtName(DWORD major, DWORD minor)
{
    CString text;
    if (major == 5 && minor == 2) {
        text = "Microsoft Windows Server; 2003 family, ";
    }
    if (major == 5 && minor == 1) {
        text = "Microsoft Windows XP ";
    }
    if (major == 5 && minor == 0) {
        text = "Microsoft Windows 2000 ";
    }
    if (major <= 4) {
        text = "Microsoft Windows NT ";
    }
    return text;
}

// The product of an NT version that only the registry's product type tells (no extended
// version record), with the version numbers; false when the product type cannot be read.
bool AppendRegistryProduct(CString& text, DWORD major, DWORD minor)
{
    CString type;
    if (!ReadProductType(type)) {
        return false;
    }
    // Registry values are compared without regard to case. A type matching none of the three adds
    // no product name, but the version numbers still follow.
    if (type.CompareNoCase("WINNT") == 0) {
        text += "Workstation ";
    }
    if (type.CompareNoCase("LANMANNT") == 0) {
        text += "Server ";
    }
    if (type.CompareNoCase("SERVERNT") == 0) {
        text += "Advanced Server ";
    }
    CString line;
    line.Format("%u.%u ", major, minor);
    text += line;
    return true;
}

// The edition of an NT version from its extended version record.
CString WindowsNtEdition(const OSVERSIONINFOEXA& version)
{
    const DWORD major = version.dwMajorVersion;
    const DWORD minor = version.dwMinorVersion;
    const WORD suite = version.wSuiteMask;
    if (version.wProductType == VER_NT_WORKSTATION) {
        // Version 4 is tested before the suite mask, so the mask has no say in the name of an NT
        // 4.0 workstation.
        return major == 4 ? "Workstation 4.0 " : (suite & VER_SUITE_PERSONAL) ? "Home Edition " : "Professional ";
    }
    if (version.wProductType != VER_NT_SERVER) {
        return CString();
    }
    if (major == 5 && minor == 2) {
        // The order decides when several bits are set: a mask with both the datacenter and
        // enterprise bits reads as Datacenter.
        return (suite & VER_SUITE_DATACENTER)   ? "Datacenter Edition "
               : (suite & VER_SUITE_ENTERPRISE) ? "Enterprise Edition "
               : suite == VER_SUITE_BLADE       ? "Web Edition "
                                                : "Standard Edition ";
    }
    if (major == 5 && minor == 0) {
        return (suite & VER_SUITE_DATACENTER)   ? "Datacenter Server "
               : (suite & VER_SUITE_ENTERPRISE) ? "Advanced Server "
                                                : "Server ";
    }
    return (suite & VER_SUITE_ENTERPRISE) ? "Server 4.0, Enterprise Edition " : "Server 4.0 ";
}

// The service pack and build of an NT version; NT 4.0's Service Pack 6 with its later fix is 6a.
CString WindowsNtBuild(DWORD major, const CString& servicePack, int build)
{
    CString line;
    // The registry is looked at only after the version and service pack match. Version 4 with
    // "Service Pack 6", the key present and build 1381 gives "Service Pack 6a (Build 1381)";
    // without the key the text keeps its plain "Service Pack 6".
    if (major == 4 && servicePack.CompareNoCase("Service Pack 6") == 0 &&
        HasMachineKey("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Hotfix\\Q246009")) {
        line.Format("Service Pack 6a (Build %d)", build);
    } else {
        line.Format("%s (Build %d)", static_cast<const char*>(servicePack), build);
    }
    return line;
}

} // namespace

// Messages not listed go on to CWDialog. OnOK and PreTranslateMessage are virtual functions and so
// need no entry here.
BEGIN_MESSAGE_MAP(CAboutDlg, CWDialog)
    ON_WM_PAINT()
    ON_COMMAND(ID_HELP_MORE, OnHelpMoreMenu)
    ON_WM_CTLCOLOR()
    ON_WM_LBUTTONUP()
    ON_WM_CLOSE()
END_MESSAGE_MAP()

CAboutDlg::CAboutDlg(CGNString productName, unsigned short& resourceMajor, unsigned short& resourceMinor,
                     ULONG& resourceLanguage, HBITMAP bitmap, HICON icon, CGNString information)
    : CWDialog(IDD_ABOUT, nullptr),
      m_hIcon(icon),
      m_strProductName(productName),
      m_strInformation(information),
      m_nResourceMajor(resourceMajor),
      m_nResourceMinor(resourceMinor),
      m_nResourceLanguage(resourceLanguage),
      m_hBitmap(bitmap)
{
}

// Frees the library only if the box ended without OnClose, which clears the handle after freeing
// it; the two must not both release it.
CAboutDlg::~CAboutDlg()
{
    if (m_hLayeredModule != nullptr) {
        FreeLibrary(m_hLayeredModule);
    }
}

// The dialog template is looked up through the current resource handle, so the localized one has
// to be in place before the base call. The saved handle is also used later to load the strings.
INT_PTR CAboutDlg::DoModal()
{
    m_hSavedResource = AfxGetResourceHandle();
    AfxSetResourceHandle(GetLocalizedResourceHandle());
    const INT_PTR result = CWDialog::DoModal();
    // OnInitDialog has put it back, unless the box could not open.
    AfxSetResourceHandle(m_hSavedResource);
    return result;
}

void CAboutDlg::DoDataExchange(CDataExchange* dx)
{
    CWDialog::DoDataExchange(dx);
    // The transfer to the control happens at UpdateData(FALSE) in OnInitDialog, so the display
    // text must be complete by then.
    DDX_Text(dx, IDC_ABOUT_TEXT, m_strDisplayText);
}

BOOL CAboutDlg::OnInitDialog()
{
    // Runs before m_strExtraText is read for the display text below, so a value set in it still
    // shows.
    OnInitAboutDialog();
    if (m_hLayeredModule == nullptr) {
        m_hLayeredModule = LoadLibraryA("USER32.dll");
    }
    if (m_hLayeredModule != nullptr && IsFadingSystem()) {
        // The layered style has to be set before an alpha value can apply, and a layered window
        // stays invisible until it is given one. 255 is fully opaque.
        ModifyStyleEx(0, WS_EX_LAYERED);
        SetTransparent(m_hWnd, 0, 255, LWA_ALPHA);
    }

    // The brush and the font are members because the window goes on using them after this function
    // returns: OnCtlColor hands out the brush, and the text control keeps the font's handle
    // without owning it.
    m_brush.CreateSolidBrush(kBackground);
    m_font.CreateFont(-11, 5, 0, 0, 700, FALSE, FALSE, FALSE, 1, 0, 0, 4, 0, "Arial");
    if (CWnd* text = GetDlgItem(IDC_ABOUT_TEXT)) {
        text->SetFont(&m_font);
    }

    NResource resources(m_hSavedResource, 0);
    SetWindowText(resources.LoadStringA(IDS_ABOUT_TITLE) + m_strProductName.CStr());

    COSBuildVersion version(GetModuleFilePath(AfxGetInstanceHandle()));
    version.Init();
    CString versionText(version.GetVersionString().CStr());
    // Trailing blanks or line ends in the version would otherwise come before the line break added
    // next. The result is up to three parts: product name, version and extra text.
    versionText.TrimRight();
    m_strDisplayText = CString(m_strProductName.CStr()) + "\r\n" + versionText + "\r\n" + m_strExtraText;

    if (m_hIcon != nullptr) {
        SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));
        SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    }

    // Without a bitmap the window loses its menu and a little height, and the system information
    // is gathered. With one, the window is fitted to the picture and that information is not
    // composed.
    if (m_hBitmap == nullptr) {
        CRect window;
        GetWindowRect(&window);
        window.bottom -= kShorterBy;
        MoveWindow(&window);
        ::SetMenu(m_hWnd, nullptr);
        m_strSystemInfo = ComposeSystemInformation();
    } else {
        ModifyStyle(0, WS_CAPTION | WS_SYSMENU);
        RedrawWindow(nullptr, nullptr, kRedrawNow);
        BITMAP bitmap{};
        ::GetObjectA(m_hBitmap, sizeof bitmap, &bitmap);
        CRect window;
        CRect client;
        GetWindowRect(&window);
        GetClientRect(&client);
        // The window's size less its client area is the frame, which is added to the bitmap's
        // size. A bitmap 400 wide in a window of 310 with a client width of 300 gives 410; for the
        // height, 300 with a frame of 30 gives 300 + 30 + 15 = 345.
        const int width = bitmap.bmWidth + window.Width() - client.Width();
        const int height = bitmap.bmHeight + window.Height() - client.Height() + kShorterBy;
        SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
        // The controls are hidden, not destroyed, so GetDlgItem and the text transfer below still
        // find them.
        for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
            ::ShowWindow(child, SW_HIDE);
        }
    }
    // The caller's icon replaces the template's picture. The hidden control keeps its rectangle,
    // which OnPaint uses to place the icon.
    if (m_hIcon != nullptr) {
        if (CWnd* picture = GetDlgItem(IDC_ABOUT_PICTURE)) {
            picture->ShowWindow(SW_HIDE);
        }
    }

    UpdateData(FALSE);
    // Put back here, not only after the box closes, so that code running while the box is open
    // finds the caller's resources.
    if (m_hSavedResource != nullptr) {
        AfxSetResourceHandle(m_hSavedResource);
    }
    return TRUE;
}

// Starts with the caller's information and the Windows version, then adds lines for memory, RPC,
// Winsock and resources. Most lines begin with their own line break, and a tab separates label
// from value.
CString CAboutDlg::ComposeSystemInformation()
{
    NResource resources(m_hSavedResource, 0);
    const CString bytes = resources.LoadStringA(IDS_BYTES);
    CString info(m_strInformation.CStr());
    info += GetWindowsVersionText();

    MEMORYSTATUS memory{};
    memory.dwLength = sizeof memory;
    GlobalMemoryStatus(&memory);
    // Memory figures are unsigned: above 2 GB a signed form would print negative.
    CString line;
    // The loaded strings are temporaries that live until the end of the whole statement, so their
    // pointers stay valid during Format. The casts are needed because a variable argument list
    // does not convert a CString for %s.
    line.Format("\r\n%s\t%llu %s", static_cast<const char*>(resources.LoadStringA(IDS_ABOUT_FREE_MEMORY)),
                static_cast<unsigned long long>(memory.dwAvailPhys), static_cast<const char*>(bytes));
    info += line;
    line.Format("\r\n%s\t%llu %s", static_cast<const char*>(resources.LoadStringA(IDS_ABOUT_SWAP_SIZE)),
                static_cast<unsigned long long>(memory.dwTotalPageFile), static_cast<const char*>(bytes));
    info += line;
    line.Format("\r\n%s\t%llu %s", static_cast<const char*>(resources.LoadStringA(IDS_ABOUT_USER_HEAP)),
                static_cast<unsigned long long>(memory.dwAvailVirtual), static_cast<const char*>(bytes));
    info += line;

    char rpc[512] = "";
    RpcApiGetVersionText(rpc, sizeof rpc);
    info += "\r\n";
    info += FixedText(rpc, sizeof rpc);

    // A failed start-up gives no lines and needs no clean-up.
    WSADATA data{};
    // Asks for Winsock 1.1, the version for which the socket and datagram limits below have a
    // meaning.
    const bool started = WSAStartup(MAKEWORD(1, 1), &data) == 0;
    if (started) {
        CString status = FixedText(data.szSystemStatus, sizeof data.szSystemStatus);
        if (const int bracket = status.Find('('); bracket >= 0) {
            status = status.Left(bracket);
        }
        // The low byte holds the major version and the high byte the minor, so 0x0102 would print
        // as "2.1".
        line.Format("\r\n%s\t%d.%d", static_cast<const char*>(resources.LoadStringA(IDS_ABOUT_WINSOCK_VERSION)),
                    LOBYTE(data.wVersion), HIBYTE(data.wVersion));
        info += line;
        line.Format("\r\n     %s:\t%d\r\n     %s:\t%d %s",
                    static_cast<const char*>(resources.LoadStringA(IDS_ABOUT_MAX_SOCKETS)), data.iMaxSockets,
                    static_cast<const char*>(resources.LoadStringA(IDS_ABOUT_MAX_DATAGRAM)), data.iMaxUdpDg,
                    static_cast<const char*>(bytes));
        info += line;
        line.Format("\r\n     %s:\t%s", static_cast<const char*>(resources.LoadStringA(IDS_ABOUT_DESCRIPTION)),
                    static_cast<const char*>(FixedText(data.szDescription, sizeof data.szDescription)));
        info += line;
        line.Format("\r\n     %s:\t%s\r\n", static_cast<const char*>(resources.LoadStringA(IDS_ABOUT_STATUS)),
                    static_cast<const char*>(resources.LoadStringA(status.CompareNoCase("Running") == 0
                                                                       ? IDS_ABOUT_RUNNING
                                                                       : IDS_ABOUT_OTHER)));
        info += line;
    }

    char language[512] = "";
    // The layer names every language it knows; one it cannot name reads as the system's "??".
    if (GetLocaleInfoA(m_nResourceLanguage, LOCALE_SLANGUAGE, language, sizeof language) == 0 ||
        std::strncmp(language, "??", 2) == 0) {
        std::strcpy(language, "English (United States)");
    }
    info += "\r\n";
    info += resources.LoadStringA(IDS_ABOUT_RESOURCE_VERSION);
    info += " - ";
    // The minor version takes at least two digits: major 7 and minor 5 print as "7.05".
    line.Format("%s, %d.%02d", language, m_nResourceMajor, m_nResourceMinor);
    info += line;
    info += resources.LoadStringA(IDS_ABOUT_CREDITS);
    if (started) {
        WSACleanup();
    }
    return info;
}

// Tries the extended version record first and falls back to the shorter one. For example, an
// extended record for XP 5.1, a workstation without the personal suite, with "Service Pack 2" and
// build 2600, gives "Microsoft Windows XP Professional Service Pack 2 (Build 2600)".
CString CAboutDlg::GetWindowsVersionText()
{
    OSVERSIONINFOEXA version{};
    version.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXA);
    const bool extended = GetVersionExA(reinterpret_cast<LPOSVERSIONINFOA>(&version)) != FALSE;
    if (!extended) {
        // Cleared before the second try, with the smaller size telling the system which record to
        // fill. The fields up to the service pack text are laid out alike in both.
        version = OSVERSIONINFOEXA{};
        version.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
        if (!GetVersionExA(reinterpret_cast<LPOSVERSIONINFOA>(&version))) {
            return CString();
        }
    }
    const CString servicePack = FixedText(version.szCSDVersion, sizeof version.szCSDVersion);
    const DWORD major = version.dwMajorVersion;
    const DWORD minor = version.dwMinorVersion;
    switch (version.dwPlatformId) {
    case VER_PLATFORM_WIN32s:
        return "Microsoft Win32";
    case VER_PLATFORM_WIN32_WINDOWS:
        return Windows9xText(major, minor, servicePack);
    case VER_PLATFORM_WIN32_NT: {
        CString text = WindowsNtName(major, minor);
        // The product type and suite mask exist only in the extended record; after the fallback
        // they are zero, so the registry is asked instead.
        if (!extended) {
            if (!AppendRegistryProduct(text, major, minor)) {
                // When the product type cannot be read, the name is returned alone, without
                // service pack or build.
                return text;
            }
        } else {
            text += WindowsNtEdition(version);
        }
        // Only the low 16 bits are taken as the build number.
        text += WindowsNtBuild(major, servicePack, static_cast<int>(version.dwBuildNumber & 0xFFFF));
        return text;
    }
    default:
        return CString();
    }
}

void CAboutDlg::OnPaint()
{
    // Must be created even if nothing were drawn: it marks the window as painted, and without it
    // the system would keep sending paint messages.
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, kWhite);
    if (m_hBitmap == nullptr) {
        if (m_hIcon != nullptr) {
            CRect picture;
            if (CWnd* pictureWindow = GetDlgItem(IDC_ABOUT_PICTURE)) {
                pictureWindow->GetWindowRect(&picture);
                // GetWindowRect gives screen coordinates, while DrawIcon expects those of the
                // client area.
                ScreenToClient(&picture);
            }
            NResource resources(m_hSavedResource, 1);
            dc.DrawIcon(picture.left, picture.top, m_hIcon);
        }
        return;
    }
    BITMAP bitmap{};
    ::GetObjectA(m_hBitmap, sizeof bitmap, &bitmap);
    CDC memory;
    memory.CreateCompatibleDC(&dc);
    HGDIOBJ old = memory.SelectObject(m_hBitmap);
    dc.BitBlt(0, 0, bitmap.bmWidth, bitmap.bmHeight, &memory, 0, 0, SRCCOPY);
    // The bitmap is taken out of the memory context before that is destroyed, since it belongs to
    // the caller and can be selected into only one context at a time.
    memory.SelectObject(old);
}

// The returned brush fills a control's background, while SetBkColor colours only the area behind
// its letters, so static text uses the same colour for both. The brush stays owned by the dialog.
HBRUSH CAboutDlg::OnCtlColor(CDC* dc, CWnd* window, UINT kind)
{
    switch (kind) {
    case kColorEdit: {
        HBRUSH brush = CWDialog::OnCtlColor(dc, window, kind);
        dc->SetTextColor(0);
        dc->SetBkColor(kWhite);
        return brush;
    }
    case kColorStatic:
        dc->SetTextColor(kStaticText);
        dc->SetBkColor(kBackground);
        return m_brush;
    default:
        return m_brush;
    }
}

void CAboutDlg::OnLButtonUp(UINT flags, CPoint point)
{
    CWDialog::OnLButtonUp(flags, point);
}

void CAboutDlg::OnHelpMoreMenu()
{
    unsigned short major = m_nResourceMajor;
    unsigned short minor = m_nResourceMinor;
    ULONG language = m_nResourceLanguage;
    // The constructor takes the resource numbers by non-const reference, hence the local copies. A
    // null bitmap selects the text layout, which has no menu, so the second box cannot open a
    // third through it.
    CAboutDlg more(m_strProductName, major, minor, language, nullptr, nullptr, m_strInformation);
    // Copied by hand because the constructor has no parameter for it.
    more.m_strExtraText = m_strExtraText;
    more.DoModal();
}

BOOL CAboutDlg::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN) {
        // Closes on whichever key is pressed, and returning TRUE keeps that key from reaching the
        // controls.
        OnClose();
        return TRUE;
    }
    return CWDialog::PreTranslateMessage(msg);
}

void CAboutDlg::OnOK()
{
    // Routes OK through the fade. OnClose then calls the base class's OnOK by name; calling the
    // override there would recurse without end.
    OnClose();
}

void CAboutDlg::OnClose()
{
    if (m_hLayeredModule != nullptr && IsFadingSystem()) {
        // Runs 21 steps from opaque to invisible, with whole-number division: 50 percent gives 50
        // * 255 / 100 = 127. It has to come before the library is freed, because SetTransparent
        // looks up its function there.
        for (int percentage = 100; percentage >= 0; percentage -= 5) {
            SetTransparent(m_hWnd, 0, static_cast<unsigned char>(percentage * 255 / 100), LWA_ALPHA);
        }
    }
    if (m_hLayeredModule != nullptr) {
        FreeLibrary(m_hLayeredModule);
        m_hLayeredModule = nullptr;
    }
    CWDialog::OnOK();
}

// Looks the function up by name on each call, so a system without it gives 0 and no failure to
// start. Returns 1 when no library is loaded, and otherwise the system's own result.
int CAboutDlg::SetTransparent(HWND window, ULONG colourKey, unsigned char alpha, ULONG flags)
{
    if (m_hLayeredModule == nullptr) {
        return 1;
    }
    auto proc = reinterpret_cast<SetLayeredProc>(GetProcAddress(m_hLayeredModule, "SetLayeredWindowAttributes"));
    return proc != nullptr ? proc(window, colourKey, alpha, flags) : 0;
}

CString CAboutDlg::MonthName(int month)
{
    static const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                          "July",    "August",   "September", "October", "November", "December"};
    // Months count from 1, so 12 picks the last entry; a number outside 1 to 12 gives January and
    // does not read beyond the table.
    return CString(month >= 1 && month <= 12 ? kMonths[month - 1] : kMonths[0]);
}

CString CAboutDlg::GetCurrentDate()
{
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    // The date is in UTC and can differ by a day from the local one. tm counts months from 0 and
    // years from 1900, so tm_mon 8, tm_mday 16 and tm_year 110 give "September 16, 2010".
    gmtime_r(&now, &utc);
    CString date;
    date.Format("%s %d, %d", static_cast<const char*>(MonthName(utc.tm_mon + 1)), utc.tm_mday, utc.tm_year + 1900);
    return date;
}

CString CAboutDlg::GetBuildDate()
{
    // The compiler sets this date when it compiles this source file, so rebuilding other files
    // alone leaves it unchanged.
    return RewriteCompilerDate(__DATE__);
}

CString CAboutDlg::RewriteCompilerDate(const char* compilerDate)
{
    // "Sep 16 2010", or "Sep  6 2010" with a blank before a one-digit day: three words apart by
    // blanks, a month of three letters, a day of 1 to 31 and a year of 1 to 9999. Anything else
    // gives an empty text.
    CString date;
    if (compilerDate == nullptr) {
        return date;
    }
    CKivTextCursor cursor(compilerDate);
    std::string words[3];
    for (std::string& word : words) {
        // Skipping a whole run of blanks makes "Sep  6 2010" yield the words "Sep", "6" and
        // "2010", and so the text "Sep 6, 2010".
        while (cursor.Peek() == ' ') {
            static_cast<void>(cursor.SkipBytes(1));
        }
        for (char c = cursor.Peek(); c != '\0' && c != ' '; c = cursor.Peek()) {
            word += c;
            static_cast<void>(cursor.SkipBytes(1));
        }
    }
    // Trailing blanks are allowed, but a fourth word keeps the cursor from its end and makes the
    // result empty.
    while (cursor.Peek() == ' ') {
        static_cast<void>(cursor.SkipBytes(1));
    }
    // The cast matters because isalpha is undefined for negative values, which a plain char can
    // hold. Only letters are checked, not whether they name a month.
    const bool month = words[0].size() == 3 &&
        std::all_of(words[0].begin(), words[0].end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
    int32_t day = 0;
    int32_t year = 0;
    if (month && cursor.AtEnd() && KivReadBoundedInt(words[1].c_str(), 1, 31, &day) &&
        KivReadBoundedInt(words[2].c_str(), 1, 9999, &year)) {
        date.Format("%s %d, %d", words[0].c_str(), static_cast<int>(day), static_cast<int>(year));
    }
    return date;
}
