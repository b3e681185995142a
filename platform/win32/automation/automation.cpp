#include "platform/win32/automation/automation.h"

#include <algorithm>
#include <deque>
#include <map>
#include <mutex>
#include <utility>

#include "platform/win32/commctrl.h"

namespace automation {
namespace {

constexpr char kRecorderProp[] = "automation.recorder";

struct DriverState {
    std::mutex mutex;
    std::map<uint32_t, std::deque<DialogScript>> scripts;
    std::deque<int> answers;
    std::vector<MessageBoxRecord> boxes;
};

DriverState& State() {
    static auto* state = new DriverState;
    return *state;
}

std::string ClassOf(HWND hwnd) {
    char name[64] = "";
    GetClassNameA(hwnd, name, sizeof name);
    return name;
}

POINT CenterOf(HWND hwnd) {
    RECT r;
    GetWindowRect(hwnd, &r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

bool Mouse(UINT message, POINT screen) {
    bool ok = headless::InjectMouse(message, screen);
    Pump();
    return ok;
}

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
            LRESULT def = SendMessageA(box, DM_GETDEFID, 0, 0);
            answer = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
        }
        State().boxes.push_back(MessageBoxRecord{info.owner, info.text, info.caption, info.type, answer});
    }
    HWND button = GetDlgItem(box, answer);
    if (button)
        Click(button);
    else
        EndDialog(box, answer);
}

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
        script = std::move(it->second.front());
        it->second.pop_front();
    }
    script(dialog);
}

HWND ComboOf(HWND combo) {
    if (ClassOf(combo) == WC_COMBOBOXEXA) return reinterpret_cast<HWND>(SendMessageA(combo, CBEM_GETCOMBOCONTROL, 0, 0));
    return combo;
}

}  // namespace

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
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND FindTopLevel(const char* caption, const char* className) { return FindWindowA(className, caption); }

HWND Control(HWND dialog, int id) { return GetDlgItem(dialog, id); }

bool Click(HWND window) { return IsWindow(window) && ClickScreen(CenterOf(window), false); }

bool DoubleClick(HWND window) { return IsWindow(window) && ClickScreen(CenterOf(window), true); }

bool ClickAt(HWND window, POINT client) {
    if (!IsWindow(window)) return false;
    ClientToScreen(window, &client);
    return ClickScreen(client, false);
}

bool TypeText(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            size_t next = i + 1;
            while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) ++next;
            uint32_t cp = c & (c >= 0xF0 ? 0x07 : c >= 0xE0 ? 0x0F : 0x1F);
            for (size_t k = i + 1; k < next; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[k]) & 0x3F);
            if (!headless::InjectChar(cp)) return false;
            Pump();
            i = next;
            continue;
        }
        SHORT scan = c == '\n' ? VK_RETURN : VkKeyScanA(static_cast<char>(c));
        if (scan == -1) return false;
        if (!PressKey(LOBYTE(scan), (HIBYTE(scan) & 1) ? kShift : 0)) return false;
        ++i;
    }
    return true;
}

bool PressKey(UINT virtualKey, UINT modifiers) {
    Modifiers(modifiers, true);
    bool ok = Key(virtualKey, true) && Key(virtualKey, false);
    Modifiers(modifiers, false);
    return ok;
}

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
    int rows = std::max<int>(1, (dropped.bottom - field.bottom - 2) / std::max(itemHeight, 1));
    int top = static_cast<int>(SendMessageA(inner, CB_GETTOPINDEX, 0, 0));
    if (index < top || index >= top + rows) {
        top = index;
        SendMessageA(inner, CB_SETTOPINDEX, static_cast<WPARAM>(top), 0);  // scrolls the open list
    }
    POINT item{(field.left + field.right) / 2, field.bottom + 1 + (index - top) * itemHeight + itemHeight / 2};
    if (!Mouse(WM_LBUTTONDOWN, item) || !Mouse(WM_LBUTTONUP, item)) return false;
    return SendMessageA(inner, CB_GETCURSEL, 0, 0) == index;
}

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
    if (item.top < 0 || item.bottom > client.bottom) {
        SendMessageA(list, LB_SETTOPINDEX, static_cast<WPARAM>(index), 0);
        SendMessageA(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    }
    return ClickAt(list, POINT{(item.left + item.right) / 2, (item.top + item.bottom) / 2});
}

bool PickListEntry(HWND list, const std::string& text) {
    LRESULT index = SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()));
    return index >= 0 && PickListEntry(list, static_cast<int>(index));
}

int Pump() { return headless::PumpWaitingMessages(); }

void AnswerMessageBox(int answer) {
    std::lock_guard<std::mutex> lock(State().mutex);
    State().answers.push_back(answer);
}

std::vector<MessageBoxRecord> MessageBoxes() {
    std::lock_guard<std::mutex> lock(State().mutex);
    return State().boxes;
}

void OnDialog(uint32_t templateId, DialogScript script) {
    std::lock_guard<std::mutex> lock(State().mutex);
    State().scripts[templateId].push_back(std::move(script));
}

size_t PendingScripts() {
    std::lock_guard<std::mutex> lock(State().mutex);
    size_t n = 0;
    for (auto& [id, list] : State().scripts) n += list.size();
    return n;
}

Session::Session() { headless::SetModalIdleHook(IdleHook); }

Session::~Session() {
    headless::SetModalIdleHook(nullptr);
    headless::UseTestClock(false);
    std::lock_guard<std::mutex> lock(State().mutex);
    State().scripts.clear();
    State().answers.clear();
    State().boxes.clear();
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

std::string Describe(const RecordedMessage& m) {
    const char* name = MessageName(m.message);
    std::string text = name ? name : "message " + std::to_string(m.message);
    return text + "(" + std::to_string(m.id) + ", " + std::to_string(m.code) + ")";
}

std::ostream& operator<<(std::ostream& out, const RecordedMessage& message) { return out << Describe(message); }

MessageRecorder::MessageRecorder(HWND window, std::vector<UINT> messages)
    : window_(window), previous_(nullptr), kinds_(std::move(messages)) {
    SetPropA(window_, kRecorderProp, this);
    previous_ = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Proc)));
}

MessageRecorder::~MessageRecorder() {
    if (!IsWindow(window_)) return;
    SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_));
    RemovePropA(window_, kRecorderProp);
}

std::vector<RecordedMessage> MessageRecorder::Take() { return std::exchange(messages_, {}); }

LRESULT CALLBACK MessageRecorder::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = static_cast<MessageRecorder*>(GetPropA(hwnd, kRecorderProp));
    if (!self) return DefWindowProcA(hwnd, message, wParam, lParam);
    if (std::find(self->kinds_.begin(), self->kinds_.end(), message) != self->kinds_.end()) {
        RecordedMessage m{message, static_cast<int>(wParam), 0};
        if (message == WM_COMMAND) {
            m.id = LOWORD(wParam);
            m.code = static_cast<short>(HIWORD(wParam));
        } else if (message == WM_NOTIFY && lParam) {
            auto* header = reinterpret_cast<const NMHDR*>(lParam);
            m.id = static_cast<int>(header->idFrom);
            m.code = static_cast<int>(header->code);
        } else if (lParam && (message == WM_MEASUREITEM || message == WM_DRAWITEM || message == WM_DELETEITEM)) {
            UINT item = message == WM_MEASUREITEM  ? reinterpret_cast<const MEASUREITEMSTRUCT*>(lParam)->itemID
                        : message == WM_DRAWITEM   ? reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)->itemID
                                                   : reinterpret_cast<const DELETEITEMSTRUCT*>(lParam)->itemID;
            m.code = static_cast<int>(item);
        } else if (message == WM_COMPAREITEM && lParam) {
            m.code = static_cast<int>(reinterpret_cast<const COMPAREITEMSTRUCT*>(lParam)->itemID1);
        }
        self->messages_.push_back(m);
    }
    return CallWindowProcA(self->previous_, hwnd, message, wParam, lParam);
}

}  // namespace automation
