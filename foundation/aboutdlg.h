// The client tools' about box. Without a bitmap it is a small blue window whose read-only text
// shows the product name, the host program's version and the host's extra text, and it composes
// the system information (Windows edition, memory, the RPC library, Winsock, the resource
// library's language and version). With a bitmap it is a captioned window of the bitmap's size
// that shows only the bitmap. Any key closes it; on Windows 2000 and XP it fades out.
#pragma once

#include "platform/mfc/afxdc.h"
#include "platform/ncmn/gnstring.h"
#include "platform/win32/winmodule.h"

#include "foundation/cwdialog.h"

class CAboutDlg : public CWDialog
{
public:
    // The three numbers are copied.
    CAboutDlg(CGNString productName, unsigned short& resourceMajor, unsigned short& resourceMinor,
              ULONG& resourceLanguage, HBITMAP bitmap, HICON icon, CGNString information);
    ~CAboutDlg() override;
    CAboutDlg(const CAboutDlg&) = delete;
    CAboutDlg& operator=(const CAboutDlg&) = delete;

    // Runs the box with the localized resource library as the class library's resource handle.
    INT_PTR DoModal() override;

    // Today in universal time, as "September 16, 2010".
    static CString GetCurrentDate();
    // The library's build date, as "Sep 16, 2010".
    static CString GetBuildDate();
    // The same rewriting of a compiler date text ("Sep 16 2010").
    static CString RewriteCompilerDate(const char* compilerDate);
    // "January" outside 1 to 12.
    static CString MonthName(int month);

    // The Windows edition as the system reports it; empty when it reports nothing.
    static CString GetWindowsVersionText();

    // Appended to the display text; copied to the box that "More" opens.
    CString m_strExtraText;
    // Composed when the box opens without a bitmap; the box does not show it.
    CString m_strSystemInfo;
    // What the text field shows.
    CString m_strDisplayText;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnOK() override;

    void OnPaint();
    HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT kind);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnClose();
    void OnHelpMoreMenu();

    DECLARE_MESSAGE_MAP()

private:
    // 1 when the layered-window module is not loaded; else what SetLayeredWindowAttributes
    // answers, or 0 when the module lacks it.
    int SetTransparent(HWND window, ULONG colourKey, unsigned char alpha, ULONG flags);
    CString ComposeSystemInformation();
    CString ComposeWinsockLines();

    CFont m_font;
    HICON m_hIcon;
    CGNString m_strProductName;
    CGNString m_strInformation;
    unsigned short m_nResourceMajor;
    unsigned short m_nResourceMinor;
    ULONG m_nResourceLanguage;
    HINSTANCE m_hSavedResource = nullptr;
    CBrush m_brush;
    HBITMAP m_hBitmap;
    HMODULE m_hLayeredModule = nullptr;
};
