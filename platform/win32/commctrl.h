// The common controls of the window system that the library uses: the extended combo box.
#pragma once
#include "platform/win32/winuser.h"

struct INITCOMMONCONTROLSEX {
    DWORD dwSize;
    DWORD dwICC;
};
constexpr DWORD ICC_USEREX_CLASSES = 0x00000200;
constexpr DWORD ICC_STANDARD_CLASSES = 0x00004000;
void InitCommonControls();
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init);

inline constexpr char WC_COMBOBOXEXA[] = "ComboBoxEx32";
inline constexpr auto& WC_COMBOBOXEX = WC_COMBOBOXEXA;

constexpr int CBEMAXSTRLEN = 260;

struct COMBOBOXEXITEMA {
    UINT mask;
    INT_PTR iItem;
    LPSTR pszText;
    int cchTextMax;
    int iImage;
    int iSelectedImage;
    int iOverlay;
    int iIndent;
    LPARAM lParam;
};
typedef COMBOBOXEXITEMA COMBOBOXEXITEM;

struct NMCOMBOBOXEXA {
    NMHDR hdr;
    COMBOBOXEXITEMA ceItem;
};
typedef NMCOMBOBOXEXA NMCOMBOBOXEX;

struct NMCBEENDEDITA {
    NMHDR hdr;
    BOOL fChanged;
    int iNewSelection;
    char szText[CBEMAXSTRLEN];
    int iWhy;
};
typedef NMCBEENDEDITA NMCBEENDEDIT;

constexpr UINT CBEIF_TEXT = 0x00000001;
constexpr UINT CBEIF_IMAGE = 0x00000002;
constexpr UINT CBEIF_SELECTEDIMAGE = 0x00000004;
constexpr UINT CBEIF_OVERLAY = 0x00000008;
constexpr UINT CBEIF_INDENT = 0x00000010;
constexpr UINT CBEIF_LPARAM = 0x00000020;
constexpr UINT CBEIF_DI_SETITEM = 0x10000000;

constexpr UINT CBEM_INSERTITEMA = (WM_USER + 1);
constexpr UINT CBEM_SETIMAGELIST = (WM_USER + 2);
constexpr UINT CBEM_GETIMAGELIST = (WM_USER + 3);
constexpr UINT CBEM_GETITEMA = (WM_USER + 4);
constexpr UINT CBEM_SETITEMA = (WM_USER + 5);
constexpr UINT CBEM_DELETEITEM = CB_DELETESTRING;
constexpr UINT CBEM_GETCOMBOCONTROL = (WM_USER + 6);
constexpr UINT CBEM_GETEDITCONTROL = (WM_USER + 7);
constexpr UINT CBEM_SETEXSTYLE = (WM_USER + 8);
constexpr UINT CBEM_GETEXSTYLE = (WM_USER + 9);
constexpr UINT CBEM_GETEXTENDEDSTYLE = (WM_USER + 9);
constexpr UINT CBEM_HASEDITCHANGED = (WM_USER + 10);
constexpr UINT CBEM_SETEXTENDEDSTYLE = (WM_USER + 14);
constexpr UINT CBEM_INSERTITEM = CBEM_INSERTITEMA;
constexpr UINT CBEM_GETITEM = CBEM_GETITEMA;
constexpr UINT CBEM_SETITEM = CBEM_SETITEMA;

constexpr DWORD CBES_EX_NOEDITIMAGE = 0x00000001;
constexpr DWORD CBES_EX_NOEDITIMAGEINDENT = 0x00000002;
constexpr DWORD CBES_EX_PATHWORDBREAKPROC = 0x00000004;
constexpr DWORD CBES_EX_NOSIZELIMIT = 0x00000008;
constexpr DWORD CBES_EX_CASESENSITIVE = 0x00000010;

constexpr UINT CBEN_FIRST = (0U - 800U);
constexpr UINT CBEN_GETDISPINFOA = (CBEN_FIRST - 0);
constexpr UINT CBEN_INSERTITEM = (CBEN_FIRST - 1);
constexpr UINT CBEN_DELETEITEM = (CBEN_FIRST - 2);
constexpr UINT CBEN_BEGINEDIT = (CBEN_FIRST - 4);
constexpr UINT CBEN_ENDEDITA = (CBEN_FIRST - 5);
constexpr UINT CBEN_ENDEDIT = CBEN_ENDEDITA;

constexpr int CBENF_KILLFOCUS = 1;
constexpr int CBENF_RETURN = 2;
constexpr int CBENF_ESCAPE = 3;
constexpr int CBENF_DROPDOWN = 4;

constexpr UINT NM_FIRST = (0U - 0U);
constexpr UINT NM_SETFOCUS = (NM_FIRST - 7);
constexpr UINT NM_KILLFOCUS = (NM_FIRST - 8);
