// Dialogs: templates in dialog units turned into windows, the default dialog procedure with the
// default push button, keyboard navigation, modal loops and the dialog-item calls.
#include <algorithm>
#include <atomic>
#include <cctype>
#include <climits>
#include <cstring>
#include <map>
#include <string>

#include "platform/win32/dlgres.h"
#include "platform/win32/w32util.h"
#include "platform/win32/wndtable.h"

namespace wnd {
namespace {

// The class name that Windows itself uses for dialogs.
constexpr char kDialogClass[] = "#32770";

std::atomic<headless::MODALIDLEHOOK> g_idleHook{nullptr};

std::map<HINSTANCE, std::vector<const DLGRESOURCE*>>& Resources() {
    // The map is allocated once and not freed, so no destructor can take it away from code still
    // running at exit. Callers hold the table lock, and the map stores pointers to the templates,
    // not copies.
    static auto* resources = new std::map<HINSTANCE, std::vector<const DLGRESOURCE*>>;
    return *resources;
}

// The caller must hold the table lock, and the pointer is good just for as long as it does,
// because the state belongs to the window. Null means an unknown window or one that is no dialog.
DialogState* DialogLocked(HWND hwnd) {
    Wnd* w = FindLocked(hwnd);
    return w ? w->dialog.get() : nullptr;
}

// Makes sure a window has dialog state: the standard class gets it at creation, a dialog of
// its own class when its procedure first calls DefDlgProc.
void EnsureDialogState(HWND hwnd) {
    Lock lock(TableMutex());
    Wnd* w = FindLocked(hwnd);
    if (w && !w->dialog) w->dialog = std::make_unique<DialogState>();
}

// With a message, the control can answer for that particular key; without one, wParam and lParam
// are 0 and it describes itself in general.
UINT DlgCode(HWND hwnd, const MSG* msg = nullptr) {
    return static_cast<UINT>(SendMessageA(hwnd, WM_GETDLGCODE, msg ? msg->wParam : 0, reinterpret_cast<LPARAM>(msg)));
}

// The control that holds hwnd: the lowest window from hwnd up whose parent is the dialog or a
// control parent inside it (a child dialog made with DS_CONTROL); null outside the dialog.
HWND ControlOf(HWND dialog, HWND hwnd) {
    Lock lock(TableMutex());
    if (hwnd == dialog || !IsDescendantLocked(dialog, hwnd)) return nullptr;
    // Climbs until the parent is the dialog or a control parent. For the edit field inside a combo
    // box, the field's parent is neither, so the loop goes up one step and returns the combo box.
    for (Wnd* w = FindLocked(hwnd); w && w->handle != dialog; w = FindLocked(w->parent)) {
        Wnd* p = FindLocked(w->parent);
        if (!p) break;
        if (p->handle == dialog || (p->exStyle & WS_EX_CONTROLPARENT)) return w->handle;
    }
    return nullptr;
}

// Returns a copy, because callers send messages while they walk the list and a handler may change
// the children.
std::vector<HWND> Children(HWND dialog) {
    Lock lock(TableMutex());
    Wnd* d = FindLocked(dialog);
    return d ? d->children : std::vector<HWND>{};
}

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_STYLE)); }

// Looks at the window's own style bits, not at its ancestors. Controls of a dialog that is still
// hidden therefore count, which the choice of the first focus at creation relies on.
bool IsNavigable(HWND hwnd) {
    DWORD s = StyleOf(hwnd);
    return (s & WS_VISIBLE) && !(s & WS_DISABLED);
}

// Focus given the dialog's way: an edit field gets all its text selected.
void DialogSetFocus(HWND control) {
    if (!control) return;
    if (DlgCode(control) & DLGC_HASSETSEL) SendMessageA(control, EM_SETSEL, 0, -1);
    SetFocus(control);
}

// A button is touched when it reports the opposite look. Controls that are no push buttons report
// neither code and are left alone, as are buttons that already look right.
void SetButtonLook(HWND button, bool isDefault) {
    UINT code = DlgCode(button);
    if (isDefault && (code & DLGC_UNDEFPUSHBUTTON)) SendMessageA(button, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    if (!isDefault && (code & DLGC_DEFPUSHBUTTON)) SendMessageA(button, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
}

// The push button that looks like the default: the focused one, else the dialog's default id.
void UpdateDefaultLook(HWND dialog, HWND focusControl) {
    // A focused push button takes the look without becoming the dialog's default id. When the
    // focus moves on to another kind of control, the look goes back to the button that DM_GETDEFID
    // names.
    UINT focusCode = focusControl ? DlgCode(focusControl) : 0;
    HWND chosen = nullptr;
    if (focusCode & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
        chosen = focusControl;
    } else {
        LRESULT def = SendMessageA(dialog, DM_GETDEFID, 0, 0);
        if (HIWORD(def) == DC_HASDEFID) chosen = GetDlgItem(dialog, LOWORD(def));
    }
    // The other buttons lose the look before the chosen one gets it, so two defaults are not shown
    // together.
    for (HWND c : Children(dialog))
        if (c != chosen) SetButtonLook(c, false);
    if (chosen) SetButtonLook(chosen, true);
}

bool IsDialog(HWND hwnd) {
    Lock lock(TableMutex());
    return DialogLocked(hwnd) != nullptr;
}

// A plain window's default push button: the child that says it is one.
HWND DefaultPushButton(HWND window) {
    for (HWND c : Children(window))
        if (DlgCode(c) & DLGC_DEFPUSHBUTTON) return c;
    return nullptr;
}

// One comparison checks three bits: WS_TABSTOP and WS_VISIBLE must be set and WS_DISABLED must be
// clear.
bool IsTabStop(HWND hwnd) { return (StyleOf(hwnd) & (WS_TABSTOP | WS_VISIBLE | WS_DISABLED)) == (WS_TABSTOP | WS_VISIBLE); }

// The windows of a dialog in tab order: its controls as created, each control parent (a child
// dialog made with DS_CONTROL) that can take the focus followed by its own controls.
void TabOrder(HWND level, std::vector<HWND>& out) {
    for (HWND c : Children(level)) {
        out.push_back(c);
        // A hidden or disabled control parent is still listed itself, but its controls are left
        // out, so Tab cannot land inside it.
        if ((GetWindowLongPtrA(c, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) && IsNavigable(c)) TabOrder(c, out);
    }
}

// The group of a control among its siblings: the controls from the nearest WS_GROUP one at or
// before it up to the next WS_GROUP one, counted round the list as the dialog manager does (a
// list without any WS_GROUP is one group).
std::vector<HWND> GroupOf(HWND control) {
    HWND parent = GetAncestor(control, GA_PARENT);
    std::vector<HWND> all = Children(parent);
    size_t n = all.size();
    size_t at = static_cast<size_t>(std::find(all.begin(), all.end(), control) - all.begin());
    // A control that is not among its parent's children forms a group of its own.
    if (at == n) return {control};
    size_t start = 0;
    for (size_t k = 0; k < n; ++k) {
        // Walks backwards from the control, adding n so that the unsigned index cannot fall below
        // 0. With five controls, the control at 1 and WS_GROUP on 3 alone, it visits 1, 0, 4, 3
        // and starts the group at 3.
        size_t i = (at + n - k) % n;
        if (StyleOf(all[i]) & WS_GROUP) {
            start = i;
            break;
        }
    }
    std::vector<HWND> group{all[start]};
    // Collects forwards from the start until the next WS_GROUP or one full round. In the same
    // example the group becomes 3, 4, 0, 1, 2.
    for (size_t k = 1; k < n && !(StyleOf(all[(start + k) % n]) & WS_GROUP); ++k) group.push_back(all[(start + k) % n]);
    return group;
}

// The first single ampersand decides, and a doubled one is literal text: "Save && E&xit" answers
// to x. A lone ampersand at the end has no letter after it. Characters of 0x80 and above do not
// match, since the text is compared byte by byte.
bool HasMnemonic(const std::string& text, uint32_t ch) {
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        unsigned char c = static_cast<unsigned char>(text[i + 1]);
        return ch < 0x80 && std::tolower(c) == std::tolower(static_cast<int>(ch));
    }
    return false;
}

std::string TextOf(HWND hwnd) {
    int n = GetWindowTextLengthA(hwnd);
    std::string s(static_cast<size_t>(std::max(n, 0)) + 1, '\0');
    GetWindowTextA(hwnd, s.data(), n + 1);
    // The text may have become shorter between the two calls, so the string is cut at the
    // terminator actually written.
    s.resize(std::strlen(s.c_str()));
    return s;
}

// Finds the control whose label carries the letter and acts by its kind: a label passes the focus
// on, a button is clicked, another control gets the focus. False means that no control matched and
// the key is still free.
bool HandleMnemonic(HWND dialog, HWND from, uint32_t ch) {
    std::vector<HWND> all = Children(dialog);
    if (all.empty()) return false;
    HWND current = ControlOf(dialog, from);
    auto start = std::find(all.begin(), all.end(), current);
    // The search starts behind the current control and wraps round, so pressing a shared letter
    // again moves to the next match. With five controls and the focus at 3, the order is 4, 0, 1,
    // 2, 3.
    size_t first = start == all.end() ? 0 : static_cast<size_t>(start - all.begin()) + 1;
    for (size_t k = 0; k < all.size(); ++k) {
        HWND c = all[(first + k) % all.size()];
        if (!IsNavigable(c)) continue;
        UINT code = DlgCode(c);
        DWORD style = StyleOf(c);
        if ((code & DLGC_STATIC) && (style & SS_NOPREFIX) && (style & SS_TYPEMASK) != SS_ICON) continue;
        if (!HasMnemonic(TextOf(c), ch)) continue;
        if (code & DLGC_STATIC) {
            // A label hands the focus to the next control that can take it.
            HWND next = GetNextDlgTabItem(dialog, c, FALSE);
            // The first usable control after the label that is no label itself wins, even if it is
            // not a tab stop. The next tab stop found above is the fallback.
            auto pos = std::find(all.begin(), all.end(), c);
            for (auto it = pos + 1; it != all.end(); ++it) {
                if (IsNavigable(*it) && !(DlgCode(*it) & DLGC_STATIC)) {
                    next = *it;
                    break;
                }
            }
            DialogSetFocus(next);
        } else if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
            // A push button is clicked without being given the focus here, while check boxes and
            // radio buttons below get the focus first.
            SendMessageA(c, BM_CLICK, 0, 0);
        } else if (code & DLGC_BUTTON) {
            DialogSetFocus(c);
            SendMessageA(c, BM_CLICK, 0, 0);
        } else {
            DialogSetFocus(c);
        }
        return true;
    }
    return false;
}

// The tab stop after (or before) a control in the dialog's tab order, round the order. From no
// control it starts at the beginning, or backwards at the end, which is where Shift+Tab goes when
// no control has the focus.
HWND NextTabItem(HWND dialog, HWND control, bool previous) {
    if (!IsWindow(dialog)) return nullptr;
    if (control == dialog) control = nullptr;  // the dialog itself starts at the beginning too
    HWND current = control ? ControlOf(dialog, control) : nullptr;
    std::vector<HWND> order;
    TabOrder(dialog, order);
    long n = static_cast<long>(order.size());
    auto pos = std::find(order.begin(), order.end(), current);
    // The start lies just outside the list when there is no control: -1 makes the first forward
    // step land on 0, and n makes the first backward step land on n - 1.
    long start = pos == order.end() ? (previous ? n : -1) : static_cast<long>(pos - order.begin());
    for (long k = 1; k <= n; ++k) {
        // The remainder of a negative number is negative in C++, so n is added and the remainder
        // taken again. Going back from 0 among four, -1 % 4 is -1 and the index becomes 3. The
        // last turn comes back to the starting control.
        long i = ((start + (previous ? -k : k)) % n + n) % n;
        if (IsTabStop(order[static_cast<size_t>(i)])) return order[static_cast<size_t>(i)];
    }
    // Without any tab stop the focus stays where it is; this is null when there was no control to
    // start from.
    return current;
}

// The look of the default push button in a window that is no dialog, which has no default id of
// its own: Tab onto a push button makes it look like the default, so that Enter presses it; when
// the focus goes on to another control the look goes back to the button that had it before.
void MovePlainDefaultLook(HWND window, HWND focusControl) {
    bool pushButton = DlgCode(focusControl) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON);
    // The present holder of the look has to be found before any button changes, since it may
    // become lookHome below.
    HWND current = DefaultPushButton(window);
    HWND chosen;
    {
        Lock lock(TableMutex());
        Wnd* w = FindLocked(window);
        if (!w) return;
        if (pushButton) {
            // The home button is recorded on the first move alone. Going on from one push button
            // to another must not replace it, or the look could not return to the original
            // default.
            if (!w->lookMoved) w->lookHome = current;
            w->lookMoved = true;
            chosen = focusControl;
        } else if (w->lookMoved) {
            w->lookMoved = false;
            // The remembered button may have been destroyed meanwhile, and then no button gets the
            // look back.
            chosen = FindLocked(w->lookHome) ? w->lookHome : nullptr;
        } else {
            return;
        }
    }
    for (HWND c : Children(window))
        if (c != chosen) SetButtonLook(c, false);
    if (chosen) SetButtonLook(chosen, true);
}

// The control that takes the focus when nothing chose one: the first tab stop, else the first
// control that can take the focus.
HWND FirstFocus(HWND dialog) {
    HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
    return first ? first : GetNextDlgGroupItem(dialog, nullptr, FALSE);
}

// A dialog keeps the control that had the focus when it was deactivated or hidden.
void SaveFocus(HWND dialog) {
    HWND focus = GetFocus();
    Lock lock(TableMutex());
    DialogState* d = DialogLocked(dialog);
    // A focus outside the dialog does not overwrite savedFocus. When a dialog is deactivated and
    // then hidden, the second call therefore keeps what the first one saved.
    if (d && focus && focus != dialog && IsDescendantLocked(dialog, focus)) d->savedFocus = focus;
}

// Activation gives the saved control its focus back when one was saved; focus given to the
// dialog itself goes to the saved control, else the first tab stop (edit text selected).
void RestoreFocus(HWND dialog, bool justActivate) {
    HWND target;
    {
        Lock lock(TableMutex());
        Wnd* w = FindLocked(dialog);
        DialogState* d = w ? w->dialog.get() : nullptr;
        // An ended or minimized dialog must not pull the focus back to its controls.
        if (!d || d->ended || (w->style & WS_MINIMIZE)) return;
        // The saved handle is taken out of the state, so it is used once. It is looked up again
        // because the control may have been destroyed or moved to another parent since.
        Wnd* saved = FindLocked(std::exchange(d->savedFocus, nullptr));
        target = (saved && IsDescendantLocked(dialog, saved->handle) && saved->handle != dialog) ? saved->handle : nullptr;
    }
    if (!target && !justActivate) target = FirstFocus(dialog);
    if (!target) return;
    // Plain SetFocus on activation leaves the selection of an edit field as the user had it;
    // DialogSetFocus would select all its text.
    if (justActivate)
        SetFocus(target);
    else
        DialogSetFocus(target);
}

SIZE BaseUnitsOf(HFONT font) {
    TEXTMETRICA tm;
    FontMetrics(font ? font : SystemFont(), &tm);
    return SIZE{tm.tmAveCharWidth, tm.tmHeight};
}

RECT ToPixels(SIZE base, int x, int y, int cx, int cy) {
    // A horizontal unit is a quarter of the base width, a vertical one an eighth of the base
    // height: with a base of 6 by 13, (8,8) becomes (12,13). The size is converted apart from the
    // position, so rounding gives equal controls equal sizes wherever they stand.
    int left = MulDiv(x, base.cx, 4), top = MulDiv(y, base.cy, 8);
    return RECT{left, top, left + MulDiv(cx, base.cx, 4), top + MulDiv(cy, base.cy, 8)};
}

// The entries that the template gives a combo box or list box.
void AddTemplateItems(HWND control, const DLGCONTROL& c) {
    if (!c.items) return;
    UINT add = 0;
    if (w32::EqualNoCase(c.className, "ComboBox")) add = CB_ADDSTRING;
    else if (w32::EqualNoCase(c.className, "ListBox")) add = LB_ADDSTRING;
    if (!add) return;
    // The items lie one after another, each with its terminator, and an empty string ends the
    // list: "One\0Two\0\0" adds two entries.
    for (const char* item = c.items; *item; item += std::strlen(item) + 1)
        SendMessageA(control, add, 0, reinterpret_cast<LPARAM>(item));
}

// Creates the window hidden, stores its state, creates the controls and sends WM_INITDIALOG before
// the dialog is shown. A modal dialog is left hidden for RunModalLoop to show. The result is null
// if the dialog was destroyed on the way, for example by its own procedure.
HWND CreateDialogInternal(HINSTANCE instance, const DLGRESOURCE* t, HWND parent, DLGPROC proc, LPARAM param,
                          bool modal) {
    if (!t) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    DWORD style = t->style;
    DWORD exStyle = t->exStyle;
    // A template that names a font counts as having DS_SETFONT even if its style lacks the bit.
    if (t->fontName) style |= DS_SETFONT;
    if (style & DS_MODALFRAME) exStyle |= WS_EX_DLGMODALFRAME;
    if (style & DS_CONTEXTHELP) exStyle |= WS_EX_CONTEXTHELP;
    if (style & DS_CONTROL) {
        // A dialog used as a control has no title bar of its own, and the control parent style
        // lets TabOrder and ControlOf look inside it.
        style &= ~(WS_CAPTION | WS_SYSMENU);
        exStyle |= WS_EX_CONTROLPARENT;
    }
    HFONT font = nullptr;
    bool ownsFont = false;
    if ((style & DS_SETFONT) && t->fontName) {
        // Converts points to pixels at 96 per inch: 8 points give 10.67, rounded to 11. The
        // negative height asks for the size of the characters, without the font's internal
        // leading.
        font = CreateFontA(-MulDiv(t->pointSize, 96, 72), 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0,
                           DEFAULT_QUALITY, DEFAULT_PITCH, t->fontName);
        ownsFont = true;
    }
    SIZE base = BaseUnitsOf(font);
    // A child window has no menu. The same argument of CreateWindowExA carries its id instead.
    HMENU menu = !(style & WS_CHILD) && t->menu ? LoadMenuA(instance, MAKEINTRESOURCEA(t->menu)) : nullptr;
    RECT r = ToPixels(base, t->x, t->y, t->cx, t->cy);
    // The template gives the size of the client area. Moved to the origin and then widened by the
    // frame, the rectangle has the frame's thickness as a negative left and top.
    OffsetRect(&r, -r.left, -r.top);
    AdjustWindowRectEx(&r, style, menu != nullptr, exStyle);
    int width = r.right - r.left, height = r.bottom - r.top;
    POINT pos{MulDiv(t->x, base.cx, 4), MulDiv(t->y, base.cy, 8)};
    if (style & WS_CHILD) {
        // A child is moved out by its frame, so that its client area starts at the template
        // position. With a frame of 3 and a position of 20, the window starts at 17.
        pos.x += r.left;
        pos.y += r.top;
    } else if (style & DS_CENTER) {
        RECT work;
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
        pos = {work.left + (work.right - work.left - width) / 2, work.top + (work.bottom - work.top - height) / 2};
    } else if (parent && !(style & DS_ABSALIGN)) {
        ClientToScreen(GetAncestor(parent, GA_ROOT), &pos);  // relative to the owner's client area
    }
    // WS_VISIBLE is withheld so that the controls and WM_INITDIALOG are finished before anything
    // appears on the screen.
    HWND dialog = CreateWindowExA(exStyle, t->className ? t->className : kDialogClass, t->caption ? t->caption : "",
                                  style & ~WS_VISIBLE, pos.x, pos.y, width, height, parent,
                                  (style & WS_CHILD) ? reinterpret_cast<HMENU>(static_cast<uintptr_t>(t->id)) : menu,
                                  instance, reinterpret_cast<LPVOID>(param));
    if (!dialog) {
        // Font and menu still belong to this function here, because no dialog state exists yet to
        // take them over.
        if (ownsFont) DeleteObject(font);
        if (menu) DestroyMenu(menu);
        return nullptr;
    }
    EnsureDialogState(dialog);
    {
        Lock lock(TableMutex());
        DialogState* d = DialogLocked(dialog);
        // Messages sent while the window was being created were answered without the procedure,
        // which is known to DefDlgProcA from here on.
        d->proc = proc;
        d->templateId = t->id;
        d->font = font;
        d->ownsFont = ownsFont;
        d->templateMenu = menu;
        // A modal loop shows its dialog whether or not the template asked for WS_VISIBLE.
        d->showPending = modal;
    }
    if (font) SendMessageA(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    UINT defId = IDOK;
    bool defFound = false;
    for (uint32_t i = 0; i < t->controlCount; ++i) {
        const DLGCONTROL& c = t->controls[i];
        RECT cr = ToPixels(base, c.x, c.y, c.cx, c.cy);
        HWND control = CreateWindowExA(c.exStyle | WS_EX_NOPARENTNOTIFY, c.className, c.text ? c.text : "",
                                       c.style | WS_CHILD, cr.left, cr.top, cr.right - cr.left, cr.bottom - cr.top, dialog,
                                       reinterpret_cast<HMENU>(static_cast<intptr_t>(c.id)), instance, nullptr);
        if (!control) {
            // With DS_NOFAILCREATE the dialog goes on without the control. Otherwise one failed
            // control takes the whole dialog down, with the controls already made.
            if (style & DS_NOFAILCREATE) continue;
            DestroyWindow(dialog);
            return nullptr;
        }
        if (font) SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        AddTemplateItems(control, c);
        // The first control that reports itself as the default push button decides; later ones are
        // ignored, and without any the id stays IDOK.
        if (!defFound && (DlgCode(control) & DLGC_DEFPUSHBUTTON)) {
            defId = static_cast<UINT>(c.id);
            defFound = true;
        }
    }
    {
        Lock lock(TableMutex());
        // Stored before WM_INITDIALOG, so that a DM_SETDEFID sent by the procedure is not
        // overwritten. The state is looked up again because the messages sent above can run code
        // that destroys the dialog.
        if (DialogState* d = DialogLocked(dialog)) d->defId = defId;
    }
    HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
    // A zero answer means that the procedure has set the focus itself, so it is left alone.
    // IsWindow is asked after the message, since the procedure may have destroyed the dialog.
    if (SendMessageA(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param) && IsWindow(dialog)) {
        // The first control is searched again because the procedure may have disabled or hidden
        // the one passed to it.
        if ((first = FirstFocus(dialog))) DialogSetFocus(first);
    }
    if (!modal && (t->style & WS_VISIBLE) && IsWindow(dialog)) ShowWindow(dialog, SW_SHOWNORMAL);
    return IsWindow(dialog) ? dialog : nullptr;
}

bool DialogEnded(HWND dialog) {
    Lock lock(TableMutex());
    DialogState* d = DialogLocked(dialog);
    // A destroyed window has no state and counts as ended, which lets its modal loop stop.
    return !d || d->ended;
}

void ProcessModal(const ModalFrame* frame, MSG* msg) {
    // A caller's own process function takes over the message completely, including translating and
    // dispatching it.
    if (frame && frame->process) {
        frame->process(frame->context, msg);
        return;
    }
    HWND dialog = frame ? frame->dialog : nullptr;
    // Outside a modal loop, the message's own top-level window is tried as the dialog, so modeless
    // dialogs get keyboard navigation too.
    if (!dialog && msg->hwnd) {
        HWND top = GetAncestor(msg->hwnd, GA_ROOT);
        Lock lock(TableMutex());
        if (DialogLocked(top)) dialog = top;
    }
    // Messages for other windows of the thread make this return FALSE and are dispatched normally,
    // so those windows go on painting during the loop.
    if (dialog && IsDialogMessageA(dialog, msg)) return;
    TranslateMessage(msg);
    DispatchMessageA(msg);
}

// Copies the last entry of the thread's stack of modal loops, so the caller can use it after the
// lock is gone.
bool InnermostFrame(ModalFrame* out) {
    Lock lock(TableMutex());
    auto& modal = CurrentThreadLocked(lock).modal;
    if (modal.empty()) return false;
    *out = modal.back();
    return true;
}

int ParseInt(const std::string& text, bool isSigned, bool* ok) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (isSigned && i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    size_t digits = i;
    uint64_t value = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        value = value * 10 + static_cast<uint64_t>(text[i++] - '0');
        // Stops just past 32 bits, long before the 64-bit value could overflow. The value is then
        // above either limit, so the number is refused.
        if (value > 0x100000000ULL) break;
    }
    size_t end = i;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    // Accepts blanks around the number but nothing else: " -12 " is -12, while "12a", an empty
    // text and an unsigned "-1" fail. The negative limit is one larger, so -2147483648 is accepted
    // and 2147483648 is not.
    uint64_t limit = isSigned ? (negative ? 0x80000000ULL : 0x7FFFFFFFULL) : 0xFFFFFFFFULL;
    *ok = end > digits && i == text.size() && value <= limit;
    if (!*ok) return 0;
    // The sign is applied in 64 bits because 2147483648 does not fit an int before it is negated.
    // Large unsigned values pass through int with their bits kept, and GetDlgItemInt casts them
    // back.
    return negative ? static_cast<int>(-static_cast<int64_t>(value)) : static_cast<int>(static_cast<uint32_t>(value));
}

// The dialog a control sits in, or null.
HWND DialogOf(HWND control) {
    Lock lock(TableMutex());
    Wnd* w = FindLocked(control);
    // The search begins at the parent, so a dialog is not its own answer, and the nearest dialog
    // wins when they are nested. A top-level parent is still examined before the loop stops.
    while (w && !IsTopLevelLocked(w)) {
        w = FindLocked(w->parent);
        if (w && w->dialog) return w->handle;
    }
    return nullptr;
}

}  // namespace

void MarkMessageBox(HWND dialog, const MESSAGEBOXINFO& info) {
    Lock lock(TableMutex());
    if (DialogState* d = DialogLocked(dialog)) {
        d->messageBox = true;
        d->box = info;
    }
}


void DialogFocusChanged(HWND focus) {
    if (HWND dialog = DialogOf(focus)) UpdateDefaultLook(dialog, ControlOf(dialog, focus));
}

LRESULT CALLBACK DialogClassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefDlgProcA(hwnd, message, wParam, lParam);
}

}  // namespace wnd

using namespace wnd;

// ---- Templates ---------------------------------------------------------------------------------

BOOL RegisterDialogResources(HINSTANCE module, const DLGRESOURCE* const* templates, uint32_t count) {
    if (!templates && count) return FALSE;
    Lock lock(TableMutex());
    auto& list = Resources()[module];
    // The pointers are copied but the templates are not, so those must stay alive while they are
    // registered. Repeated calls add to the list, and FindDialogResource returns the first entry
    // with the id.
    list.insert(list.end(), templates, templates + count);
    return TRUE;
}

void UnregisterDialogResources(HINSTANCE module) {
    Lock lock(TableMutex());
    Resources().erase(module);
}

const DLGRESOURCE* FindDialogResource(HINSTANCE module, uint32_t id) {
    Lock lock(TableMutex());
    auto& all = Resources();
    auto it = all.find(module);
    if (it == all.end()) return nullptr;
    for (const DLGRESOURCE* t : it->second)
        if (t->id == id) return t;
    return nullptr;
}

namespace {
const DLGRESOURCE* FindByName(HINSTANCE instance, LPCSTR name) {
    uint32_t id = ResourceIdOf(name);
    // A name that yields the id 0 is treated as not found, since templates are looked up by
    // number.
    const DLGRESOURCE* t = id ? FindDialogResource(instance, id) : nullptr;
    if (!t) SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return t;
}
}  // namespace

// ---- Creating and running ------------------------------------------------------------------------

HWND CreateDialogIndirectParamA(HINSTANCE instance, const DLGRESOURCE* dialog, HWND parent, DLGPROC proc, LPARAM param) {
    return CreateDialogInternal(instance, dialog, parent, proc, param, false);
}

HWND CreateDialogParamA(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc, LPARAM param) {
    const DLGRESOURCE* t = FindByName(instance, templateName);
    return t ? CreateDialogInternal(instance, t, parent, proc, param, false) : nullptr;
}

INT_PTR DialogBoxIndirectParamA(HINSTANCE instance, const DLGRESOURCE* dialog, HWND parent, DLGPROC proc, LPARAM param) {
    return headless::RunModalDialog(instance, dialog, parent, proc, param, nullptr, nullptr);
}

// Creates the dialog, disables its owner, runs the loop and destroys the window. EndDialog merely
// ends and hides the dialog, so the destruction has to happen here.
INT_PTR headless::RunModalDialog(HINSTANCE instance, const DLGRESOURCE* dialog, HWND parent, DLGPROC proc, LPARAM param,
                                 MODALPROC process, void* context) {
    // The parent may be a control, but it is its whole top-level window that must be blocked.
    HWND owner = parent ? GetAncestor(parent, GA_ROOT) : nullptr;
    HWND hwnd = CreateDialogInternal(instance, dialog, parent, proc, param, true);
    if (!hwnd) return -1;
    // An owner that was already disabled, for example by an outer modal dialog, is not touched and
    // so is not enabled too early when this dialog ends.
    bool disabled = owner && IsWindowEnabled(owner);
    if (disabled) {
        EnableWindow(owner, FALSE);
        Lock lock(TableMutex());
        if (DialogState* d = DialogLocked(hwnd)) d->disabledOwner = owner;
    }
    INT_PTR result = headless::RunModalLoop(hwnd, process, context);
    // A loop that ended without EndDialog (WM_QUIT, a destroyed dialog) still gives the owner back.
    if (disabled) {
        bool ended;
        {
            Lock lock(TableMutex());
            DialogState* d = DialogLocked(hwnd);
            // An empty disabledOwner means that EndDialog has already enabled the owner. If
            // EndDialog ran during WM_INITDIALOG, before the field was filled, the owner is still
            // recorded here and is enabled below.
            ended = d && !d->disabledOwner;
        }
        if (!ended) EnableWindow(owner, TRUE);
    }
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
    return result;
}

INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc, LPARAM param) {
    const DLGRESOURCE* t = FindByName(instance, templateName);
    return t ? DialogBoxIndirectParamA(instance, t, parent, proc, param) : -1;
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
    HWND owner = nullptr;
    {
        Lock lock(TableMutex());
        DialogState* d = DialogLocked(dialog);
        if (!d) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        // Ending just marks the state. The loop sees the mark before its next message, and the
        // caller of EndDialog runs on with the window still existing.
        d->ended = true;
        d->result = result;
        owner = std::exchange(d->disabledOwner, nullptr);
    }
    // The owner comes back first, so that it takes the activation when the dialog hides.
    if (owner) EnableWindow(owner, TRUE);
    if (IsWindowVisible(dialog))
        SetWindowPos(dialog, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

LRESULT DefDlgProcA(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    EnsureDialogState(dialog);
    DLGPROC proc;
    {
        Lock lock(TableMutex());
        DialogState* d = DialogLocked(dialog);
        if (!d) return 0;
        proc = d->proc;
        // The result is cleared for each message, so an old one is not returned. A message that
        // the procedure causes to be sent to the same dialog clears it too, so the procedure has
        // to set its result last.
        d->msgResult = 0;
    }
    if (proc) {
        INT_PTR handled = proc(dialog, message, wParam, lParam);
        switch (message) {
            // These take the procedure's answer itself.
            case WM_INITDIALOG:
            case WM_CTLCOLORMSGBOX:
            case WM_CTLCOLOREDIT:
            case WM_CTLCOLORLISTBOX:
            case WM_CTLCOLORBTN:
            case WM_CTLCOLORDLG:
            case WM_CTLCOLORSCROLLBAR:
            case WM_CTLCOLORSTATIC:
            case WM_COMPAREITEM:
            case WM_VKEYTOITEM:
            case WM_CHARTOITEM:
                // For the colour and item messages a zero answer falls through to the default
                // handling below. WM_INITDIALOG returns even zero, because CreateDialogInternal
                // takes it to mean that the focus has been set.
                if (handled || message == WM_INITDIALOG) return handled;
                break;
            default:
                if (handled) {
                    Lock lock(TableMutex());
                    // The procedure may have destroyed the dialog, so the state is looked up again
                    // before its result is read.
                    DialogState* d = DialogLocked(dialog);
                    return d ? d->msgResult : 0;
                }
        }
    }
    switch (message) {
        case WM_ERASEBKGND: {
            auto dc = reinterpret_cast<HDC>(wParam);
            // The dialog asks itself for its background, which gives its procedure the chance to
            // choose the brush; DefWindowProcA answers otherwise.
            auto brush = reinterpret_cast<HBRUSH>(SendMessageA(dialog, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(dialog)));
            RECT r;
            GetClientRect(dialog, &r);
            FillRect(dc, &r, brush ? brush : GetSysColorBrush(COLOR_BTNFACE));
            return 1;
        }
        case WM_ACTIVATE:
            if (LOWORD(wParam) != WA_INACTIVE)
                RestoreFocus(dialog, true);
            else
                SaveFocus(dialog);
            return 0;
        case WM_SETFOCUS: RestoreFocus(dialog, false); return 0;
        case WM_SHOWWINDOW:
            if (!wParam) SaveFocus(dialog);
            return DefWindowProcA(dialog, message, wParam, lParam);
        case WM_CLOSE: {
            HWND cancel = GetDlgItem(dialog, IDCANCEL);
            // Closing is treated as pressing Cancel, so a disabled Cancel button blocks it with a
            // beep. Without such a button the command is still posted, and the procedure decides
            // whether the dialog ends.
            if (cancel && !IsWindowEnabled(cancel)) {
                MessageBeep(0);
                return 0;
            }
            PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
            return 0;
        }
        case DM_GETDEFID: {
            Lock lock(TableMutex());
            DialogState* d = DialogLocked(dialog);
            // An ended dialog has no default button any more.
            return (d && d->defId && !d->ended) ? MAKELRESULT(static_cast<WORD>(d->defId), DC_HASDEFID) : 0;
        }
        case DM_SETDEFID: {
            {
                Lock lock(TableMutex());
                if (DialogState* d = DialogLocked(dialog)) d->defId = static_cast<UINT>(wParam);
            }
            // Runs after the new id is stored and the lock is released, since it asks for the id
            // with DM_GETDEFID and sends messages to the buttons.
            UpdateDefaultLook(dialog, ControlOf(dialog, GetFocus()));
            return TRUE;
        }
        case WM_NEXTDLGCTL: {
            HWND target;
            // A nonzero low word makes wParam the handle of the control to focus. Otherwise wParam
            // is a direction, where nonzero means backwards.
            if (LOWORD(lParam))
                target = reinterpret_cast<HWND>(wParam);
            else
                target = NextTabItem(dialog, ControlOf(dialog, GetFocus()), wParam != 0);
            DialogSetFocus(target);
            return 0;
        }
        case WM_SETFONT: {
            Lock lock(TableMutex());
            if (DialogState* d = DialogLocked(dialog)) d->font = reinterpret_cast<HFONT>(wParam);
            return 0;
        }
        case WM_GETFONT: {
            Lock lock(TableMutex());
            DialogState* d = DialogLocked(dialog);
            return d ? reinterpret_cast<LRESULT>(d->font) : 0;
        }
        case WM_INITDIALOG: return 0;
        default: return DefWindowProcA(dialog, message, wParam, lParam);
    }
}

// TRUE means that the message is dealt with, dispatched if need be, and the caller must not
// dispatch it again. FALSE means that it belongs to another window or that the arguments were
// unusable.
BOOL IsDialogMessageA(HWND dialog, MSG* msg) {
    if (!dialog || !msg || !IsWindow(dialog)) return FALSE;
    if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
    switch (msg->message) {
        case WM_KEYDOWN: {
            UINT code = DlgCode(msg->hwnd, msg);
            // A control that wants the key gets it in the ordinary way: the break leads to
            // TranslateMessage and DispatchMessageA at the end.
            if (code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE)) break;
            switch (msg->wParam) {
                case VK_TAB:
                    if (code & DLGC_WANTTAB) break;
                    if (IsDialog(dialog)) {
                        // Sent as a message, not called directly, so that the dialog procedure can
                        // see the move and replace it.
                        SendMessageA(dialog, WM_NEXTDLGCTL, GetKeyState(VK_SHIFT) < 0, 0);
                    } else {
                        // A plain window has no WM_NEXTDLGCTL: the focus moves the same way here,
                        // and the default button's look with it.
                        HWND focus = GetFocus();
                        if (HWND next = NextTabItem(dialog, focus == dialog ? nullptr : focus, GetKeyState(VK_SHIFT) < 0)) {
                            DialogSetFocus(next);
                            MovePlainDefaultLook(dialog, next);
                        }
                    }
                    return TRUE;
                case VK_LEFT:
                case VK_UP:
                case VK_RIGHT:
                case VK_DOWN: {
                    if (code & DLGC_WANTARROWS) break;
                    HWND current = ControlOf(dialog, msg->hwnd);
                    HWND next = GetNextDlgGroupItem(dialog, current, msg->wParam == VK_LEFT || msg->wParam == VK_UP);
                    if (next && next != current) {
                        DialogSetFocus(next);
                        // Arrow keys select as they move among radio buttons, so the button
                        // reached is clicked as well as focused.
                        if (DlgCode(next) & DLGC_RADIOBUTTON) SendMessageA(next, BM_CLICK, 0, 0);
                    }
                    return TRUE;
                }
                case VK_RETURN: {
                    HWND current = ControlOf(dialog, msg->hwnd);
                    UINT id;
                    // Enter presses the focused button if it is the default one, else the dialog's
                    // default id, else, in a plain window, the child that looks like the default.
                    // IDOK is the last resort.
                    if (current && (DlgCode(current) & DLGC_DEFPUSHBUTTON)) {
                        id = static_cast<UINT>(GetDlgCtrlID(current));
                    } else {
                        LRESULT def = SendMessageA(dialog, DM_GETDEFID, 0, 0);
                        HWND found = HIWORD(def) == DC_HASDEFID || IsDialog(dialog) ? nullptr : DefaultPushButton(dialog);
                        id = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : found ? static_cast<UINT>(GetDlgCtrlID(found)) : IDOK;
                    }
                    HWND button = GetDlgItem(dialog, static_cast<int>(id));
                    // A disabled default button beeps and sends nothing. If no control has the id,
                    // the command still goes out with a null handle, so Enter works in a dialog
                    // without an OK button.
                    if (button && !IsWindowEnabled(button)) {
                        MessageBeep(0);
                        return TRUE;
                    }
                    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), reinterpret_cast<LPARAM>(button));
                    return TRUE;
                }
                case VK_ESCAPE:
                    // Escape sends the Cancel command even if there is no such button; the handle
                    // is then null.
                    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
                    return TRUE;
                default: break;
            }
            break;
        }
        case WM_CHAR: {
            UINT code = DlgCode(msg->hwnd, msg);
            if (code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS | DLGC_WANTMESSAGE)) break;
            // Tab, Enter and Escape act on WM_KEYDOWN, so their characters are swallowed here and
            // do not reach the control.
            if (msg->wParam == '\t' || msg->wParam == '\r' || msg->wParam == 0x1B) return TRUE;
            // A letter without Alt works as a mnemonic when the focused control does not want
            // characters. WM_SYSCHAR below skips that question, so Alt with the letter works from
            // an edit field too.
            if (HandleMnemonic(dialog, msg->hwnd, static_cast<uint32_t>(msg->wParam))) return TRUE;
            break;
        }
        case WM_SYSCHAR:
            if (HandleMnemonic(dialog, msg->hwnd, static_cast<uint32_t>(msg->wParam))) return TRUE;
            break;
        default: break;
    }
    TranslateMessage(msg);
    DispatchMessageA(msg);
    return TRUE;
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    // Backwards from no control, or from the dialog itself, there is nothing before.
    if (previous && (!control || control == dialog)) return nullptr;
    // Shift+Tab with no control focused does not come through here: it calls NextTabItem directly,
    // which then starts from the end.
    return NextTabItem(dialog, control, previous != FALSE);
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
    if (!IsWindow(dialog)) return nullptr;
    if (previous && (!control || control == dialog)) return nullptr;
    HWND current = (control && control != dialog) ? ControlOf(dialog, control) : nullptr;
    if (!current) {
        // No start: the first control when it can take the focus, else the search starts there.
        current = GetWindow(dialog, GW_CHILD);
        if (!current || IsNavigable(current)) return current;
    }
    std::vector<HWND> group = GroupOf(current);
    size_t n = group.size();
    size_t at = static_cast<size_t>(std::find(group.begin(), group.end(), current) - group.begin());
    for (size_t k = 1; k < n; ++k) {
        // Steps round the group in either direction: from position 0 of three, one step back is (0
        // + 3 - 1) % 3 = 2.
        HWND c = group[previous ? (at + n - k) % n : (at + k) % n];
        if (IsNavigable(c)) return c;
    }
    // No other control in the group can take the focus, so the start is returned and the arrow key
    // handler does nothing.
    return current;
}

BOOL MapDialogRect(HWND dialog, RECT* rect) {
    if (!rect || !IsWindow(dialog)) return FALSE;
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0));
    // All four edges are converted as coordinates: with a base of 8 by 16, {4, 8, 40, 16} becomes
    // {8, 16, 80, 32}.
    SIZE base = BaseUnitsOf(font);
    *rect = RECT{MulDiv(rect->left, base.cx, 4), MulDiv(rect->top, base.cy, 8), MulDiv(rect->right, base.cx, 4),
                 MulDiv(rect->bottom, base.cy, 8)};
    return TRUE;
}

LONG GetDialogBaseUnits() {
    SIZE base = BaseUnitsOf(nullptr);
    return MAKELONG(static_cast<WORD>(base.cx), static_cast<WORD>(base.cy));
}

// ---- Dialog items --------------------------------------------------------------------------------

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND control = GetDlgItem(dialog, id);
    return control ? SendMessageA(control, message, wParam, lParam) : 0;
}

BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text) {
    HWND control = GetDlgItem(dialog, id);
    return control ? SetWindowTextA(control, text) : FALSE;
}

UINT GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int size) {
    // The buffer is emptied first, so a missing control leaves an empty string and not old
    // contents.
    if (buffer && size > 0) buffer[0] = 0;
    HWND control = GetDlgItem(dialog, id);
    return control ? static_cast<UINT>(GetWindowTextA(control, buffer, size)) : 0;
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
    // The same 32 bits are read in two ways: 0xFFFFFFFF becomes "-1" when signed and "4294967295"
    // when not.
    std::string text = isSigned ? std::to_string(static_cast<int>(value)) : std::to_string(value);
    return SetDlgItemTextA(dialog, id, text.c_str());
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
    // A result of 0 is ambiguous; translated tells a real zero from a missing control or text that
    // is no number.
    if (translated) *translated = FALSE;
    HWND control = GetDlgItem(dialog, id);
    if (!control) return 0;
    bool ok = false;
    int value = ParseInt(TextOf(control), isSigned != FALSE, &ok);
    if (translated) *translated = ok ? TRUE : FALSE;
    return static_cast<UINT>(value);
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND control = GetDlgItem(dialog, id);
    if (!control) return FALSE;
    SendMessageA(control, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    return control ? static_cast<UINT>(SendMessageA(control, BM_GETCHECK, 0, 0)) : 0;
}

BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId) {
    bool found = false;
    for (HWND c : Children(dialog)) {
        int id = GetDlgCtrlID(c);
        // The range covers the ids from firstId to lastId, both included. If checkId lies outside
        // it, the buttons in the range are all cleared and the result is FALSE.
        if (id < firstId || id > lastId) continue;
        SendMessageA(c, BM_SETCHECK, id == checkId ? BST_CHECKED : BST_UNCHECKED, 0);
        found = found || id == checkId;
    }
    return found ? TRUE : FALSE;
}

// ---- Modal loops ------------------------------------------------------------------------------------

namespace headless {

// Runs messages until the dialog has ended or is gone, or WM_QUIT arrives. The loop is on the
// thread's stack of modal frames while it runs, so nested loops and PumpWaitingMessages know the
// innermost dialog.
INT_PTR RunModalLoop(HWND dialog, MODALPROC process, void* context) {
    bool show;
    DWORD style;
    HWND owner;
    {
        Lock lock(TableMutex());
        Wnd* w = FindLocked(dialog);
        if (!w || !w->dialog) return -1;
        // Taken out of the state, so the dialog is shown by its loop once and not again later.
        show = std::exchange(w->dialog->showPending, false);
        style = w->style;
        owner = w->owner;
        CurrentThreadLocked(lock).modal.push_back(ModalFrame{dialog, process, context});
    }
    if (show) ShowWindow(dialog, SW_SHOWNORMAL);
    bool scripted = false;
    bool idle = false;
    MSG msg;
    while (!DialogEnded(dialog)) {
        if (!PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            // The first time the queue is empty, the owner and the hook are told, and the loop
            // goes round again because they may have posted messages or ended the dialog. If the
            // queue is still empty, GetMessageA waits.
            if (!idle) {
                idle = true;
                if (owner && !(style & DS_NOIDLEMSG))
                    SendMessageA(owner, WM_ENTERIDLE, MSGF_DIALOGBOX, reinterpret_cast<LPARAM>(dialog));
                if (!scripted) {
                    scripted = true;
                    // The hook runs once per loop, at its first idle moment. It is copied to a
                    // local so that a change by another thread cannot fall between the test and
                    // the call.
                    if (MODALIDLEHOOK hook = g_idleHook) hook(dialog);
                }
                continue;
            }
        }
        if (!GetMessageA(&msg, nullptr, 0, 0)) {
            // WM_QUIT is posted again, because it was meant for the whole thread and the outer
            // loop has to see it too.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        // After a message, the next empty queue counts as a new idle period, so WM_ENTERIDLE is
        // sent again.
        idle = false;
        ModalFrame frame{dialog, process, context};
        ProcessModal(&frame, &msg);
    }
    INT_PTR result;
    {
        Lock lock(TableMutex());
        auto& modal = CurrentThreadLocked(lock).modal;
        if (!modal.empty()) modal.pop_back();
        DialogState* d = DialogLocked(dialog);
        // A dialog destroyed without EndDialog has no state left, and its loop returns -1.
        result = d ? d->result : -1;
    }
    return result;
}

HWND GetModalDialog() {
    ModalFrame frame{};
    return InnermostFrame(&frame) ? frame.dialog : nullptr;
}

int PumpWaitingMessages() {
    int count = 0;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // The quit message is put back for the loop that owns it. Leaving at once matters,
            // since the next PeekMessageA would fetch it again.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        ++count;
        ModalFrame frame{};
        // Looked up for each message, because handling the one before may have opened or ended a
        // modal loop.
        bool inLoop = InnermostFrame(&frame);
        ProcessModal(inLoop ? &frame : nullptr, &msg);
    }
    return count;
}

// Returns the previous hook, so that a caller can put it back.
MODALIDLEHOOK SetModalIdleHook(MODALIDLEHOOK hook) { return g_idleHook.exchange(hook); }

uint32_t GetDialogTemplateId(HWND dialog) {
    Lock lock(TableMutex());
    DialogState* d = DialogLocked(dialog);
    return d ? d->templateId : 0;
}

bool GetMessageBoxInfo(HWND hwnd, MESSAGEBOXINFO* info) {
    Lock lock(TableMutex());
    DialogState* d = DialogLocked(hwnd);
    if (!d || !d->messageBox) return false;
    // A null info just asks whether the window is a message box.
    if (info) *info = d->box;
    return true;
}

}  // namespace headless
