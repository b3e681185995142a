// The common controls of the window system that the library uses: image lists, the extended combo
// box, the header, list view, tree view and animation controls.
#pragma once
#include <cstring>

#include "platform/win32/winuser.h"

// dwSize is the caller's sizeof of this structure and dwICC an OR of the ICC_ bits below, so one
// call can ask for several classes.
struct INITCOMMONCONTROLSEX {
    DWORD dwSize;
    DWORD dwICC;
};
constexpr DWORD ICC_LISTVIEW_CLASSES = 0x00000001;
constexpr DWORD ICC_TREEVIEW_CLASSES = 0x00000002;
constexpr DWORD ICC_ANIMATE_CLASS = 0x00000080;
// Contains the list view (0x01), tree view (0x02) and animation (0x80) bits, but not the extended
// combo box or the standard controls. Those need their own bits, as in 0xFF | 0x200 = 0x2FF.
constexpr DWORD ICC_WIN95_CLASSES = 0x000000FF;
constexpr DWORD ICC_USEREX_CLASSES = 0x00000200;
constexpr DWORD ICC_STANDARD_CLASSES = 0x00004000;
void InitCommonControls();
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init);

// ---- Notifications common to the controls ------------------------------------------------------

constexpr UINT NM_FIRST = (0U - 0U);
// Codes count down from a family base in unsigned arithmetic, which wraps: NM_CLICK is 0 - 2 =
// 0xFFFFFFFE. The bases in this header are 0, -100 (LVN), -300 (HDN), -400 (TVN) and -800 (CBEN),
// far enough apart that one switch on the code can serve them together.
constexpr UINT NM_OUTOFMEMORY = (NM_FIRST - 1);
constexpr UINT NM_CLICK = (NM_FIRST - 2);
constexpr UINT NM_DBLCLK = (NM_FIRST - 3);
constexpr UINT NM_RETURN = (NM_FIRST - 4);
constexpr UINT NM_RCLICK = (NM_FIRST - 5);
constexpr UINT NM_RDBLCLK = (NM_FIRST - 6);
constexpr UINT NM_SETFOCUS = (NM_FIRST - 7);
constexpr UINT NM_KILLFOCUS = (NM_FIRST - 8);

struct NMKEY {
    NMHDR hdr;
    UINT nVKey;
    UINT uFlags;
};

// A COLORREF made from red, green and blue has a zero top byte, so neither marker can be mistaken
// for a colour. CLR_DEFAULT differs from black in that byte alone.
constexpr COLORREF CLR_NONE = 0xFFFFFFFF;
constexpr COLORREF CLR_DEFAULT = 0xFF000000;

// ---- Image lists --------------------------------------------------------------------------------

struct _IMAGELIST;
typedef _IMAGELIST* HIMAGELIST;

constexpr UINT ILC_MASK = 0x00000001;
// The depths are numbers in a field above the mask bit, equal to the bits per pixel: ILC_COLOR24
// is 0x18 = 24, which is also ILC_COLOR8 | ILC_COLOR16. Compare the whole field rather than test
// one bit.
constexpr UINT ILC_COLOR = 0x00000000;
constexpr UINT ILC_COLORDDB = 0x000000FE;
constexpr UINT ILC_COLOR4 = 0x00000004;
constexpr UINT ILC_COLOR8 = 0x00000008;
constexpr UINT ILC_COLOR16 = 0x00000010;
constexpr UINT ILC_COLOR24 = 0x00000018;
constexpr UINT ILC_COLOR32 = 0x00000020;

constexpr UINT ILD_NORMAL = 0x00000000;
constexpr UINT ILD_TRANSPARENT = 0x00000001;
constexpr UINT ILD_MASK = 0x00000010;
constexpr UINT ILD_IMAGE = 0x00000020;
constexpr UINT ILD_BLEND25 = 0x00000002;
constexpr UINT ILD_BLEND50 = 0x00000004;
constexpr UINT ILD_OVERLAYMASK = 0x00000F00;
constexpr UINT ILD_FOCUS = ILD_BLEND25;
constexpr UINT ILD_SELECTED = ILD_BLEND50;
constexpr UINT ILD_BLEND = ILD_BLEND50;
// Puts an overlay number into the ILD_OVERLAYMASK bits: 2 gives 0x200. Numbers above 15 would
// spill past the field. Item states keep the overlay in the same bits (LVIS_OVERLAYMASK,
// TVIS_OVERLAYMASK).
constexpr UINT INDEXTOOVERLAYMASK(UINT i) { return i << 8; }

// Images are kept as counted entries of a fixed size; nothing is drawn, what is drawn and dragged is
// recorded (platform/win32/headless.h). Bitmaps add as many images as their width holds.
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
BOOL ImageList_Destroy(HIMAGELIST list);
int ImageList_GetImageCount(HIMAGELIST list);
BOOL ImageList_SetImageCount(HIMAGELIST list, UINT count);
BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy);
// With images 16 wide, a bitmap 64 wide adds four. The result is the index of the first one, or -1
// on failure.
int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask);
int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF mask);
int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon);  // -1 adds
inline int ImageList_AddIcon(HIMAGELIST list, HICON icon) { return ImageList_ReplaceIcon(list, -1, icon); }
BOOL ImageList_Remove(HIMAGELIST list, int index);  // -1 removes all
inline BOOL ImageList_RemoveAll(HIMAGELIST list) { return ImageList_Remove(list, -1); }
COLORREF ImageList_SetBkColor(HIMAGELIST list, COLORREF color);
COLORREF ImageList_GetBkColor(HIMAGELIST list);
// Gives an image of the list the overlay number that INDEXTOOVERLAYMASK later takes; image counts
// from 0, overlay from 1.
BOOL ImageList_SetOverlayImage(HIMAGELIST list, int image, int overlay);
BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style);
BOOL ImageList_DrawEx(HIMAGELIST list, int index, HDC dc, int x, int y, int dx, int dy, COLORREF background,
                      COLORREF foreground, UINT style);
// From a bitmap resource: images cx wide (the bitmap's height when 0), the mask colour when it is
// not CLR_NONE.
HIMAGELIST ImageList_LoadImageA(HINSTANCE instance, LPCSTR name, int cx, int grow, COLORREF mask, UINT type, UINT flags);
inline HIMAGELIST ImageList_LoadBitmap(HINSTANCE instance, LPCSTR name, int cx, int grow, COLORREF mask) {
    return ImageList_LoadImageA(instance, name, cx, grow, mask, IMAGE_BITMAP, 0);
}
// A reference to the function and not a macro, so the name without the A obeys scope and both
// names are one function.
inline constexpr auto& ImageList_LoadImage = ImageList_LoadImageA;
// The mask colour a list was given, CLR_NONE without one (not a system call: for tests).
COLORREF ImageList_GetMaskColor(HIMAGELIST list);

// One image dragged at a time, over a window whose updates are locked meanwhile.
BOOL ImageList_BeginDrag(HIMAGELIST list, int index, int dxHotspot, int dyHotspot);
// Comes after ImageList_BeginDrag and is paired with ImageList_DragLeave for the same window
// before ImageList_EndDrag.
BOOL ImageList_DragEnter(HWND lock, int x, int y);
BOOL ImageList_DragMove(int x, int y);
BOOL ImageList_DragShowNolock(BOOL show);
BOOL ImageList_DragLeave(HWND lock);
void ImageList_EndDrag();
HIMAGELIST ImageList_GetDragImage(POINT* point, POINT* hotspot);

// ---- Extended combo boxes ------------------------------------------------------------------------

inline constexpr char WC_COMBOBOXEXA[] = "ComboBoxEx32";
// Refers to the array itself, so sizeof still gives 13, the twelve characters and the terminator,
// where a pointer would lose the length.
inline constexpr auto& WC_COMBOBOXEX = WC_COMBOBOXEXA;

constexpr int CBEMAXSTRLEN = 260;

// mask names the members in use. iItem has no bit, as it picks the entry; -1 on insertion appends.
// When text is read, pszText is the caller's buffer and cchTextMax its size.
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

// The text travels inside the structure, at most 259 characters and a terminator, so the receiver
// has no buffer to supply or free. iWhy holds one of the CBENF_ values.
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
// Names no member: a handler answering CBEN_GETDISPINFO sets it to have the control keep the
// supplied data and stop asking for it.
constexpr UINT CBEIF_DI_SETITEM = 0x10000000;

// Numbers from WM_USER up are private to a window class, so these have their meaning only for an
// extended combo box; another class may take the same number for something else.
constexpr UINT CBEM_INSERTITEMA = (WM_USER + 1);
constexpr UINT CBEM_SETIMAGELIST = (WM_USER + 2);
constexpr UINT CBEM_GETIMAGELIST = (WM_USER + 3);
constexpr UINT CBEM_GETITEMA = (WM_USER + 4);
constexpr UINT CBEM_SETITEMA = (WM_USER + 5);
// The plain combo box message and not a WM_USER number, so one value deletes an entry in either
// kind of box.
constexpr UINT CBEM_DELETEITEM = CB_DELETESTRING;
constexpr UINT CBEM_GETCOMBOCONTROL = (WM_USER + 6);
constexpr UINT CBEM_GETEDITCONTROL = (WM_USER + 7);
constexpr UINT CBEM_SETEXSTYLE = (WM_USER + 8);
constexpr UINT CBEM_GETEXSTYLE = (WM_USER + 9);
// The two getters share a number, so a switch can name only one of them, while the two setters are
// WM_USER + 8 and WM_USER + 14 and need a case each.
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

// 0 - 800 wraps to 0xFFFFFCE0 and the codes run down from there: CBEN_ENDEDIT is 0xFFFFFCDB.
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


// ---- Header controls ------------------------------------------------------------------------------

inline constexpr char WC_HEADERA[] = "SysHeader32";
inline constexpr auto& WC_HEADER = WC_HEADERA;

constexpr DWORD HDS_HORZ = 0x0000;
constexpr DWORD HDS_BUTTONS = 0x0002;
constexpr DWORD HDS_HIDDEN = 0x0008;
constexpr DWORD HDS_DRAGDROP = 0x0040;
constexpr DWORD HDS_FULLDRAG = 0x0080;

struct HDITEMA {
    UINT mask;
    int cxy;
    LPSTR pszText;
    HBITMAP hbm;
    int cchTextMax;
    int fmt;
    LPARAM lParam;
    int iImage;
    int iOrder;
};
typedef HDITEMA HDITEM;

constexpr UINT HDI_WIDTH = 0x0001;
// One bit for both names, because the single member cxy holds the width or the height.
constexpr UINT HDI_HEIGHT = HDI_WIDTH;
constexpr UINT HDI_TEXT = 0x0002;
constexpr UINT HDI_FORMAT = 0x0004;
constexpr UINT HDI_LPARAM = 0x0008;
constexpr UINT HDI_BITMAP = 0x0010;
constexpr UINT HDI_IMAGE = 0x0020;
constexpr UINT HDI_ORDER = 0x0080;

constexpr int HDF_LEFT = 0x0000;
constexpr int HDF_RIGHT = 0x0001;
constexpr int HDF_CENTER = 0x0002;
// Alignment is a two-bit number: HDF_LEFT is 0 and cannot be found with a bit test. Mask first and
// compare, as in 0x4001 & 0x0003 = 1, a text item aligned right.
constexpr int HDF_JUSTIFYMASK = 0x0003;
constexpr int HDF_IMAGE = 0x0800;
constexpr int HDF_STRING = 0x4000;

// Both members point at the caller's objects. prc comes in as the room available; the control
// writes the header's place to pwpos and takes that strip off prc.
struct HDLAYOUT {
    RECT* prc;
    WINDOWPOS* pwpos;
};

// The caller sets pt; the control fills in flags and iItem.
struct HDHITTESTINFO {
    POINT pt;
    UINT flags;
    int iItem;
};
constexpr UINT HHT_NOWHERE = 0x0001;
constexpr UINT HHT_ONHEADER = 0x0002;
constexpr UINT HHT_ONDIVIDER = 0x0004;
constexpr UINT HHT_ONDIVOPEN = 0x0008;
constexpr UINT HHT_ABOVE = 0x0100;
constexpr UINT HHT_BELOW = 0x0200;
constexpr UINT HHT_TORIGHT = 0x0400;
constexpr UINT HHT_TOLEFT = 0x0800;

// Message families start 0x100 apart: list view 0x1000, tree view 0x1100, header 0x1200. The
// highest offset defined here is 67, so they do not meet.
constexpr UINT HDM_FIRST = 0x1200;
constexpr UINT HDM_GETITEMCOUNT = (HDM_FIRST + 0);
constexpr UINT HDM_INSERTITEMA = (HDM_FIRST + 1);
constexpr UINT HDM_DELETEITEM = (HDM_FIRST + 2);
constexpr UINT HDM_GETITEMA = (HDM_FIRST + 3);
constexpr UINT HDM_SETITEMA = (HDM_FIRST + 4);
constexpr UINT HDM_LAYOUT = (HDM_FIRST + 5);
constexpr UINT HDM_HITTEST = (HDM_FIRST + 6);
constexpr UINT HDM_GETITEMRECT = (HDM_FIRST + 7);
constexpr UINT HDM_SETIMAGELIST = (HDM_FIRST + 8);
constexpr UINT HDM_GETIMAGELIST = (HDM_FIRST + 9);
// Turns a place on screen into an item index: if items 0, 1, 2 are shown in the order 2, 0, 1,
// place 0 gives 2. Code that walks columns from left to right needs it once they have been
// reordered.
constexpr UINT HDM_ORDERTOINDEX = (HDM_FIRST + 15);
constexpr UINT HDM_INSERTITEM = HDM_INSERTITEMA;
constexpr UINT HDM_GETITEM = HDM_GETITEMA;
constexpr UINT HDM_SETITEM = HDM_SETITEMA;

// pitem can be null when a notification carries no item data, so check it before reading.
struct NMHEADERA {
    NMHDR hdr;
    int iItem;
    int iButton;
    HDITEMA* pitem;
};
typedef NMHEADERA NMHEADER;

constexpr UINT HDN_FIRST = (0U - 300U);
constexpr UINT HDN_ITEMCHANGINGA = (HDN_FIRST - 0);
constexpr UINT HDN_ITEMCHANGEDA = (HDN_FIRST - 1);
constexpr UINT HDN_ITEMCLICKA = (HDN_FIRST - 2);
constexpr UINT HDN_ITEMDBLCLICKA = (HDN_FIRST - 3);
constexpr UINT HDN_DIVIDERDBLCLICKA = (HDN_FIRST - 5);
constexpr UINT HDN_BEGINTRACKA = (HDN_FIRST - 6);
constexpr UINT HDN_ENDTRACKA = (HDN_FIRST - 7);
constexpr UINT HDN_TRACKA = (HDN_FIRST - 8);
constexpr UINT HDN_ITEMCHANGING = HDN_ITEMCHANGINGA;
constexpr UINT HDN_ITEMCHANGED = HDN_ITEMCHANGEDA;
constexpr UINT HDN_ITEMCLICK = HDN_ITEMCLICKA;
constexpr UINT HDN_ITEMDBLCLICK = HDN_ITEMDBLCLICKA;
constexpr UINT HDN_DIVIDERDBLCLICK = HDN_DIVIDERDBLCLICKA;
constexpr UINT HDN_BEGINTRACK = HDN_BEGINTRACKA;
constexpr UINT HDN_ENDTRACK = HDN_ENDTRACKA;
constexpr UINT HDN_TRACK = HDN_TRACKA;

// ---- List view controls -----------------------------------------------------------------------------

inline constexpr char WC_LISTVIEWA[] = "SysListView32";
inline constexpr auto& WC_LISTVIEW = WC_LISTVIEWA;

constexpr DWORD LVS_ICON = 0x0000;
constexpr DWORD LVS_REPORT = 0x0001;
constexpr DWORD LVS_SMALLICON = 0x0002;
constexpr DWORD LVS_LIST = 0x0003;
// The view is a number from 0 to 3 in these bits. LVS_LIST (3) contains the LVS_REPORT bit, so
// testing that bit alone also accepts a list; compare style & LVS_TYPEMASK with the wanted view.
constexpr DWORD LVS_TYPEMASK = 0x0003;
constexpr DWORD LVS_SINGLESEL = 0x0004;
constexpr DWORD LVS_SHOWSELALWAYS = 0x0008;
constexpr DWORD LVS_SORTASCENDING = 0x0010;
constexpr DWORD LVS_SORTDESCENDING = 0x0020;
// Without this style the control destroys its image lists along with itself. With it the creator
// keeps and frees them, which a list shared by two controls needs.
constexpr DWORD LVS_SHAREIMAGELISTS = 0x0040;
constexpr DWORD LVS_NOLABELWRAP = 0x0080;
constexpr DWORD LVS_AUTOARRANGE = 0x0100;
constexpr DWORD LVS_EDITLABELS = 0x0200;
constexpr DWORD LVS_OWNERDATA = 0x1000;
constexpr DWORD LVS_NOSCROLL = 0x2000;
constexpr DWORD LVS_OWNERDRAWFIXED = 0x0400;
constexpr DWORD LVS_NOCOLUMNHEADER = 0x4000;
// The top bit of the low word. The high word of a window style holds the general WS_ bits, so
// styles of a control have to fit below it.
constexpr DWORD LVS_NOSORTHEADER = 0x8000;

// Set with LVM_SETEXTENDEDLISTVIEWSTYLE once the control exists. They are a separate set from the
// WS_EX_ styles and reuse their numbers, so passing them at window creation would mean something
// else.
constexpr DWORD LVS_EX_GRIDLINES = 0x00000001;
constexpr DWORD LVS_EX_SUBITEMIMAGES = 0x00000002;
constexpr DWORD LVS_EX_CHECKBOXES = 0x00000004;
constexpr DWORD LVS_EX_HEADERDRAGDROP = 0x00000010;
constexpr DWORD LVS_EX_FULLROWSELECT = 0x00000020;

constexpr int LVSIL_NORMAL = 0;
constexpr int LVSIL_SMALL = 1;
constexpr int LVSIL_STATE = 2;

constexpr UINT LVIF_TEXT = 0x00000001;
constexpr UINT LVIF_IMAGE = 0x00000002;
constexpr UINT LVIF_PARAM = 0x00000004;
constexpr UINT LVIF_STATE = 0x00000008;
constexpr UINT LVIF_INDENT = 0x00000010;
// The same request as CBEIF_DI_SETITEM, but on another bit: 0x1000 here and in TVIF_DI_SETITEM,
// 0x10000000 there.
constexpr UINT LVIF_DI_SETITEM = 0x00001000;

constexpr UINT LVIS_FOCUSED = 0x0001;
constexpr UINT LVIS_SELECTED = 0x0002;
constexpr UINT LVIS_CUT = 0x0004;
constexpr UINT LVIS_DROPHILITED = 0x0008;
constexpr UINT LVIS_OVERLAYMASK = 0x0F00;
constexpr UINT LVIS_STATEIMAGEMASK = 0xF000;
// State images count from 1, and 0 means none: 2 gives 0x2000. An item state of 0x2003 therefore
// reads as state image 2, selected and focused.
constexpr UINT INDEXTOSTATEIMAGEMASK(UINT i) { return i << 12; }

// A marker and not a string: the parent supplies the text on demand. Compare with it before
// reading through a pszText. It is const and not constexpr because reinterpret_cast is not allowed
// in a constant expression.
inline LPSTR const LPSTR_TEXTCALLBACKA = reinterpret_cast<LPSTR>(static_cast<intptr_t>(-1));
inline LPSTR const LPSTR_TEXTCALLBACK = LPSTR_TEXTCALLBACKA;
// Image indexes start at 0, so the negative markers cannot clash with one: -1 has the parent asked
// for the index, -2 leaves the item without an image.
constexpr int I_IMAGECALLBACK = -1;
constexpr int I_IMAGENONE = -2;

// Only the state bits named in stateMask count: state 0 with stateMask LVIS_SELECTED deselects an
// item and leaves its focus alone. iItem and iSubItem choose the cell and have no mask bit;
// subitem 0 is the item's own label.
struct LVITEMA {
    UINT mask;
    int iItem;
    int iSubItem;
    UINT state;
    UINT stateMask;
    LPSTR pszText;
    int cchTextMax;
    int iImage;
    LPARAM lParam;
    int iIndent;
};
typedef LVITEMA LVITEM;

constexpr UINT LVCF_FMT = 0x0001;
constexpr UINT LVCF_WIDTH = 0x0002;
constexpr UINT LVCF_TEXT = 0x0004;
constexpr UINT LVCF_SUBITEM = 0x0008;
constexpr UINT LVCF_IMAGE = 0x0010;
constexpr UINT LVCF_ORDER = 0x0020;

constexpr int LVCFMT_LEFT = 0x0000;
constexpr int LVCFMT_RIGHT = 0x0001;
constexpr int LVCFMT_CENTER = 0x0002;
constexpr int LVCFMT_JUSTIFYMASK = 0x0003;

struct LVCOLUMNA {
    UINT mask;
    int fmt;
    int cx;
    LPSTR pszText;
    int cchTextMax;
    int iSubItem;
    int iImage;
    int iOrder;
};
typedef LVCOLUMNA LVCOLUMN;

// Negative markers passed in place of a width: -1 fits the column to its texts, -2 takes the
// heading into account as well.
constexpr int LVSCW_AUTOSIZE = -1;
constexpr int LVSCW_AUTOSIZE_USEHEADER = -2;

// LVNI_ALL is 0, no filter, and the next four values equal the LVIS_ bits of the same names.
// LVM_GETNEXTITEM searches after the index it is given: -1 begins at item 0, and passing each
// result back finds the next one until -1 is returned.
constexpr UINT LVNI_ALL = 0x0000;
constexpr UINT LVNI_FOCUSED = 0x0001;
constexpr UINT LVNI_SELECTED = 0x0002;
constexpr UINT LVNI_CUT = 0x0004;
constexpr UINT LVNI_DROPHILITED = 0x0008;
constexpr UINT LVNI_ABOVE = 0x0100;
constexpr UINT LVNI_BELOW = 0x0200;

// LVM_GETITEMRECT reads the wanted part from the left member of the rectangle it then fills. A
// zeroed rectangle thus asks for LVIR_BOUNDS, and one reused from an earlier call must have left
// set again.
constexpr int LVIR_BOUNDS = 0;
constexpr int LVIR_ICON = 1;
constexpr int LVIR_LABEL = 2;
constexpr int LVIR_SELECTBOUNDS = 3;

// pt goes in, in client coordinates; flags and iItem come back, with iItem -1 for a miss. To learn
// the column, send LVM_SUBITEMHITTEST, which fills iSubItem.
struct LVHITTESTINFO {
    POINT pt;
    UINT flags;
    int iItem;
    int iSubItem;
};
constexpr UINT LVHT_NOWHERE = 0x0001;
constexpr UINT LVHT_ONITEMICON = 0x0002;
constexpr UINT LVHT_ONITEMLABEL = 0x0004;
constexpr UINT LVHT_ONITEMSTATEICON = 0x0008;
// 2 | 4 | 8 = 0x0E. As LVHT_ABOVE is also 8, a point above the control passes this mask too; iItem
// tells the two apart.
constexpr UINT LVHT_ONITEM = (LVHT_ONITEMICON | LVHT_ONITEMLABEL | LVHT_ONITEMSTATEICON);
constexpr UINT LVHT_ABOVE = 0x0008;  // the system's value, shared with LVHT_ONITEMSTATEICON
constexpr UINT LVHT_BELOW = 0x0010;
constexpr UINT LVHT_TORIGHT = 0x0020;
constexpr UINT LVHT_TOLEFT = 0x0040;

// Receives the lParam values of two items, not their indexes, and then the value sent with
// LVM_SORTITEMS. A negative result puts the first item before the second.
typedef int(CALLBACK* PFNLVCOMPARE)(LPARAM, LPARAM, LPARAM);

constexpr UINT LVM_FIRST = 0x1000;
constexpr UINT LVM_GETBKCOLOR = (LVM_FIRST + 0);
constexpr UINT LVM_SETBKCOLOR = (LVM_FIRST + 1);
constexpr UINT LVM_GETIMAGELIST = (LVM_FIRST + 2);
constexpr UINT LVM_SETIMAGELIST = (LVM_FIRST + 3);
constexpr UINT LVM_GETITEMCOUNT = (LVM_FIRST + 4);
constexpr UINT LVM_GETITEMA = (LVM_FIRST + 5);
constexpr UINT LVM_SETITEMA = (LVM_FIRST + 6);
constexpr UINT LVM_INSERTITEMA = (LVM_FIRST + 7);
constexpr UINT LVM_DELETEITEM = (LVM_FIRST + 8);
constexpr UINT LVM_DELETEALLITEMS = (LVM_FIRST + 9);
constexpr UINT LVM_GETNEXTITEM = (LVM_FIRST + 12);
constexpr UINT LVM_GETITEMRECT = (LVM_FIRST + 14);
constexpr UINT LVM_GETSTRINGWIDTHA = (LVM_FIRST + 17);
constexpr UINT LVM_HITTEST = (LVM_FIRST + 18);
constexpr UINT LVM_ENSUREVISIBLE = (LVM_FIRST + 19);
constexpr UINT LVM_SCROLL = (LVM_FIRST + 20);
constexpr UINT LVM_REDRAWITEMS = (LVM_FIRST + 21);
constexpr UINT LVM_EDITLABELA = (LVM_FIRST + 23);
constexpr UINT LVM_GETEDITCONTROL = (LVM_FIRST + 24);
constexpr UINT LVM_GETCOLUMNA = (LVM_FIRST + 25);
constexpr UINT LVM_SETCOLUMNA = (LVM_FIRST + 26);
constexpr UINT LVM_INSERTCOLUMNA = (LVM_FIRST + 27);
constexpr UINT LVM_DELETECOLUMN = (LVM_FIRST + 28);
constexpr UINT LVM_GETCOLUMNWIDTH = (LVM_FIRST + 29);
constexpr UINT LVM_SETCOLUMNWIDTH = (LVM_FIRST + 30);
constexpr UINT LVM_GETHEADER = (LVM_FIRST + 31);
constexpr UINT LVM_GETTEXTCOLOR = (LVM_FIRST + 35);
constexpr UINT LVM_SETTEXTCOLOR = (LVM_FIRST + 36);
constexpr UINT LVM_GETTEXTBKCOLOR = (LVM_FIRST + 37);
constexpr UINT LVM_SETTEXTBKCOLOR = (LVM_FIRST + 38);
constexpr UINT LVM_GETTOPINDEX = (LVM_FIRST + 39);
constexpr UINT LVM_GETCOUNTPERPAGE = (LVM_FIRST + 40);
constexpr UINT LVM_GETORIGIN = (LVM_FIRST + 41);
constexpr UINT LVM_UPDATE = (LVM_FIRST + 42);
// wParam names the item, or -1 for all of them; from the LVITEM only state and stateMask are used.
constexpr UINT LVM_SETITEMSTATE = (LVM_FIRST + 43);
constexpr UINT LVM_GETITEMSTATE = (LVM_FIRST + 44);
constexpr UINT LVM_GETITEMTEXTA = (LVM_FIRST + 45);
constexpr UINT LVM_SETITEMTEXTA = (LVM_FIRST + 46);
constexpr UINT LVM_SORTITEMS = (LVM_FIRST + 48);
constexpr UINT LVM_GETSELECTEDCOUNT = (LVM_FIRST + 50);
constexpr UINT LVM_SETEXTENDEDLISTVIEWSTYLE = (LVM_FIRST + 54);
constexpr UINT LVM_GETEXTENDEDLISTVIEWSTYLE = (LVM_FIRST + 55);
// The rectangle carries two inputs, the column index in top and an LVIR_ value in left, and the
// answer overwrites both.
constexpr UINT LVM_GETSUBITEMRECT = (LVM_FIRST + 56);
constexpr UINT LVM_SUBITEMHITTEST = (LVM_FIRST + 57);
constexpr UINT LVM_SETSELECTIONMARK = (LVM_FIRST + 67);
constexpr UINT LVM_GETSELECTIONMARK = (LVM_FIRST + 66);
constexpr UINT LVM_GETITEM = LVM_GETITEMA;
constexpr UINT LVM_SETITEM = LVM_SETITEMA;
constexpr UINT LVM_INSERTITEM = LVM_INSERTITEMA;
constexpr UINT LVM_GETSTRINGWIDTH = LVM_GETSTRINGWIDTHA;
constexpr UINT LVM_EDITLABEL = LVM_EDITLABELA;
constexpr UINT LVM_GETCOLUMN = LVM_GETCOLUMNA;
constexpr UINT LVM_SETCOLUMN = LVM_SETCOLUMNA;
constexpr UINT LVM_INSERTCOLUMN = LVM_INSERTCOLUMNA;
constexpr UINT LVM_GETITEMTEXT = LVM_GETITEMTEXTA;
constexpr UINT LVM_SETITEMTEXT = LVM_SETITEMTEXTA;

// A selection change shows in the two states: uOldState 0 and uNewState 0x0003 mean that the item
// gained focus and selection. (uOldState ^ uNewState) & LVIS_SELECTED picks out the selection
// alone.
struct NMLISTVIEW {
    NMHDR hdr;
    int iItem;
    int iSubItem;
    UINT uNewState;
    UINT uOldState;
    UINT uChanged;
    POINT ptAction;
    LPARAM lParam;
};

// Repeats NMLISTVIEW member for member and adds the keys at the end, so the common part lies at
// the same offsets in both.
struct NMITEMACTIVATE {
    NMHDR hdr;
    int iItem;
    int iSubItem;
    UINT uNewState;
    UINT uOldState;
    UINT uChanged;
    POINT ptAction;
    LPARAM lParam;
    UINT uKeyFlags;
};
// Not the order of kShift, kCtrl and kAlt in platform/win32/automation/automation.h: there Shift
// is 1 and Alt is 4, here Alt is 1 and Shift is 4. Convert between the two sets bit by bit.
constexpr UINT LVKF_ALT = 0x0001;
constexpr UINT LVKF_CONTROL = 0x0002;
constexpr UINT LVKF_SHIFT = 0x0004;

// Data flows both ways: for LVN_GETDISPINFO the control sets item.mask to what it lacks and the
// parent fills those members before returning.
struct NMLVDISPINFOA {
    NMHDR hdr;
    LVITEMA item;
};
typedef NMLVDISPINFOA NMLVDISPINFO;
typedef NMLVDISPINFOA LV_DISPINFO;

#pragma pack(push, 1)
// Packed to one byte, so flags follows the two-byte key directly and the size is sizeof(NMHDR) +
// 6, not + 8. Sender and receiver must share this layout, or flags is read two bytes off. Copy
// flags out by value, as it is not aligned for a pointer to UINT.
struct NMLVKEYDOWN {
    NMHDR hdr;
    WORD wVKey;
    UINT flags;
};
#pragma pack(pop)

constexpr UINT LVN_FIRST = (0U - 100U);
constexpr UINT LVN_ITEMCHANGING = (LVN_FIRST - 0);
constexpr UINT LVN_ITEMCHANGED = (LVN_FIRST - 1);
constexpr UINT LVN_INSERTITEM = (LVN_FIRST - 2);
constexpr UINT LVN_DELETEITEM = (LVN_FIRST - 3);
constexpr UINT LVN_DELETEALLITEMS = (LVN_FIRST - 4);
constexpr UINT LVN_BEGINLABELEDITA = (LVN_FIRST - 5);
// Arrives with an NMLVDISPINFO, in which a null pszText means that the edit was cancelled.
constexpr UINT LVN_ENDLABELEDITA = (LVN_FIRST - 6);
constexpr UINT LVN_COLUMNCLICK = (LVN_FIRST - 8);
constexpr UINT LVN_BEGINDRAG = (LVN_FIRST - 9);
constexpr UINT LVN_BEGINRDRAG = (LVN_FIRST - 11);
constexpr UINT LVN_ITEMACTIVATE = (LVN_FIRST - 14);
constexpr UINT LVN_GETDISPINFOA = (LVN_FIRST - 50);
constexpr UINT LVN_KEYDOWN = (LVN_FIRST - 55);
constexpr UINT LVN_BEGINLABELEDIT = LVN_BEGINLABELEDITA;
constexpr UINT LVN_ENDLABELEDIT = LVN_ENDLABELEDITA;
constexpr UINT LVN_GETDISPINFO = LVN_GETDISPINFOA;

constexpr UINT ODT_LISTVIEW = 102;
// The ODA_ bits say why an item is drawn, the ODS_ bits what state it is in. The numbers do not
// match: selection is 2 among the former and 1 among the latter.
constexpr UINT ODA_DRAWENTIRE = 0x0001;
constexpr UINT ODA_SELECT = 0x0002;
constexpr UINT ODA_FOCUS = 0x0004;
constexpr UINT ODS_SELECTED = 0x0001;
constexpr UINT ODS_GRAYED = 0x0002;
constexpr UINT ODS_DISABLED = 0x0004;
constexpr UINT ODS_CHECKED = 0x0008;
constexpr UINT ODS_FOCUS = 0x0010;

// ---- Tree view controls ---------------------------------------------------------------------------

inline constexpr char WC_TREEVIEWA[] = "SysTreeView32";
inline constexpr auto& WC_TREEVIEW = WC_TREEVIEWA;

constexpr DWORD TVS_HASBUTTONS = 0x0001;
constexpr DWORD TVS_HASLINES = 0x0002;
// Top-level items show lines and buttons only when this is added to the two styles above.
constexpr DWORD TVS_LINESATROOT = 0x0004;
constexpr DWORD TVS_EDITLABELS = 0x0008;
constexpr DWORD TVS_DISABLEDRAGDROP = 0x0010;
constexpr DWORD TVS_SHOWSELALWAYS = 0x0020;
constexpr DWORD TVS_RTLREADING = 0x0040;
constexpr DWORD TVS_NOTOOLTIPS = 0x0080;
constexpr DWORD TVS_CHECKBOXES = 0x0100;
constexpr DWORD TVS_TRACKSELECT = 0x0200;
constexpr DWORD TVS_SINGLEEXPAND = 0x0400;
constexpr DWORD TVS_FULLROWSELECT = 0x1000;

struct _TREEITEM;
typedef _TREEITEM* HTREEITEM;
// Reserved handle values that point to no item: the low 32 bits run from 0xFFFF0000 to 0xFFFF0003,
// and intptr_t extends the sign to the full pointer width. TVI_ROOT stands for the parent of an
// insertion, the other three for the place among its children.
inline HTREEITEM const TVI_ROOT = reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x10000));
inline HTREEITEM const TVI_FIRST = reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x0FFFF));
inline HTREEITEM const TVI_LAST = reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x0FFFE));
inline HTREEITEM const TVI_SORT = reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x0FFFD));

constexpr UINT TVIF_TEXT = 0x0001;
constexpr UINT TVIF_IMAGE = 0x0002;
constexpr UINT TVIF_PARAM = 0x0004;
constexpr UINT TVIF_STATE = 0x0008;
constexpr UINT TVIF_HANDLE = 0x0010;
constexpr UINT TVIF_SELECTEDIMAGE = 0x0020;
constexpr UINT TVIF_CHILDREN = 0x0040;
constexpr UINT TVIF_DI_SETITEM = 0x1000;

constexpr UINT TVIS_SELECTED = 0x0002;
constexpr UINT TVIS_CUT = 0x0004;
constexpr UINT TVIS_DROPHILITED = 0x0008;
constexpr UINT TVIS_BOLD = 0x0010;
constexpr UINT TVIS_EXPANDED = 0x0020;
// Stays set after a plain collapse, and while it is set TVM_EXPAND sends no further expanding
// notifications. TVE_COLLAPSERESET clears it and removes the children, so that they can be loaded
// afresh.
constexpr UINT TVIS_EXPANDEDONCE = 0x0040;
constexpr UINT TVIS_OVERLAYMASK = 0x0F00;
constexpr UINT TVIS_STATEIMAGEMASK = 0xF000;
constexpr UINT TVIS_USERMASK = 0xF000;

// For cChildren, which decides whether an item shows a button: the parent is asked when the item
// is drawn. A plain 1 shows the button before any child has been inserted.
constexpr int I_CHILDRENCALLBACK = -1;

struct TVITEMA {
    UINT mask;
    HTREEITEM hItem;
    UINT state;
    UINT stateMask;
    LPSTR pszText;
    int cchTextMax;
    int iImage;
    int iSelectedImage;
    int cChildren;
    LPARAM lParam;
};
typedef TVITEMA TVITEM;

struct TVINSERTSTRUCTA {
    HTREEITEM hParent;
    HTREEITEM hInsertAfter;
    TVITEMA item;
};
typedef TVINSERTSTRUCTA TVINSERTSTRUCT;

constexpr UINT TVE_COLLAPSE = 0x0001;
constexpr UINT TVE_EXPAND = 0x0002;
// Equals TVE_COLLAPSE | TVE_EXPAND, so tell the three actions apart by equality and not by a bit
// test. TVE_COLLAPSERESET is a flag that goes with TVE_COLLAPSE: 0x8001.
constexpr UINT TVE_TOGGLE = 0x0003;
constexpr UINT TVE_COLLAPSERESET = 0x8000;

// Relations numbered in sequence, not bits to combine. Walking one level takes TVGN_CHILD once,
// then TVGN_NEXT until null. TVM_SELECTITEM reuses some codes: TVGN_CARET selects, TVGN_DROPHILITE
// marks a drop target.
constexpr UINT TVGN_ROOT = 0x0000;
constexpr UINT TVGN_NEXT = 0x0001;
constexpr UINT TVGN_PREVIOUS = 0x0002;
constexpr UINT TVGN_PARENT = 0x0003;
constexpr UINT TVGN_CHILD = 0x0004;
constexpr UINT TVGN_FIRSTVISIBLE = 0x0005;
constexpr UINT TVGN_NEXTVISIBLE = 0x0006;
constexpr UINT TVGN_PREVIOUSVISIBLE = 0x0007;
constexpr UINT TVGN_DROPHILITE = 0x0008;
constexpr UINT TVGN_CARET = 0x0009;
constexpr UINT TVGN_LASTVISIBLE = 0x000A;

constexpr UINT TVSIL_NORMAL = 0;
constexpr UINT TVSIL_STATE = 2;

struct TVHITTESTINFO {
    POINT pt;
    UINT flags;
    HTREEITEM hItem;
};
constexpr UINT TVHT_NOWHERE = 0x0001;
constexpr UINT TVHT_ONITEMICON = 0x0002;
constexpr UINT TVHT_ONITEMLABEL = 0x0004;
constexpr UINT TVHT_ONITEMINDENT = 0x0008;
constexpr UINT TVHT_ONITEMBUTTON = 0x0010;
constexpr UINT TVHT_ONITEMRIGHT = 0x0020;
constexpr UINT TVHT_ONITEMSTATEICON = 0x0040;
// 2 | 4 | 0x40 = 0x46: icon, label and state icon, but not the button, the indent or the space to
// the right.
constexpr UINT TVHT_ONITEM = (TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON);
constexpr UINT TVHT_ABOVE = 0x0100;
constexpr UINT TVHT_BELOW = 0x0200;
constexpr UINT TVHT_TORIGHT = 0x0400;
constexpr UINT TVHT_TOLEFT = 0x0800;

typedef int(CALLBACK* PFNTVCOMPARE)(LPARAM, LPARAM, LPARAM);
// Orders the direct children of hParent. lParam reaches lpfnCompare as its third argument, so the
// callback can take its settings from there and not from globals.
struct TVSORTCB {
    HTREEITEM hParent;
    PFNTVCOMPARE lpfnCompare;
    LPARAM lParam;
};

constexpr UINT TV_FIRST = 0x1100;
constexpr UINT TVM_INSERTITEMA = (TV_FIRST + 0);
constexpr UINT TVM_DELETEITEM = (TV_FIRST + 1);
constexpr UINT TVM_EXPAND = (TV_FIRST + 2);
constexpr UINT TVM_GETITEMRECT = (TV_FIRST + 4);
constexpr UINT TVM_GETCOUNT = (TV_FIRST + 5);
constexpr UINT TVM_GETINDENT = (TV_FIRST + 6);
constexpr UINT TVM_SETINDENT = (TV_FIRST + 7);
constexpr UINT TVM_GETIMAGELIST = (TV_FIRST + 8);
constexpr UINT TVM_SETIMAGELIST = (TV_FIRST + 9);
constexpr UINT TVM_GETNEXTITEM = (TV_FIRST + 10);
constexpr UINT TVM_SELECTITEM = (TV_FIRST + 11);
constexpr UINT TVM_GETITEMA = (TV_FIRST + 12);
constexpr UINT TVM_SETITEMA = (TV_FIRST + 13);
constexpr UINT TVM_EDITLABELA = (TV_FIRST + 14);
constexpr UINT TVM_GETEDITCONTROL = (TV_FIRST + 15);
constexpr UINT TVM_GETVISIBLECOUNT = (TV_FIRST + 16);
constexpr UINT TVM_HITTEST = (TV_FIRST + 17);
constexpr UINT TVM_CREATEDRAGIMAGE = (TV_FIRST + 18);
constexpr UINT TVM_SORTCHILDREN = (TV_FIRST + 19);
constexpr UINT TVM_ENSUREVISIBLE = (TV_FIRST + 20);
constexpr UINT TVM_SORTCHILDRENCB = (TV_FIRST + 21);
constexpr UINT TVM_ENDEDITLABELNOW = (TV_FIRST + 22);
constexpr UINT TVM_SETITEMHEIGHT = (TV_FIRST + 27);
constexpr UINT TVM_GETITEMHEIGHT = (TV_FIRST + 28);
constexpr UINT TVM_SETBKCOLOR = (TV_FIRST + 29);
constexpr UINT TVM_SETTEXTCOLOR = (TV_FIRST + 30);
constexpr UINT TVM_GETBKCOLOR = (TV_FIRST + 31);
constexpr UINT TVM_GETTEXTCOLOR = (TV_FIRST + 32);
constexpr UINT TVM_GETITEMSTATE = (TV_FIRST + 39);
constexpr UINT TVM_INSERTITEM = TVM_INSERTITEMA;
constexpr UINT TVM_GETITEM = TVM_GETITEMA;
constexpr UINT TVM_SETITEM = TVM_SETITEMA;
constexpr UINT TVM_EDITLABEL = TVM_EDITLABELA;

// TVM_GETITEMRECT takes the item in the rectangle it fills.
inline BOOL TreeView_GetItemRect(HWND tree, HTREEITEM item, RECT* rect, BOOL labelOnly) {
    if (!rect) return FALSE;
    // Copying bytes avoids writing a pointer through a RECT, which is another type and may be less
    // strictly aligned. Its four 4-byte members leave room for an 8-byte handle, and the answer
    // then overwrites it.
    std::memcpy(rect, &item, sizeof item);
    // FALSE for an item that is not visible, such as one under a collapsed parent; rect then holds
    // no usable rectangle.
    return static_cast<BOOL>(SendMessageA(tree, TVM_GETITEMRECT, static_cast<WPARAM>(labelOnly), reinterpret_cast<LPARAM>(rect)));
}

// The notification code decides what is filled: a selection change uses both items, an expansion
// itemNew, a deletion itemOld. action is a TVC_ value for selections and a TVE_ value for
// expansions, and those numbers overlap, so look at the code first.
struct NMTREEVIEWA {
    NMHDR hdr;
    UINT action;
    TVITEMA itemOld;
    TVITEMA itemNew;
    POINT ptDrag;
};
typedef NMTREEVIEWA NMTREEVIEW;

struct NMTVDISPINFOA {
    NMHDR hdr;
    TVITEMA item;
};
typedef NMTVDISPINFOA NMTVDISPINFO;

#pragma pack(push, 1)
// Packed for the same reason as NMLVKEYDOWN: flags starts two bytes after wVKey.
struct NMTVKEYDOWN {
    NMHDR hdr;
    WORD wVKey;
    UINT flags;
};
#pragma pack(pop)

constexpr UINT TVC_UNKNOWN = 0x0000;
constexpr UINT TVC_BYMOUSE = 0x0001;
constexpr UINT TVC_BYKEYBOARD = 0x0002;

// 0 - 400 wraps to 0xFFFFFE70, which makes TVN_SELCHANGED 0xFFFFFE6E.
constexpr UINT TVN_FIRST = (0U - 400U);
constexpr UINT TVN_SELCHANGINGA = (TVN_FIRST - 1);
constexpr UINT TVN_SELCHANGEDA = (TVN_FIRST - 2);
constexpr UINT TVN_GETDISPINFOA = (TVN_FIRST - 3);
constexpr UINT TVN_ITEMEXPANDINGA = (TVN_FIRST - 5);
constexpr UINT TVN_ITEMEXPANDEDA = (TVN_FIRST - 6);
constexpr UINT TVN_BEGINDRAGA = (TVN_FIRST - 7);
constexpr UINT TVN_BEGINRDRAGA = (TVN_FIRST - 8);
constexpr UINT TVN_DELETEITEMA = (TVN_FIRST - 9);
constexpr UINT TVN_BEGINLABELEDITA = (TVN_FIRST - 10);
constexpr UINT TVN_ENDLABELEDITA = (TVN_FIRST - 11);
constexpr UINT TVN_KEYDOWN = (TVN_FIRST - 12);
constexpr UINT TVN_SELCHANGING = TVN_SELCHANGINGA;
constexpr UINT TVN_SELCHANGED = TVN_SELCHANGEDA;
constexpr UINT TVN_GETDISPINFO = TVN_GETDISPINFOA;
constexpr UINT TVN_ITEMEXPANDING = TVN_ITEMEXPANDINGA;
constexpr UINT TVN_ITEMEXPANDED = TVN_ITEMEXPANDEDA;
constexpr UINT TVN_BEGINDRAG = TVN_BEGINDRAGA;
constexpr UINT TVN_BEGINRDRAG = TVN_BEGINRDRAGA;
constexpr UINT TVN_DELETEITEM = TVN_DELETEITEMA;
constexpr UINT TVN_BEGINLABELEDIT = TVN_BEGINLABELEDITA;
constexpr UINT TVN_ENDLABELEDIT = TVN_ENDLABELEDITA;

// ---- Animation controls -----------------------------------------------------------------------------

inline constexpr char ANIMATE_CLASSA[] = "SysAnimate32";
inline constexpr auto& ANIMATE_CLASS = ANIMATE_CLASSA;

constexpr DWORD ACS_CENTER = 0x0001;
constexpr DWORD ACS_TRANSPARENT = 0x0002;
constexpr DWORD ACS_AUTOPLAY = 0x0004;
constexpr DWORD ACS_TIMER = 0x0008;

constexpr UINT ACM_OPENA = (WM_USER + 100);
constexpr UINT ACM_PLAY = (WM_USER + 101);
constexpr UINT ACM_STOP = (WM_USER + 102);
constexpr UINT ACM_ISPLAYING = (WM_USER + 104);
constexpr UINT ACM_OPEN = ACM_OPENA;

// These reach the parent in WM_COMMAND and not with an NMHDR, so they are small positive numbers
// outside the families that count down.
constexpr int ACN_START = 1;
constexpr int ACN_STOP = 2;

// The clips are module resources of type "AVI" (platform/win32/winres.h).
