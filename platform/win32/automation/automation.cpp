/*
 * Plays the part of a person at the keyboard and mouse: helpers work out a screen point or key,
 * inject it through the headless layer and pump the messages before they return. Modal dialogs,
 * message boxes and popup menus run their own loops, so their responses are queued beforehand in
 * one shared, locked state, and the hooks a Session installs take them from there. A Session must
 * therefore be alive when such a window opens, and its end empties the queues. MessageRecorder
 * stands apart: it subclasses a window and notes chosen messages before passing them on.
 */
#include "platform/win32/automation/automation.h"

#include <algorithm>
#include <deque>
#include <map>
#include <mutex>
#include <utility>
#include <variant>

#include "platform/utf8.h"
#include "platform/win32/commctrl.h"

namespace automation {
namespace {

// The window property that leads from a window back to its recorder. It has one slot per window,
// so a window can carry one recorder at a time.
constexpr char kRecorderProp[] = "automation.recorder";

// Everything queued for, or noted about, modal windows. The mutex guards all the members, and each
// queue is used first in, first out.
struct DriverState {
    std::mutex mutex;
    // Scripts by dialog template id. A used-up queue stays in the map as an empty deque, so
    // readers test for empty as well as for a missing key.
    std::map<uint32_t, std::deque<DialogScript>> scripts;
    std::deque<int> answers;
    std::vector<MessageBoxRecord> boxes;
    // A choice is either a command id, taken as it is, or an item's text, looked up once the menu
    // is shown.
    std::deque<std::variant<UINT, std::string>> menuChoices;
};

// The state is allocated once and not deleted, so it can still be used while other static objects
// are being destroyed.
DriverState& State() {
    static auto* state = new DriverState;
    return *state;
}

std::string ClassOf(HWND hwnd) {
    char name[64] = "";
    GetClassNameA(hwnd, name, sizeof name);
    return name;
}

// The rectangle is read without a check, so callers test IsWindow first.
POINT CenterOf(HWND hwnd) {
    RECT r;
    GetWindowRect(hwnd, &r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// The pump after each event lets the window react, for example by taking capture or opening a
// list, before the next event is injected. The result tells only whether the injection was
// accepted.
bool Mouse(UINT message, POINT screen) {
    bool ok = headless::InjectMouse(message, screen);
    Pump();
    return ok;
}

// The pointer moves to the point before the button goes down. A double click is the full sequence
// down, up, double-click, up: the third event replaces a second button-down message.
bool ClickScreen(POINT p, bool twice) {
    if (!Mouse(WM_MOUSEMOVE, p)) return false;
    bool ok = Mouse(WM_LBUTTONDOWN, p) && Mouse(WM_LBUTTONUP, p);
    if (twice) ok = ok && Mouse(WM_LBUTTONDBLCLK, p) && Mouse(WM_LBUTTONUP, p);
    return ok;
}

bool Key(UINT vk, bool down) {
    bool ok = headless::InjectKey(vk, down);
    Pump();
    return ok;
}

// Presses in the order Ctrl, Alt, Shift and releases in reverse, so the keys nest. With Ctrl and
// Shift held, the release loop visits i = 2, 1, 0 and lets go of Shift first, then Ctrl.
void Modifiers(UINT modifiers, bool down) {
    const UINT order[] = {kCtrl, kAlt, kShift};
    const UINT keys[] = {VK_CONTROL, VK_MENU, VK_SHIFT};
    for (int k = 0; k < 3; ++k) {
        int i = down ? k : 2 - k;
        if (modifiers & order[i]) Key(keys[i], down);
    }
}

// A message box gets the next answer waiting, or its default button, by a click on the button.
void AnswerBox(HWND box, const headless::MESSAGEBOXINFO& info) {
    int answer;
    {
        std::lock_guard<std::mutex> lock(State().mutex);
        if (!State().answers.empty()) {
            answer = State().answers.front();
            State().answers.pop_front();
        } else {
            // The high word says whether the box has a default button and the low word holds its
            // id. Without one the answer falls back to IDOK.
            LRESULT def = SendMessageA(box, DM_GETDEFID, 0, 0);
            answer = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
        }
        // The box is recorded before it is answered, so code that runs as a result of the answer
        // already finds it in the list.
        State().boxes.push_back(MessageBoxRecord{info.owner, info.text, info.caption, info.type, answer});
    }
    // The lock is released by now. The click pumps messages, and a handler may come back to the
    // functions here that take the same non-recursive mutex. When the box has no button with the
    // answer's id, the box is ended directly with that id.
    HWND button = GetDlgItem(box, answer);
    if (button)
        Click(button);
    else
        EndDialog(box, answer);
}

// Called by the headless layer with a modal dialog. Message boxes are dealt with first and never
// reach the scripts; a dialog with no script waiting is left alone.
void IdleHook(HWND dialog) {
    headless::MESSAGEBOXINFO info;
    if (headless::GetMessageBoxInfo(dialog, &info)) {
        AnswerBox(dialog, info);
        return;
    }
    DialogScript script;
    {
        std::lock_guard<std::mutex> lock(State().mutex);
        auto it = State().scripts.find(headless::GetDialogTemplateId(dialog));
        if (it == State().scripts.end() || it->second.empty()) return;
        // The script is taken off the queue before it runs, so a nested call of this hook, while
        // the script pumps messages, cannot start it twice. The next call for the same template id
        // takes the next script.
        script = std::move(it->second.front());
        it->second.pop_front();
    }
    // Runs outside the lock, because a script may itself queue answers or further scripts.
    script(dialog);
}

// An extended combo box is a wrapper around a real one. The CB_ messages and the field's rectangle
// are wanted from the inner control, so callers work on that.
HWND ComboOf(HWND combo) {
    if (ClassOf(combo) == WC_COMBOBOXEXA) return reinterpret_cast<HWND>(SendMessageA(combo, CBEM_GETCOMBOCONTROL, 0, 0));
    return combo;
}

}  // namespace

// Returns the first visible top-level window made from the template, or null. Hidden dialogs are
// passed over.
HWND FindDialog(uint32_t templateId) {
    struct Search {
        uint32_t id;
        HWND found;
    } search{templateId, nullptr};
    EnumWindows(
        [](HWND h, LPARAM p) {
            auto* s = reinterpret_cast<Search*>(p);
            if (IsWindowVisible(h) && headless::GetDialogTemplateId(h) == s->id) {
                s->found = h;
                // FALSE ends the enumeration, so a later window of the same template cannot
                // replace the first match.
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// FindWindowA takes the class first, hence the swapped arguments. A null caption or class matches
// any.
HWND FindTopLevel(const char* caption, const char* className) { return FindWindowA(className, caption); }

HWND Control(HWND dialog, int id) { return GetDlgItem(dialog, id); }

bool Click(HWND window) { return IsWindow(window) && ClickScreen(CenterOf(window), false); }

bool DoubleClick(HWND window) { return IsWindow(window) && ClickScreen(CenterOf(window), true); }

bool RightClick(HWND window) {
    if (!IsWindow(window)) return false;
    POINT p = CenterOf(window);
    return Mouse(WM_MOUSEMOVE, p) && Mouse(WM_RBUTTONDOWN, p) && Mouse(WM_RBUTTONUP, p);
}

// Asks the window itself what lies at each point, so nothing here depends on the caption's layout.
// The search covers at most 40 rows and 99 columns: with a right edge at 500, x runs from 499 down
// to 401.
bool ClickHelpButton(HWND window) {
    RECT r;
    if (!IsWindow(window) || !GetWindowRect(window, &r)) return false;
    // Looks along the title bar, from its right end, for the button, as a person does.
    for (int y = r.top; y < r.bottom && y < r.top + 40; ++y)
        for (int x = r.right - 1; x >= r.left && x > r.right - 100; --x) {
            POINT p{x, y};
            if (SendMessageA(window, WM_NCHITTEST, 0, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y))) == HTHELP)
                return ClickScreen(p, false);
        }
    return false;
}

bool ClickAt(HWND window, POINT client) {
    if (!IsWindow(window)) return false;
    ClientToScreen(window, &client);
    return ClickScreen(client, false);
}

// Stops at the first character that cannot be typed and returns false; the characters before it
// have already reached the window. ASCII goes through real key presses, anything else is injected
// as a whole character.
bool TypeText(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            // No one types a byte that starts no character.
            const utf8::Decoded typed = utf8::Decode(text.data() + i, text.size() - i);
            // A length of 1 here means a raw byte, since the byte is at least 0x80. The bytes C3
            // A9 decode to U+00E9 with length 2, are injected once, and the loop moves on by two.
            if (typed.length == 1 || !headless::InjectChar(typed.code)) return false;
            Pump();
            i += typed.length;
            continue;
        }
        // The low byte of the scan is the key and bit 0 of the high byte is Shift. On a US layout
        // 'A' gives 0x0141, so key 0x41 is pressed with Shift held. A newline becomes the Return
        // key without Shift.
        SHORT scan = c == '\n' ? VK_RETURN : VkKeyScanA(static_cast<char>(c));
        if (scan == -1) return false;
        if (!PressKey(LOBYTE(scan), (HIBYTE(scan) & 1) ? kShift : 0)) return false;
        ++i;
    }
    return true;
}

// The modifiers are released even when the key itself fails, so none stays down for later input.
// The result covers the key alone.
bool PressKey(UINT virtualKey, UINT modifiers) {
    Modifiers(modifiers, true);
    bool ok = Key(virtualKey, true) && Key(virtualKey, false);
    Modifiers(modifiers, false);
    return ok;
}

// Opens the list if it is closed, scrolls the entry into view when needed and clicks it. The row's
// position is computed from the item height, so the rows are taken to be equally high.
bool PickComboEntry(HWND combo, int index) {
    HWND inner = ComboOf(combo);
    if (!inner || index < 0 || index >= SendMessageA(inner, CB_GETCOUNT, 0, 0)) return false;
    RECT field;
    GetWindowRect(inner, &field);
    if (!SendMessageA(inner, CB_GETDROPPEDSTATE, 0, 0)) {
        // The button at the right end of the field opens the list.
        POINT button{field.right - GetSystemMetrics(SM_CXVSCROLL) / 2, (field.top + field.bottom) / 2};
        if (!Mouse(WM_MOUSEMOVE, button) || !Mouse(WM_LBUTTONDOWN, button) || !Mouse(WM_LBUTTONUP, button)) return false;
    }
    RECT dropped;
    SendMessageA(inner, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
    int itemHeight = static_cast<int>(SendMessageA(inner, CB_GETITEMHEIGHT, 0, 0));
    // Two pixels are taken off for the list's top and bottom border. With the field ending at 120,
    // the list at 202 and rows of 16, (202 - 120 - 2) / 16 gives 5 rows. The inner max prevents a
    // division by zero, the outer one keeps at least one row.
    int rows = std::max<int>(1, (dropped.bottom - field.bottom - 2) / std::max(itemHeight, 1));
    int top = static_cast<int>(SendMessageA(inner, CB_GETTOPINDEX, 0, 0));
    if (index < top || index >= top + rows) {
        top = index;
        SendMessageA(inner, CB_SETTOPINDEX, static_cast<WPARAM>(top), 0);  // scrolls the open list
    }
    // Aims at the middle of the row, one border pixel below the field. With the numbers above,
    // entry 3 under top 0 lies at 120 + 1 + 48 + 8 = 177.
    POINT item{(field.left + field.right) / 2, field.bottom + 1 + (index - top) * itemHeight + itemHeight / 2};
    if (!Mouse(WM_LBUTTONDOWN, item) || !Mouse(WM_LBUTTONUP, item)) return false;
    // The selection is read back, so a click that landed on another row counts as a failure.
    return SendMessageA(inner, CB_GETCURSEL, 0, 0) == index;
}

// The search starts before the first entry (-1). CB_ERR is negative, so a text that is not found,
// like a missing inner combo box, ends in false.
bool PickComboEntry(HWND combo, const std::string& text) {
    HWND inner = ComboOf(combo);
    LRESULT index = inner ? SendMessageA(inner, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str())) : CB_ERR;
    return index >= 0 && PickComboEntry(combo, static_cast<int>(index));
}

bool PickListEntry(HWND list, int index) {
    if (index < 0 || index >= SendMessageA(list, LB_GETCOUNT, 0, 0)) return false;
    RECT client, item;
    GetClientRect(list, &client);
    SendMessageA(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    // An entry that is only partly visible is scrolled to as well. Its rectangle must then be read
    // again, because scrolling moved it.
    if (item.top < 0 || item.bottom > client.bottom) {
        SendMessageA(list, LB_SETTOPINDEX, static_cast<WPARAM>(index), 0);
        SendMessageA(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    }
    // The result says that the click was delivered; unlike the combo box version, it does not
    // check the selection.
    return ClickAt(list, POINT{(item.left + item.right) / 2, (item.top + item.bottom) / 2});
}

bool PickListEntry(HWND list, const std::string& text) {
    LRESULT index = SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()));
    return index >= 0 && PickListEntry(list, static_cast<int>(index));
}

int Pump() { return headless::PumpWaitingMessages(); }

// Checks the condition before any waiting, so one that already holds costs no time. It returns the
// state of the condition at the end, not whether time ran out.
bool PumpUntil(const std::function<bool()>& condition, DWORD milliseconds) {
    Pump();
    if (condition()) return true;
    DWORD start = headless::TimerClockNow();
    // The clock jumps by the whole time in one step and the condition is tested once afterwards,
    // so a state that holds only in between is missed.
    if (headless::UsingTestClock()) {
        // On the test clock the time passes at once.
        headless::AdvanceTestClock(milliseconds);
        Pump();
        return condition();
    }
    for (;;) {
        // Unsigned subtraction stays right when the clock wraps: from 0xFFFFFFF0 to 0x10 gives
        // 0x20, which is 32 milliseconds.
        DWORD spent = headless::TimerClockNow() - start;
        if (spent >= milliseconds) return condition();
        // Sleeps until a message arrives or the rest of the time is over, so the loop neither
        // spins nor runs on past the limit while idle.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, milliseconds - spent, QS_ALLINPUT);
        Pump();
        if (condition()) return true;
    }
}

// Holds the keys for the lifetime of the object, so they are released on every way out of a scope,
// early returns included.
HoldKeys::HoldKeys(UINT modifiers) : modifiers_(modifiers) { Modifiers(modifiers_, true); }

HoldKeys::~HoldKeys() { Modifiers(modifiers_, false); }

void AnswerMessageBox(int answer) {
    std::lock_guard<std::mutex> lock(State().mutex);
    State().answers.push_back(answer);
}

// Returns a copy made under the lock. The records gather until the Session ends; reading does not
// clear them.
std::vector<MessageBoxRecord> MessageBoxes() {
    std::lock_guard<std::mutex> lock(State().mutex);
    return State().boxes;
}

void OnDialog(uint32_t templateId, DialogScript script) {
    std::lock_guard<std::mutex> lock(State().mutex);
    State().scripts[templateId].push_back(std::move(script));
}

// Counts the scripts whose dialogs have not yet appeared; 0 means that every queued one was
// started.
size_t PendingScripts() {
    std::lock_guard<std::mutex> lock(State().mutex);
    size_t n = 0;
    for (auto& [id, list] : State().scripts) n += list.size();
    return n;
}

namespace {

// Gives the text as it looks on screen: "&Open" becomes "Open" and "Save && Exit" becomes "Save &
// Exit", because the character after a '&' is copied unseen. A '&' at the very end has nothing to
// mark and is kept.
std::string WithoutPrefix(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) ++i;
        out += text[i];
    }
    return out;
}

// Searches depth first and returns 0 when nothing matches. A submenu's own title is never a match,
// only the commands inside it. The whole text must agree, including a tab and shortcut if the item
// has them.
UINT FindByText(const std::vector<headless::MENUITEMRECORD>& items, const std::string& text) {
    for (const auto& item : items) {
        if (item.state & MF_POPUP) {
            if (UINT found = FindByText(item.items, text)) return found;
        } else if (!(item.state & MF_SEPARATOR) && WithoutPrefix(item.text) == text) {
            return item.id;
        }
    }
    return 0;
}

// A person picks the next command waiting, or dismisses the menu.
UINT ChooseFromMenu(const headless::POPUPMENURECORD& menu) {
    std::variant<UINT, std::string> choice;
    {
        std::lock_guard<std::mutex> lock(State().mutex);
        if (State().menuChoices.empty()) return 0;
        choice = State().menuChoices.front();
        State().menuChoices.pop_front();
    }
    // An id is returned without a look at the menu, whereas a text has to be found in it; if it is
    // not, the 0 from the search is returned like a dismissal.
    if (const UINT* id = std::get_if<UINT>(&choice)) return *id;
    return FindByText(menu.items, std::get<std::string>(choice));
}

}  // namespace

void ChooseMenuCommand(UINT command) {
    std::lock_guard<std::mutex> lock(State().mutex);
    State().menuChoices.push_back(command);
}

void ChooseMenuCommand(const std::string& text) {
    std::lock_guard<std::mutex> lock(State().mutex);
    State().menuChoices.push_back(text);
}

std::vector<headless::POPUPMENURECORD> PopupMenus() { return headless::GetPopupMenuLog(); }

// The hooks are shared by the whole process, so sessions must not overlap: the end of one would
// unhook and empty the other.
Session::Session() {
    headless::SetModalIdleHook(IdleHook);
    headless::SetPopupMenuHandler(ChooseFromMenu);
}

// The hooks go first, so no dialog can draw on the queues while they are cleared. The real clock
// is restored too, which keeps one test's settings from reaching the next.
Session::~Session() {
    headless::SetModalIdleHook(nullptr);
    headless::SetPopupMenuHandler(nullptr);
    headless::UseTestClock(false);
    headless::ClearPopupMenuLog();
    std::lock_guard<std::mutex> lock(State().mutex);
    State().scripts.clear();
    State().answers.clear();
    State().boxes.clear();
    State().menuChoices.clear();
}

// ---- Recording -----------------------------------------------------------------------------------

namespace {

const char* MessageName(UINT message) {
    switch (message) {
        case WM_COMMAND: return "WM_COMMAND";
        case WM_NOTIFY: return "WM_NOTIFY";
        case WM_PARENTNOTIFY: return "WM_PARENTNOTIFY";
        case WM_DRAWITEM: return "WM_DRAWITEM";
        case WM_MEASUREITEM: return "WM_MEASUREITEM";
        case WM_COMPAREITEM: return "WM_COMPAREITEM";
        case WM_SHOWWINDOW: return "WM_SHOWWINDOW";
        case WM_ACTIVATEAPP: return "WM_ACTIVATEAPP";
        case WM_CONTEXTMENU: return "WM_CONTEXTMENU";
        case WM_INITMENUPOPUP: return "WM_INITMENUPOPUP";
        case BM_SETSTATE: return "BM_SETSTATE";
        case WM_DELETEITEM: return "WM_DELETEITEM";
        case WM_SETFOCUS: return "WM_SETFOCUS";
        case WM_KILLFOCUS: return "WM_KILLFOCUS";
        case WM_ACTIVATE: return "WM_ACTIVATE";
        case WM_NCACTIVATE: return "WM_NCACTIVATE";
        case WM_INITDIALOG: return "WM_INITDIALOG";
        case WM_TIMER: return "WM_TIMER";
        default: return nullptr;
    }
}

}  // namespace

// For example "WM_COMMAND(1, 0)", or "message 1024(5, 0)" for a message without a name in the
// table.
std::string Describe(const RecordedMessage& m) {
    const char* name = MessageName(m.message);
    std::string text = name ? name : "message " + std::to_string(m.message);
    return text + "(" + std::to_string(m.id) + ", " + std::to_string(m.code) + ")";
}

std::ostream& operator<<(std::ostream& out, const RecordedMessage& message) { return out << Describe(message); }

MessageRecorder::MessageRecorder(HWND window, std::vector<UINT> messages) : MessageRecorder(window, std::move(messages), nullptr) {}

MessageRecorder::MessageRecorder(HWND window, std::vector<UINT> messages, MessageDescriber describe)
    : window_(window), previous_(nullptr), kinds_(std::move(messages)), describe_(std::move(describe)) {
    // The property must be set before the procedure is swapped, since Proc finds its recorder
    // through it. The window keeps a plain pointer to this object, which must stay at its address
    // until it is destroyed.
    SetPropA(window_, kRecorderProp, this);
    previous_ = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Proc)));
}

MessageRecorder::~MessageRecorder() {
    // A window that is already gone has nothing to restore. Otherwise the old procedure returns
    // before the property is removed, the reverse of the constructor's order.
    if (!IsWindow(window_)) return;
    SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_));
    RemovePropA(window_, kRecorderProp);
}

// Hands over what was recorded since the last call and leaves the list empty.
std::vector<RecordedMessage> MessageRecorder::Take() { return std::exchange(messages_, {}); }

// Kept apart from the messages: empty notes are not stored, so the two lists need not match entry
// for entry.
std::vector<std::string> MessageRecorder::TakeNotes() { return std::exchange(notes_, {}); }

// Records the chosen kinds of message, then passes every message on to the previous procedure, so
// the window behaves as before.
LRESULT CALLBACK MessageRecorder::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = static_cast<MessageRecorder*>(GetPropA(hwnd, kRecorderProp));
    if (!self) return DefWindowProcA(hwnd, message, wParam, lParam);
    if (std::find(self->kinds_.begin(), self->kinds_.end(), message) != self->kinds_.end()) {
        // By default the id is wParam, such as the timer's id for WM_TIMER, and the code is 0. The
        // cases below replace what a message packs differently.
        RecordedMessage m{message, static_cast<int>(wParam), 0};
        if (message == WM_COMMAND) {
            m.id = LOWORD(wParam);
            // The cast to short keeps the sign: a high word of 0xFFFF is recorded as -1.
            m.code = static_cast<short>(HIWORD(wParam));
        } else if (message == WM_NOTIFY && lParam) {
            auto* header = reinterpret_cast<const NMHDR*>(lParam);
            m.id = static_cast<int>(header->idFrom);
            // Common notification codes are negative numbers held in an unsigned field; the cast
            // turns them back, so NM_CLICK reads as -2.
            m.code = static_cast<int>(header->code);
        } else if (lParam && (message == WM_MEASUREITEM || message == WM_DRAWITEM || message == WM_DELETEITEM)) {
            // These messages carry the control's id in wParam, already stored, and the item in a
            // structure whose type depends on the message.
            UINT item = message == WM_MEASUREITEM  ? reinterpret_cast<const MEASUREITEMSTRUCT*>(lParam)->itemID
                        : message == WM_DRAWITEM   ? reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)->itemID
                                                   : reinterpret_cast<const DELETEITEMSTRUCT*>(lParam)->itemID;
            m.code = static_cast<int>(item);
        } else if (message == WM_COMPAREITEM && lParam) {
            m.code = static_cast<int>(reinterpret_cast<const COMPAREITEMSTRUCT*>(lParam)->itemID1);
        }
        // Stored before the window handles it, so messages sent during the handling come later in
        // the list than their cause.
        self->messages_.push_back(m);
        if (self->describe_) {
            // Runs while the message is being delivered, when whatever lParam points to can still
            // be read.
            std::string note = self->describe_(message, wParam, lParam);
            if (!note.empty()) self->notes_.push_back(std::move(note));
        }
    }
    return CallWindowProcA(self->previous_, hwnd, message, wParam, lParam);
}

// ---- List views and tree views -------------------------------------------------------------------

namespace {

POINT Middle(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

POINT ToScreen(HWND hwnd, POINT client) {
    ClientToScreen(hwnd, &client);
    return client;
}

// A press and release of a button at a point of the window's client area, with keys held.
bool ButtonAt(HWND hwnd, POINT client, UINT down, UINT up, UINT modifiers, bool twice = false) {
    if (!IsWindow(hwnd)) return false;
    POINT p = ToScreen(hwnd, client);
    // The modifiers go down before the first event and are released on return, after the last
    // button-up.
    HoldKeys keys(modifiers);
    bool ok = Mouse(WM_MOUSEMOVE, p) && Mouse(down, p) && Mouse(up, p);
    if (twice) ok = ok && Mouse(down == WM_LBUTTONDOWN ? WM_LBUTTONDBLCLK : WM_RBUTTONDBLCLK, p) && Mouse(up, p);
    return ok;
}

bool ListCell(HWND list, int row, int column, RECT* cell) {
    if (row < 0 || row >= SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)) return false;
    // Scrolling comes first, as it would move a rectangle read earlier.
    SendMessageA(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
    *cell = RECT{column == 0 ? LVIR_LABEL : LVIR_BOUNDS, column, 0, 0};
    // The rectangle goes in carrying the request: the wanted part in left and, for a subitem, the
    // column in top. Column 0 asks for the label, because the bounds of subitem 0 span the whole
    // row.
    return SendMessageA(list, column == 0 ? LVM_GETITEMRECT : LVM_GETSUBITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(cell)) != 0;
}

bool TreeLabel(HWND tree, HTREEITEM item, RECT* label) {
    // Also opens collapsed parents, without which the item would have no rectangle.
    SendMessageA(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
    return TreeView_GetItemRect(tree, item, label, TRUE) != FALSE;
}

// Types the text into the open editor and ends the edit.
bool TypeIntoEditor(HWND editor, const std::string& text, bool commit) {
    // Keys go to the focused window, so typing is refused unless the editor has the focus.
    if (!editor || GetFocus() != editor) return false;
    SendMessageA(editor, EM_SETSEL, 0, -1);
    // Everything is selected at this point, so typing replaces the old text. An empty text would
    // type nothing, hence the Delete key.
    bool ok = text.empty() ? PressKey(VK_DELETE) : TypeText(text);
    // The closing key is pressed even when typing failed, so the editor is not left open. That is
    // why it stands before the test of ok.
    return PressKey(commit ? VK_RETURN : VK_ESCAPE) && ok;
}

}  // namespace

bool ClickListRow(HWND list, int row, UINT modifiers) { return ClickListCell(list, row, 0, modifiers); }

bool ClickListCell(HWND list, int row, int column, UINT modifiers) {
    RECT cell;
    return ListCell(list, row, column, &cell) && ButtonAt(list, Middle(cell), WM_LBUTTONDOWN, WM_LBUTTONUP, modifiers);
}

bool DoubleClickListRow(HWND list, int row, UINT modifiers) {
    RECT cell;
    return ListCell(list, row, 0, &cell) && ButtonAt(list, Middle(cell), WM_LBUTTONDOWN, WM_LBUTTONUP, modifiers, true);
}

bool RightClickListRow(HWND list, int row) {
    RECT cell;
    return ListCell(list, row, 0, &cell) && ButtonAt(list, Middle(cell), WM_RBUTTONDOWN, WM_RBUTTONUP, 0);
}

bool EditListLabel(HWND list, int row, const std::string& text, bool commit) {
    auto editor = [&] { return reinterpret_cast<HWND>(SendMessageA(list, LVM_GETEDITCONTROL, 0, 0)); };
    // A click opens the editor only on a label that is already selected, so an unselected row gets
    // one click more.
    if (!(SendMessageA(list, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_SELECTED) & LVIS_SELECTED) && !ClickListRow(list, row))
        return false;
    // A second click on the selected label opens the editor once no double click can follow.
    if (!ClickListRow(list, row) || !PumpUntil([&] { return editor() != nullptr; }, 2 * GetDoubleClickTime())) return false;
    return TypeIntoEditor(editor(), text, commit);
}

bool SelectTreeItem(HWND tree, HTREEITEM item, UINT modifiers) {
    RECT label;
    return TreeLabel(tree, item, &label) && ButtonAt(tree, Middle(label), WM_LBUTTONDOWN, WM_LBUTTONUP, modifiers);
}

bool ExpandTreeItem(HWND tree, HTREEITEM item) {
    RECT label;
    if (!TreeLabel(tree, item, &label)) return false;
    // The button sits in the indent before the item.
    for (int x = 0; x < label.left; ++x) {
        TVHITTESTINFO hit{POINT{x, (label.top + label.bottom) / 2}, 0, nullptr};
        SendMessageA(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
        // The hit must be on the button of this very item. If no point qualifies, the loop ends
        // and a double click on the label is used instead.
        if (hit.hItem == item && (hit.flags & TVHT_ONITEMBUTTON)) return ButtonAt(tree, hit.pt, WM_LBUTTONDOWN, WM_LBUTTONUP, 0);
    }
    return DoubleClickTreeItem(tree, item);
}

bool DoubleClickTreeItem(HWND tree, HTREEITEM item, UINT modifiers) {
    RECT label;
    return TreeLabel(tree, item, &label) && ButtonAt(tree, Middle(label), WM_LBUTTONDOWN, WM_LBUTTONUP, modifiers, true);
}

bool RightClickTreeItem(HWND tree, HTREEITEM item) {
    RECT label;
    return TreeLabel(tree, item, &label) && ButtonAt(tree, Middle(label), WM_RBUTTONDOWN, WM_RBUTTONUP, 0);
}

bool DragTreeItem(HWND tree, HTREEITEM item, HWND target, POINT targetClient, UINT modifiers) {
    RECT label;
    if (!TreeLabel(tree, item, &label) || !IsWindow(target)) return false;
    // Both points are turned into screen coordinates, as the two windows may differ.
    POINT from = ToScreen(tree, Middle(label)), to = ToScreen(target, targetClient);
    HoldKeys keys(modifiers);
    if (!Mouse(WM_MOUSEMOVE, from) || !Mouse(WM_LBUTTONDOWN, from)) return false;
    // Past the drag distance first, then on in steps to the target.
    int step = std::max(GetSystemMetrics(SM_CXDRAG), GetSystemMetrics(SM_CYDRAG)) * 2 + 1;
    // With a drag distance of 4 the step is 9, enough for the tree to see a drag rather than a
    // click.
    Mouse(WM_MOUSEMOVE, POINT{from.x + step, from.y + step});
    // Integer steps that end exactly on the target. From 10 to 119 with a step of 9, x goes 19,
    // then 44, 69, 94 and 119.
    for (int k = 1; k <= 4; ++k)
        Mouse(WM_MOUSEMOVE, POINT{from.x + step + (to.x - from.x - step) * k / 4, from.y + step + (to.y - from.y - step) * k / 4});
    return Mouse(WM_LBUTTONUP, to);
}

bool DragTreeItem(HWND tree, HTREEITEM item, HWND targetTree, HTREEITEM onto, UINT modifiers) {
    RECT label;
    return TreeLabel(targetTree, onto, &label) && DragTreeItem(tree, item, targetTree, Middle(label), modifiers);
}

bool EditTreeLabel(HWND tree, HTREEITEM item, const std::string& text, bool commit) {
    auto editor = [&] { return reinterpret_cast<HWND>(SendMessageA(tree, TVM_GETEDITCONTROL, 0, 0)); };
    HTREEITEM caret = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    if (caret != item && !SelectTreeItem(tree, item)) return false;
    // The first click may only have selected the item. If no editor is open, another click on the
    // now selected label asks for it, and the wait allows for the double-click time to pass.
    if (!editor() && !SelectTreeItem(tree, item)) return false;
    if (!PumpUntil([&] { return editor() != nullptr; }, 2 * GetDoubleClickTime())) return false;
    return TypeIntoEditor(editor(), text, commit);
}

}  // namespace automation
