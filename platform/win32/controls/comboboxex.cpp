// The extended combo box class (ComboBoxEx32): a combo box child holds the items' texts and data,
// with images and indents kept alongside. It reports the combo's notifications as its own, adds
// the CBEN_ notifications, and compares texts with regard to case when asked.
#include <algorithm>
#include <cstring>

#include "platform/win32/commctrl.h"
#include "platform/win32/controls/ctlcommon.h"

namespace wnd {
namespace {

// One item's pictures and indent. Fields that the caller's mask leaves out at insertion stay 0.
struct ItemImages {
    int image = 0;
    int selectedImage = 0;
    int overlay = 0;
    int indent = 0;
};

struct ComboExState : CtlBase {
    HWND combo = nullptr;
    int droppedHeight = 0;  // the height the control was given: field and list together
    bool relayout = false;  // the control takes its combo's height
    DWORD exStyle = 0;
    LPARAM imageList = 0;
    // Holds one entry per item of the combo child, in the same order. Insert and Delete change
    // both lists together, and GetItem and SetItem take this size as the item count, so an item
    // added to or removed from the child alone would put the images out of step.
    std::vector<ItemImages> images;
    // Set from CBEN_BEGINEDIT until CBEN_ENDEDITA, so that each begin gets at most one end.
    bool editing = false;
    // Stays set after an edit ends, until the next one begins.
    bool changed = false;
};

// Asks for the length first and gives an empty string when the child refuses the index. The extra
// byte takes the terminating null that CB_GETLBTEXT writes and is cut off afterwards.
std::string ComboText(HWND combo, int index) {
    LRESULT n = SendMessageA(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (n < 0) return {};
    std::string text(static_cast<size_t>(n) + 1, '\0');
    SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(n));
    return text;
}

// Searches the items after start, wraps round and compares start itself last. With 5 items and a
// start of 3 the order is 4, 0, 1, 2, 3; a start of -1 or out of range begins at item 0. Without
// exact, an item's text need only begin with the wanted one.
int Find(const ComboExState& s, int start, LPCSTR wanted, bool exact) {
    if (!wanted) return CB_ERR;
    bool caseSensitive = s.exStyle & CBES_EX_CASESENSITIVE;
    int n = static_cast<int>(SendMessageA(s.combo, CB_GETCOUNT, 0, 0));
    std::string key = caseSensitive ? wanted : LowerCase(wanted);
    int first = (start >= 0 && start < n) ? start + 1 : 0;
    for (int k = 0; k < n; ++k) {
        int i = (first + k) % n;
        std::string text = ComboText(s.combo, i);
        if (!caseSensitive) text = LowerCase(text);
        if (exact ? text == key : text.compare(0, key.size(), key) == 0) return i;
    }
    return CB_ERR;
}

// The child gets the item first, because it settles the place: an iItem of -1 goes to the end, and
// the answer is the real index. The item data, the images and the notification all use that index.
// When the child refuses, nothing else has changed yet.
int Insert(HWND hwnd, ComboExState& s, const COMBOBOXEXITEMA& item) {
    std::string text = (item.mask & CBEIF_TEXT) && item.pszText ? item.pszText : "";
    auto at = static_cast<int>(SendMessageA(s.combo, CB_INSERTSTRING, static_cast<WPARAM>(item.iItem), reinterpret_cast<LPARAM>(text.c_str())));
    if (at < 0) return -1;
    if (item.mask & CBEIF_LPARAM) SendMessageA(s.combo, CB_SETITEMDATA, static_cast<WPARAM>(at), item.lParam);
    ItemImages images;
    if (item.mask & CBEIF_IMAGE) images.image = item.iImage;
    if (item.mask & CBEIF_SELECTEDIMAGE) images.selectedImage = item.iSelectedImage;
    if (item.mask & CBEIF_OVERLAY) images.overlay = item.iOverlay;
    if (item.mask & CBEIF_INDENT) images.indent = item.iIndent;
    s.images.insert(s.images.begin() + at, images);
    NMCOMBOBOXEXA note{};
    note.ceItem = item;
    note.ceItem.iItem = at;
    SendNotify(hwnd, &note.hdr, CBEN_INSERTITEM);
    return at;
}

// The child checks the index. If it refuses, the function returns before the erase, which needs a
// valid position. The result is the number of items left.
LRESULT Delete(HWND hwnd, ComboExState& s, int index) {
    LRESULT left = SendMessageA(s.combo, CB_DELETESTRING, static_cast<WPARAM>(index), 0);
    if (left < 0) return CB_ERR;
    s.images.erase(s.images.begin() + index);
    NMCOMBOBOXEXA note{};
    note.ceItem.iItem = index;
    SendNotify(hwnd, &note.hdr, CBEN_DELETEITEM);
    return left;
}

// Fills in only the fields the mask names. Index -1 stands for the field: its text is the combo's
// window text, and the rest comes from the selected item. With nothing selected the other fields
// are left as they were and the answer is still TRUE.
BOOL GetItem(const ComboExState& s, COMBOBOXEXITEMA* item) {
    if (!item) return FALSE;
    int index = static_cast<int>(item->iItem);
    int count = static_cast<int>(s.images.size());
    if (index != -1 && (index < 0 || index >= count)) return FALSE;
    if (item->mask & CBEIF_TEXT) {
        std::string text = index == -1 ? WindowText(s.combo) : ComboText(s.combo, index);
        if (item->pszText && item->cchTextMax > 0) CopyToBuffer(text, item->pszText, item->cchTextMax);
    }
    int at = index == -1 ? static_cast<int>(SendMessageA(s.combo, CB_GETCURSEL, 0, 0)) : index;
    if (at >= 0 && at < count) {
        const ItemImages& images = s.images[static_cast<size_t>(at)];
        if (item->mask & CBEIF_IMAGE) item->iImage = images.image;
        if (item->mask & CBEIF_SELECTEDIMAGE) item->iSelectedImage = images.selectedImage;
        if (item->mask & CBEIF_OVERLAY) item->iOverlay = images.overlay;
        if (item->mask & CBEIF_INDENT) item->iIndent = images.indent;
        if (item->mask & CBEIF_LPARAM) item->lParam = SendMessageA(s.combo, CB_GETITEMDATA, static_cast<WPARAM>(at), 0);
    }
    return TRUE;
}

BOOL SetItem(HWND hwnd, ComboExState& s, const COMBOBOXEXITEMA* item) {
    if (!item) return FALSE;
    int index = static_cast<int>(item->iItem);
    // For the field only the text can be set; images or data named in the mask are passed over.
    if (index == -1) {
        if (item->mask & CBEIF_TEXT) SendMessageA(s.combo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(item->pszText));
        return TRUE;
    }
    if (index < 0 || index >= static_cast<int>(s.images.size())) return FALSE;
    if (item->mask & CBEIF_TEXT) {
        // The combo child has no call to rename an item: it is put back in its place.
        LRESULT cur = SendMessageA(s.combo, CB_GETCURSEL, 0, 0);
        // Deleting the string drops the item's data too, so it is read first and set again. These
        // calls go straight to the child, not through Delete and Insert, so the images entry stays
        // in place and the parent gets no CBEN_INSERTITEM or CBEN_DELETEITEM.
        LRESULT data = SendMessageA(s.combo, CB_GETITEMDATA, static_cast<WPARAM>(index), 0);
        SendMessageA(s.combo, CB_DELETESTRING, static_cast<WPARAM>(index), 0);
        SendMessageA(s.combo, CB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item->pszText ? item->pszText : ""));
        SendMessageA(s.combo, CB_SETITEMDATA, static_cast<WPARAM>(index), data);
        // Deleting the selected item clears the selection, so it is made again.
        if (cur == index) SendMessageA(s.combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    }
    ItemImages& images = s.images[static_cast<size_t>(index)];
    if (item->mask & CBEIF_IMAGE) images.image = item->iImage;
    if (item->mask & CBEIF_SELECTEDIMAGE) images.selectedImage = item->iSelectedImage;
    if (item->mask & CBEIF_OVERLAY) images.overlay = item->iOverlay;
    if (item->mask & CBEIF_INDENT) images.indent = item->iIndent;
    // Comes after the change of text, or the saved data would overwrite the new value.
    if (item->mask & CBEIF_LPARAM) SendMessageA(s.combo, CB_SETITEMDATA, static_cast<WPARAM>(index), item->lParam);
    InvalidateRect(hwnd, nullptr, TRUE);
    return TRUE;
}

void EndEdit(HWND hwnd, ComboExState& s, int why) {
    if (!s.editing) return;
    // Cleared before the parent is told, so that a focus change while it handles the notification
    // cannot end the same edit twice.
    s.editing = false;
    NMCBEENDEDITA note{};
    note.fChanged = s.changed;
    note.iNewSelection = static_cast<int>(SendMessageA(s.combo, CB_GETCURSEL, 0, 0));
    CopyToBuffer(WindowText(s.combo), note.szText, CBEMAXSTRLEN);
    note.iWhy = why;
    SendNotify(hwnd, &note.hdr, CBEN_ENDEDITA);
}

// Like a combo box, the control's own window is as tall as the combo's field; the height it was
// given goes on to the combo as the height of the open list.
void Relayout(HWND hwnd, ComboExState& s) {
    RECT own;
    RECT combo;
    GetWindowRect(hwnd, &own);
    GetWindowRect(s.combo, &combo);
    // Tells WM_WINDOWPOSCHANGING that this resize is the control's own. Without it the field's
    // height would be stored as droppedHeight: given 200 with a field of 24, the list would be
    // left with 24.
    s.relayout = true;
    SetWindowPos(hwnd, nullptr, 0, 0, own.right - own.left, combo.bottom - combo.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    s.relayout = false;
}

// The combo child's notification, reported as this control's own.
void Relay(HWND hwnd, ComboExState& s, WORD code) {
    // The two low style bits hold the combo's kind. A drop-down list has no field to type in, so
    // it never starts an edit.
    bool editable = (StyleOf(hwnd) & 0x3) != CBS_DROPDOWNLIST;
    if (code == CBN_SETFOCUS && editable && !s.editing) {
        s.editing = true;
        s.changed = false;
        NMHDR note{};
        SendNotify(hwnd, &note, CBEN_BEGINEDIT);
    }
    // The parent hears CBEN_ENDEDITA before the CBN_KILLFOCUS sent below, just as CBEN_BEGINEDIT
    // comes before CBN_SETFOCUS.
    if (code == CBN_KILLFOCUS) EndEdit(hwnd, s, CBENF_KILLFOCUS);
    if (code == CBN_EDITCHANGE) s.changed = true;
    NotifyParent(hwnd, code);
}

}  // namespace

LRESULT CALLBACK ComboBoxExProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) SetControlState(hwnd, std::make_shared<ComboExState>());
    auto s = StateOf<ComboExState>(hwnd);
    if (!s) return DefWindowProcA(hwnd, message, wParam, lParam);
    switch (message) {
        case WM_CREATE: {
            auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
            // A style that names no kind gives a drop-down combo with a text field, which agrees
            // with what Relay takes as editable.
            DWORD kind = (cs->style & 0x3) ? (cs->style & 0x3) : CBS_DROPDOWN;
            s->droppedHeight = cs->cy;
            s->combo = CreateWindowExA(0, "ComboBox", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_AUTOHSCROLL | kind, 0, 0,
                                       cs->cx, cs->cy, hwnd, nullptr, cs->hInstance, nullptr);
            if (!s->combo) return -1;
            Relayout(hwnd, *s);
            return 0;
        }
        case WM_NCCALCSIZE: return 0;  // WS_VSCROLL belongs to the list of the combo child
        case WM_WINDOWPOSCHANGING: {
            auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
            if (!(wp->flags & SWP_NOSIZE) && s->combo) {
                // A size from outside sets the list's height and goes to the child first; the
                // window then takes the height of the child's field. A request for 300 x 200 with
                // a field of 24 ends as a window of 300 x 24.
                if (!s->relayout) {
                    s->droppedHeight = wp->cy;
                    MoveWindow(s->combo, 0, 0, wp->cx, s->droppedHeight, TRUE);
                }
                RECT combo;
                GetWindowRect(s->combo, &combo);
                wp->cy = combo.bottom - combo.top;
            }
            return 0;
        }
        case WM_SIZE:
            // The height in lParam is only the field's by now, so the child gets the stored one.
            MoveWindow(s->combo, 0, 0, LOWORD(lParam), s->droppedHeight, TRUE);
            return 0;
        case WM_SETFOCUS: SetFocus(s->combo); return 0;
        case WM_ENABLE: EnableWindow(s->combo, wParam != 0); return 0;
        case WM_COMMAND:
            if (reinterpret_cast<HWND>(lParam) == s->combo) Relay(hwnd, *s, HIWORD(wParam));
            return 0;
        case CBEM_INSERTITEMA:
            return lParam ? Insert(hwnd, *s, *reinterpret_cast<const COMBOBOXEXITEMA*>(lParam)) : -1;
        case CB_ADDSTRING:
        case CB_INSERTSTRING: {
            COMBOBOXEXITEMA item{};
            item.mask = CBEIF_TEXT;
            item.iItem = message == CB_ADDSTRING ? -1 : static_cast<int>(wParam);
            item.pszText = reinterpret_cast<LPSTR>(lParam);
            return Insert(hwnd, *s, item);
        }
        case CB_DELETESTRING: return Delete(hwnd, *s, static_cast<int>(wParam));
        case CB_RESETCONTENT:
            while (!s->images.empty()) Delete(hwnd, *s, 0);
            SendMessageA(s->combo, CB_RESETCONTENT, 0, 0);
            return CB_OKAY;
        case CBEM_GETITEMA: return GetItem(*s, reinterpret_cast<COMBOBOXEXITEMA*>(lParam));
        case CBEM_SETITEMA: return SetItem(hwnd, *s, reinterpret_cast<const COMBOBOXEXITEMA*>(lParam));
        case CBEM_GETCOMBOCONTROL: return reinterpret_cast<LRESULT>(s->combo);
        case CBEM_GETEDITCONTROL: {
            COMBOBOXINFO info{sizeof(COMBOBOXINFO), {}, {}, 0, nullptr, nullptr, nullptr};
            SendMessageA(s->combo, CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(&info));
            return reinterpret_cast<LRESULT>(info.hwndItem);
        }
        case CBEM_SETEXSTYLE:
        case CBEM_SETEXTENDEDSTYLE: {
            DWORD old = s->exStyle;
            DWORD mask = message == CBEM_SETEXTENDEDSTYLE ? static_cast<DWORD>(wParam) : 0;
            // A mask of 0 replaces the whole style; otherwise only the bits in the mask change.
            // With style 5, mask 2 and lParam 3 the result is 7.
            s->exStyle = mask ? (s->exStyle & ~mask) | (static_cast<DWORD>(lParam) & mask) : static_cast<DWORD>(lParam);
            return old;
        }
        case CBEM_GETEXTENDEDSTYLE: return s->exStyle;
        case CBEM_HASEDITCHANGED: return s->changed;
        case CBEM_SETIMAGELIST: return std::exchange(s->imageList, lParam);
        case CBEM_GETIMAGELIST: return s->imageList;
        case CB_FINDSTRING: return Find(*s, static_cast<int>(wParam), reinterpret_cast<LPCSTR>(lParam), false);
        case CB_FINDSTRINGEXACT: return Find(*s, static_cast<int>(wParam), reinterpret_cast<LPCSTR>(lParam), true);
        case CB_SELECTSTRING: {
            // The search runs here, so that the case rule applies; the child only gets the index
            // found.
            int found = Find(*s, static_cast<int>(wParam), reinterpret_cast<LPCSTR>(lParam), false);
            return found < 0 ? CB_ERR : SendMessageA(s->combo, CB_SETCURSEL, static_cast<WPARAM>(found), 0);
        }
        case WM_SETFONT: {
            LRESULT result = SendMessageA(s->combo, message, wParam, lParam);
            // Another font can change the height of the field, so the window is fitted to it
            // again.
            Relayout(hwnd, *s);
            return result;
        }
        case WM_SETTEXT:
        case WM_GETTEXT:
        case WM_GETTEXTLENGTH:
        case WM_GETFONT:
        case WM_GETDLGCODE:
        case EM_SETSEL:
            return SendMessageA(s->combo, message, wParam, lParam);
        default:
            // The combo messages without a case above go to the child unchanged. Insertions and
            // deletions must not come this way, since images would miss them.
            if (message >= CB_GETEDITSEL && message <= CB_GETCOMBOBOXINFO) return SendMessageA(s->combo, message, wParam, lParam);
            return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

}  // namespace wnd

void InitCommonControls() {}

// Only the pointer is tested; the classes asked for are not read.
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init) { return init ? TRUE : FALSE; }
