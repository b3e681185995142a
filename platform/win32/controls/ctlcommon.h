// What the built-in controls share: their font, painting, style changes without style messages,
// and the item lists of list and combo boxes.
#pragma once
#include <string>
#include <utility>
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

// The label editing of a list or tree view, whose items are of type Item (a row or an item
// handle, with a value that stands for none): the editor open on one item, and the edit that a
// click on a selected label asks for, which opens once the double-click time has passed without a
// second click (on the view's timer of the given id). The view adds what is its own: which item
// may be edited, what the parent is told, and where a kept text goes.
template <class Item>
class LabelEditSession {
public:
    LabelEditSession(UINT_PTR timer, Item none) : timer_(timer), none_(none), item_(none), pending_(none) {}

    HWND Editor() const { return edit_; }
    bool Editing() const { return edit_ != nullptr; }
    // The item being edited; the view moves it when rows move.
    Item& Edited() { return item_; }

    // Opens the editor on the item. The editor exists while the parent hears of the edit, so that
    // it may limit it: refused() tells the parent and answers whether it refused.
    template <class Refused>
    HWND Open(HWND view, Item item, const std::string& text, const RECT& rect, HFONT font, Refused refused) {
        HWND edit = MakeLabelEditor(view, text, rect, font);
        if (!edit) return nullptr;
        edit_ = edit;
        item_ = item;
        if (refused() || !IsWindow(edit)) {
            edit_ = nullptr;
            item_ = none_;
            if (IsWindow(edit)) DestroyWindow(edit);
            return nullptr;
        }
        ShowLabelEditor(edit);
        return edit;
    }

    // Ends the edit, keeping the typed text when save is set: told(item, text) tells the parent,
    // with no text when the edit was dropped, and stores a text it keeps. FALSE when no edit was
    // open or it is ending already.
    template <class Told>
    BOOL End(bool save, Told told) {
        if (!edit_ || ending_) return FALSE;
        ending_ = true;
        HWND edit = edit_;
        std::string text = save ? WindowText(edit) : std::string();
        told(item_, save ? &text : nullptr);
        edit_ = nullptr;
        item_ = none_;
        CloseLabelEditor(edit);
        ending_ = false;
        return TRUE;
    }

    // A click on a selected label asks for its edit after the double-click time.
    void Ask(HWND view, Item item) {
        pending_ = item;
        SetTimer(view, timer_, GetDoubleClickTime(), nullptr);
    }
    // A further click (or a double click) takes the request back.
    void Withdraw(HWND view) {
        KillTimer(view, timer_);
        pending_ = none_;
    }
    // An item that goes is no longer asked for.
    void Forget(Item item) {
        if (pending_ == item) pending_ = none_;
    }
    void ForgetAsked() { pending_ = none_; }

    // The messages of the editor and of the view's timers: true when the message was one of them,
    // which then answers 0. end(save) ends the edit; when the request's time has come, open(item)
    // opens it, if canOpen(item) still allows and the view has the focus.
    template <class EndEdit, class CanOpen, class OpenEdit>
    bool Handle(HWND view, UINT message, WPARAM wParam, LPARAM lParam, EndEdit end, CanOpen canOpen, OpenEdit open) {
        switch (message) {
            case kEndLabelEdit:
                if (reinterpret_cast<HWND>(lParam) == edit_) end(wParam != 0);
                return true;
            case WM_COMMAND: return IsLabelEditor(reinterpret_cast<HWND>(lParam));
            case WM_TIMER:
                if (wParam != timer_) return true;
                KillTimer(view, timer_);
                if (canOpen(pending_) && GetFocus() == view) open(std::exchange(pending_, none_));
                return true;
            default: return false;
        }
    }

private:
    UINT_PTR timer_;
    Item none_;
    HWND edit_ = nullptr;
    Item item_;
    Item pending_;
    bool ending_ = false;
};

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
