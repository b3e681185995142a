// Message boxes: a modal dialog laid out from the text, with an icon and the buttons that the
// flags ask for. The test driver answers them (platform/win32/automation).
#include <algorithm>
#include <string>
#include <vector>

#include "platform/utf8.h"
#include "platform/win32/dlgres.h"
#include "platform/win32/wndtable.h"

namespace wnd {
namespace {

// The text control carries this id, and WM_COMMAND acts only on ids found in the button list, so
// it can never be taken for an answer.
constexpr int kTextId = 0xFFFF;
constexpr int kIconId = 0x0014;

struct Button {
    int id;
    const char* text;
};

// Lives on the stack of MessageBoxA, and the dialog procedure holds a bare pointer to it. That
// works because the modal call returns only after the box has ended. The dialog's controls also
// point into its strings, so the text and caption must not change while the box is up.
struct BoxSetup {
    MESSAGEBOXINFO info;
    std::vector<Button> buttons;
    int defaultId;
    LPCSTR icon;
};

std::vector<Button> ButtonsFor(UINT type) {
    std::vector<Button> b;
    switch (type & MB_TYPEMASK) {
        case MB_OKCANCEL: b = {{IDOK, "OK"}, {IDCANCEL, "Cancel"}}; break;
        case MB_ABORTRETRYIGNORE: b = {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}}; break;
        case MB_YESNOCANCEL: b = {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}}; break;
        case MB_YESNO: b = {{IDYES, "&Yes"}, {IDNO, "&No"}}; break;
        case MB_RETRYCANCEL: b = {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}}; break;
        case MB_CANCELTRYCONTINUE: b = {{IDCANCEL, "Cancel"}, {IDTRYAGAIN, "&Try Again"}, {IDCONTINUE, "&Continue"}}; break;
        // Covers MB_OK and every unlisted type value, so the list is never empty; the choice of
        // the default button subtracts one from its size.
        default: b = {{IDOK, "OK"}}; break;
    }
    // Help goes last so that it does not shift the positions that MB_DEFBUTTON1 and the others
    // count.
    if (type & MB_HELP) b.push_back({IDHELP, "Help"});
    return b;
}

LPCSTR IconFor(UINT type) {
    switch (type & MB_ICONMASK) {
        case MB_ICONHAND: return IDI_HAND;
        case MB_ICONQUESTION: return IDI_QUESTION;
        case MB_ICONEXCLAMATION: return IDI_EXCLAMATION;
        case MB_ICONASTERISK: return IDI_ASTERISK;
        default: return nullptr;
    }
}

INT_PTR CALLBACK MessageBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: {
            auto* setup = reinterpret_cast<BoxSetup*>(lParam);
            MarkMessageBox(hwnd, setup->info);
            // Kept for WM_COMMAND, whose lParam does not carry the setup.
            SetWindowLongPtrA(hwnd, DWLP_USER, lParam);
            if (setup->icon) SendDlgItemMessageA(hwnd, kIconId, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconA(nullptr, setup->icon)), 0);
            SendMessageA(hwnd, DM_SETDEFID, static_cast<WPARAM>(setup->defaultId), 0);
            SetFocus(GetDlgItem(hwnd, setup->defaultId));
            // FALSE tells the dialog manager that the focus is already set; with TRUE it would
            // choose the control itself.
            return FALSE;
        }
        case WM_COMMAND: {
            auto* setup = reinterpret_cast<BoxSetup*>(GetWindowLongPtrA(hwnd, DWLP_USER));
            int id = LOWORD(wParam);
            auto has = [&](int wanted) {
                return std::any_of(setup->buttons.begin(), setup->buttons.end(), [&](const Button& b) { return b.id == wanted; });
            };
            if (id == IDHELP && has(IDHELP)) {
                HELPINFO info{sizeof(HELPINFO), HELPINFO_WINDOW, IDHELP, hwnd, 0, {}};
                // Help leaves the box open and only notifies the owner. Without an owner the click
                // has no effect.
                if (setup->info.owner) SendMessageA(setup->info.owner, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
                return TRUE;
            }
            // Esc and the caption's close button arrive as IDCANCEL even when no such button
            // exists. OK with Help has two buttons and ends with IDOK, while Yes/No also has two
            // but no Help, so it stays open until one is chosen.
            if (id == IDCANCEL && !has(IDCANCEL)) {
                // Esc closes a box without Cancel only when OK is its one button.
                if (setup->buttons.size() == 1 || (setup->buttons.size() == 2 && has(IDHELP)))
                    if (has(IDOK)) EndDialog(hwnd, IDOK);
                return TRUE;
            }
            if (has(id)) EndDialog(hwnd, id);
            return TRUE;
        }
        default: return FALSE;
    }
}

// Starts with one line, so empty text still takes up a line of height. "a\r\nb" gives two lines,
// and "a\n" gives two as well, the second empty.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') continue;
        if (text[i] == '\n')
            lines.emplace_back();
        else
            lines.back() += text[i];
    }
    return lines;
}

}  // namespace
}  // namespace wnd

using namespace wnd;

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    BoxSetup setup;
    // A stale owner handle counts as no owner, which also lets MB_TASKMODAL take effect further
    // down.
    if (owner && !IsWindow(owner)) owner = nullptr;
    // A modal dialog disables its owner, so a child window is replaced by its top-level window;
    // otherwise the rest of that window would still take input.
    if (owner) owner = GetAncestor(owner, GA_ROOT);
    setup.info = MESSAGEBOXINFO{owner, text ? text : "", caption ? caption : "Error", type};
    setup.buttons = ButtonsFor(type);
    // The flag's bits 8 to 11 are a zero-based index, limited to the last button: MB_DEFBUTTON3
    // with OK and Cancel gives min(2, 1) = 1, which is Cancel.
    size_t defIndex = std::min<size_t>((type & MB_DEFMASK) >> 8, setup.buttons.size() - 1);
    setup.defaultId = setup.buttons[defIndex].id;
    setup.icon = IconFor(type);

    // Layout in dialog units: four per character across, eight per line down.
    std::vector<std::string> lines = Lines(setup.info.text);
    int textWidth = 0;
    for (const auto& line : lines) textWidth = std::max(textWidth, static_cast<int>(utf8::Count(line)) * 4);
    int textHeight = static_cast<int>(lines.size()) * 8;
    // With an icon the text starts after a 7 unit margin, the 21 unit icon and a 7 unit gap.
    int textX = setup.icon ? 35 : 7;
    int buttonCount = static_cast<int>(setup.buttons.size());
    int rowWidth = buttonCount * 50 + (buttonCount - 1) * 5;
    // The widest of text, button row and minimum wins. "Hello" with OK and no icon gives max(7 +
    // 20 + 7, 50 + 14, 90) = 90, and the button then starts at (90 - 50) / 2 = 20.
    int width = std::max({textX + textWidth + 7, rowWidth + 14, 90});
    int bodyHeight = std::max(setup.icon ? 20 : 0, textHeight);
    int buttonsY = 7 + bodyHeight + 8;

    std::vector<DLGCONTROL> controls;
    if (setup.icon) controls.push_back({"Static", "", kIconId, SS_ICON | WS_VISIBLE, 0, 7, 7, 21, 20});
    controls.push_back({"Static", setup.info.text.c_str(), kTextId, SS_LEFT | SS_NOPREFIX | WS_VISIBLE | WS_GROUP, 0,
                        static_cast<int16_t>(textX), 7, static_cast<int16_t>(textWidth), static_cast<int16_t>(textHeight)});
    int x = (width - rowWidth) / 2;
    for (const Button& b : setup.buttons) {
        // The first button opens a new group, which ends the text's group and lets the arrow keys
        // move among the buttons.
        DWORD style = (b.id == setup.defaultId ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | WS_VISIBLE | WS_TABSTOP |
                      (&b == &setup.buttons.front() ? WS_GROUP : 0);
        controls.push_back({"Button", b.text, b.id, style, 0, static_cast<int16_t>(x), static_cast<int16_t>(buttonsY), 50, 14});
        x += 55;
    }
    DLGRESOURCE dialog{0,
                       WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | WS_VISIBLE,
                       (type & MB_TOPMOST) ? WS_EX_TOPMOST : 0u,
                       0,
                       0,
                       static_cast<int16_t>(width),
                       static_cast<int16_t>(buttonsY + 14 + 7),
                       setup.info.caption.c_str(),
                       "MS Sans Serif",
                       8,
                       controls.data(),
                       static_cast<uint32_t>(controls.size()),
                       nullptr};

    // A task-modal box without an owner disables every window of the thread meanwhile.
    std::vector<HWND> disabled;
    // With an owner this list stays empty, since the dialog call disables the owner itself.
    if (!owner && (type & MB_TASKMODAL)) {
        EnumThreadWindows(
            GetCurrentThreadId(),
            [](HWND h, LPARAM p) {
                // Windows that are already disabled are left out, so that the loop after the
                // dialog does not enable them by mistake. The list is complete before the box
                // exists, so the box is never in it.
                if (IsWindowEnabled(h)) reinterpret_cast<std::vector<HWND>*>(p)->push_back(h);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&disabled));
        for (HWND h : disabled) EnableWindow(h, FALSE);
    }
    INT_PTR result = DialogBoxIndirectParamA(nullptr, &dialog, owner, MessageBoxProc, reinterpret_cast<LPARAM>(&setup));
    for (HWND h : disabled) EnableWindow(h, TRUE);
    // A negative result means that the dialog failed, which MessageBox reports as 0.
    return result < 0 ? 0 : static_cast<int>(result);
}
