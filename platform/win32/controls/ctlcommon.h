// What the built-in controls share: their font, painting, style changes without style messages,
// and the item lists of list and combo boxes.
#pragma once
#include <string>
#include <vector>

#include "platform/win32/commctrl.h"
#include "platform/win32/wndtable.h"

namespace wnd {

struct CtlBase : ControlState {
    HFONT font = nullptr;
};

// WM_SETFONT and WM_GETFONT; true when the message was one of them.
bool HandleFontMessage(CtlBase& state, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

// A paint cycle: the parent chooses the colours (ctlColor message), the text is recorded.
void PaintText(HWND hwnd, const CtlBase& state, UINT ctlColor, const std::string& text, UINT format);

HWND ParentOf(HWND hwnd);
DWORD StyleOf(HWND hwnd);
void SetStyleBits(HWND hwnd, DWORD mask, DWORD bits);  // as the control's own messages do, silently
SIZE FontCell(HFONT font);  // average character width and cell height
std::string WindowText(HWND hwnd);
RECT ClientRect(HWND hwnd);
SIZE ImageListSize(HIMAGELIST list);  // 0 x 0 without a list
int CompareNoCase(const std::string& a, const std::string& b);  // <0, 0, >0
// Whether the pointer went further from where a button went down than the system's drag distance.
bool PastDragDistance(POINT from, POINT to);

// The in-place editor of an item's label that list and tree views open: a hidden edit control
// with the text, which ends with Enter (keeping the text), Esc (dropping it) or the loss of the
// focus. The view then gets kEndLabelEdit (wParam TRUE to keep the text, lParam the editor).
constexpr UINT kEndLabelEdit = WM_USER + 0x3F0;
HWND MakeLabelEditor(HWND view, const std::string& text, const RECT& rect, HFONT font);
void ShowLabelEditor(HWND editor);   // once the parent accepted the edit: shown, focused, text selected
void CloseLabelEditor(HWND editor);  // hidden (the focus goes back to the view) and destroyed
bool IsLabelEditor(HWND hwnd);       // its notifications stay with the view

struct ListItem {
    std::string text;
    LPARAM data = 0;
    bool selected = false;
    int height = 0;  // of an item of a variable-height owner-drawn list
};

// The items of a list or combo box. Searches compare without regard to case unless asked.
struct ItemList {
    std::vector<ListItem> items;

    int Count() const { return static_cast<int>(items.size()); }
    bool Valid(int index) const { return index >= 0 && index < Count(); }
    int Insert(int index, const std::string& text);  // -1: at the end; LB_ERR when out of range
    // The place of a new item in a sorted list: compare(i) answers how item i compares with the
    // new one (<0, 0, >0); a binary search, as the system's lists do it.
    template <class Compare>
    int SortedPlace(Compare compare) const {
        int low = 0, high = Count() - 1;
        while (low <= high) {
            int mid = (low + high) / 2;
            int c = compare(mid);
            if (c == 0) return mid;
            if (c > 0)
                high = mid - 1;
            else
                low = mid + 1;
        }
        return low;
    }
    int InsertSorted(const std::string& text);
    int Find(int start, const char* text, bool exact, bool caseSensitive) const;
    int GetText(int index, LPSTR buffer) const;  // length, or LB_ERR
};

}  // namespace wnd
