/*
 * Provides what several control classes need: font messages, painting, window lookups, text
 * comparison, the in-place label editor and the item list. Parent and style lookups hold the
 * window table's lock for one call only and hand out plain values. The label editor is an ordinary
 * edit control whose window procedure is replaced by LabelEditorProc; the old procedure is kept in
 * a window property, which also marks the window as a label editor. It goes from MakeLabelEditor
 * to ShowLabelEditor, then reports its end to the view, which closes it.
 */
#include "platform/win32/controls/ctlcommon.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace wnd {

// Writes the result only when it answers true. The font handle is stored but not owned: nothing
// here deletes it.
bool HandleFontMessage(CtlBase& state, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_SETFONT) {
        state.font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
        *result = 0;
        return true;
    }
    if (message == WM_GETFONT) {
        *result = reinterpret_cast<LRESULT>(state.font);
        return true;
    }
    return false;
}

void PaintText(HWND hwnd, const CtlBase& state, UINT ctlColor, const std::string& text, UINT format) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    // Selected before the parent is asked, so that the parent's handler can still choose another
    // font.
    if (state.font) SelectObject(dc, state.font);
    if (HWND parent = ParentOf(hwnd)) SendMessageA(parent, ctlColor, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd));
    if (!text.empty()) {
        RECT r = ps.rcPaint;
        DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r, format);
    }
    EndPaint(hwnd, &ps);
}

HWND ParentOf(HWND hwnd) {
    Lock lock(TableMutex());
    Wnd* w = FindLocked(hwnd);
    return (w && !IsTopLevelLocked(w)) ? w->parent : nullptr;
}

DWORD StyleOf(HWND hwnd) {
    Lock lock(TableMutex());
    Wnd* w = FindLocked(hwnd);
    return w ? w->style : 0;
}

// Bits outside the mask keep their value: style 5 with mask 6 and bits 10 becomes 3.
void SetStyleBits(HWND hwnd, DWORD mask, DWORD bits) {
    Lock lock(TableMutex());
    if (Wnd* w = FindLocked(hwnd)) w->style = (w->style & ~mask) | (bits & mask);
}

SIZE FontCell(HFONT font) {
    TEXTMETRICA tm;
    FontMetrics(font ? font : SystemFont(), &tm);
    return SIZE{tm.tmAveCharWidth, tm.tmHeight};
}

namespace {

constexpr char kEditorProc[] = "LabelEditorProc";

LRESULT CALLBACK LabelEditorProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
    auto original = reinterpret_cast<WNDPROC>(GetPropA(edit, kEditorProc));
    if (!original) return DefWindowProcA(edit, message, wParam, lParam);
    HWND view = ParentOf(edit);
    switch (message) {
        // Asks for all keys, or a dialog would take Enter and Esc for its own buttons.
        case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTALLKEYS;
        case WM_KEYDOWN:
            if (wParam == VK_RETURN || wParam == VK_ESCAPE) {
                // The view may destroy the editor during this call, so the code returns without
                // touching the window again.
                SendMessageA(view, kEndLabelEdit, wParam == VK_RETURN, reinterpret_cast<LPARAM>(edit));
                return 0;
            }
            break;
        case WM_CHAR:
            // The key press has already dealt with these two, so their characters must not reach
            // the edit.
            if (wParam == '\r' || wParam == 0x1B) return 0;
            break;
        case WM_KILLFOCUS: {
            // The edit handles the loss of focus first, since the message after it may destroy the
            // window. Closing the editor can bring this message again; LabelEditSession has
            // cleared edit_ by then and ignores it, so a text dropped with Esc is not saved after
            // all.
            LRESULT r = CallWindowProcA(original, edit, message, wParam, lParam);
            SendMessageA(view, kEndLabelEdit, TRUE, reinterpret_cast<LPARAM>(edit));
            return r;
        }
        case WM_NCDESTROY:
            SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
            RemovePropA(edit, kEditorProc);
            break;
        default: break;
    }
    return CallWindowProcA(original, edit, message, wParam, lParam);
}

}  // namespace

HWND MakeLabelEditor(HWND view, const std::string& text, const RECT& rect, HFONT font) {
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(view, GWLP_HINSTANCE));
    HWND edit = CreateWindowExA(0, "Edit", text.c_str(), WS_CHILD | WS_BORDER | ES_AUTOHSCROLL | ES_LEFT, rect.left, rect.top,
                                rect.right - rect.left, rect.bottom - rect.top, view, nullptr, instance, nullptr);
    if (!edit) return nullptr;
    SendMessageA(edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // The property must be there before the procedure is replaced, because LabelEditorProc finds
    // the original through it.
    SetPropA(edit, kEditorProc, reinterpret_cast<HANDLE>(GetWindowLongPtrA(edit, GWLP_WNDPROC)));
    SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&LabelEditorProc));
    return edit;
}

bool IsLabelEditor(HWND hwnd) { return hwnd && GetPropA(hwnd, kEditorProc) != nullptr; }

void ShowLabelEditor(HWND editor) {
    ShowWindow(editor, SW_SHOWNORMAL);
    SetFocus(editor);
    SendMessageA(editor, EM_SETSEL, 0, -1);
}

void CloseLabelEditor(HWND editor) {
    // The editor may be gone already if the parent destroyed it while hearing of the edit's end.
    if (!IsWindow(editor)) return;
    ShowWindow(editor, SW_HIDE);
    DestroyWindow(editor);
}

std::string WindowText(HWND hwnd) {
    std::string text(static_cast<size_t>(std::max(GetWindowTextLengthA(hwnd), 0)) + 1, '\0');
    GetWindowTextA(hwnd, text.data(), static_cast<int>(text.size()));
    // Cuts the text at its first null, which drops the spare byte and any length announced but not
    // filled.
    text.resize(std::strlen(text.c_str()));
    return text;
}

RECT ClientRect(HWND hwnd) {
    RECT r{};
    GetClientRect(hwnd, &r);
    return r;
}

SIZE ImageListSize(HIMAGELIST list) {
    int cx = 0, cy = 0;
    if (list) ImageList_GetIconSize(list, &cx, &cy);
    return SIZE{cx, cy};
}

int CompareNoCase(const std::string& a, const std::string& b) {
    std::string x = LowerCase(a), y = LowerCase(b);
    return x < y ? -1 : x > y ? 1 : 0;
}

bool PastDragDistance(POINT from, POINT to) {
    // One axis is enough, and the distance must be exceeded: with a limit of 4, a move of 4 is no
    // drag but 5 is.
    return std::abs(to.x - from.x) > GetSystemMetrics(SM_CXDRAG) || std::abs(to.y - from.y) > GetSystemMetrics(SM_CYDRAG);
}

int ItemList::Insert(int index, const std::string& text) {
    if (index == -1) index = Count();
    if (index < 0 || index > Count()) return LB_ERR;
    items.insert(items.begin() + index, ListItem{text, 0, false});
    return index;
}

// Expects the list to be in this order already. Equal texts are stepped over, so a new one lands
// behind them: "pear" put into "apple", "Pear" gets index 2.
int ItemList::InsertSorted(const std::string& text) {
    std::string key = LowerCase(text);
    int i = 0;
    while (i < Count() && LowerCase(items[static_cast<size_t>(i)].text) <= key) ++i;
    return Insert(i, text);
}

// The item at start comes last: with 3 items and a start of 1 the order is 2, 0, 1. An invalid
// start begins at 0.
int ItemList::Find(int start, const char* text, bool exact, bool caseSensitive) const {
    if (!text || items.empty()) return LB_ERR;
    std::string wanted = caseSensitive ? std::string(text) : LowerCase(text);
    int n = Count();
    int first = Valid(start) ? start + 1 : 0;
    for (int k = 0; k < n; ++k) {
        const std::string& item = items[static_cast<size_t>((first + k) % n)].text;
        std::string candidate = caseSensitive ? item : LowerCase(item);
        if (exact ? candidate == wanted : candidate.compare(0, wanted.size(), wanted) == 0) return (first + k) % n;
    }
    return LB_ERR;
}

int ItemList::GetText(int index, LPSTR buffer) const {
    if (!Valid(index)) return LB_ERR;
    const std::string& text = items[static_cast<size_t>(index)].text;
    // Copies the terminating null too, so the buffer needs one byte more than the length returned.
    // A null buffer only asks for the length.
    if (buffer) std::memcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<int>(text.size());
}

}  // namespace wnd
