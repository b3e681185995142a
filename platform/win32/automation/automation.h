// The test driver of the headless window system: it finds windows and controls and acts on them
// as a person would, through the input queue and the message loop (so that a window's
// pre-translation sees every key), answers message boxes and runs scripts inside the modal
// loops of dialogs. Every action handles the messages it caused before it returns.
#pragma once
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/win32/headless.h"
#include "platform/win32/winuser.h"

namespace automation {

// ---- Finding -------------------------------------------------------------------------------------
// The visible top-level dialog made from that template, the topmost one first.
HWND FindDialog(uint32_t templateId);
// A top-level window by caption and, when given, class.
HWND FindTopLevel(const char* caption, const char* className = nullptr);
// A control of a dialog by id.
HWND Control(HWND dialog, int id);

// ---- Acting ----------------------------------------------------------------------------------------
constexpr UINT kShift = 1;
constexpr UINT kCtrl = 2;
constexpr UINT kAlt = 4;

// A left click, or a double click, in the middle of the window as the screen shows it.
bool Click(HWND window);
bool DoubleClick(HWND window);
// A left click at a point of the window's client area.
bool ClickAt(HWND window, POINT client);
// A right click in the middle of the window.
bool RightClick(HWND window);
// A click on the help button of the window's title bar; false when it has none.
bool ClickHelpButton(HWND window);
// Keys to the focus window: text as typed characters, a key with its modifiers held.
bool TypeText(const std::string& text);
bool PressKey(UINT virtualKey, UINT modifiers = 0);
// Opens a combo box (or an extended one) with a click on its button and clicks the entry;
// returns whether the entry is then selected.
bool PickComboEntry(HWND combo, int index);
bool PickComboEntry(HWND combo, const std::string& text);
// Clicks the entry of a list box, scrolling it into view first.
bool PickListEntry(HWND list, int index);
bool PickListEntry(HWND list, const std::string& text);
// Handles the messages now waiting, as the innermost modal loop would.
int Pump();
// Handles messages until the condition holds or the time (on the timer clock: the test clock
// moves by it at once) has passed; returns whether it holds.
bool PumpUntil(const std::function<bool()>& condition, DWORD milliseconds);

// Holds modifier keys (kShift, kCtrl, kAlt) down for its life, as a person does while clicking;
// the focused window sees the key presses, and GetKeyState and the mouse messages report them.
class HoldKeys {
public:
    explicit HoldKeys(UINT modifiers);
    ~HoldKeys();
    HoldKeys(const HoldKeys&) = delete;
    HoldKeys& operator=(const HoldKeys&) = delete;

private:
    UINT modifiers_;
};

// ---- List views ----------------------------------------------------------------------------------
// Rows are scrolled into view first. A click on a row lands on its label; on a cell, in the
// cell. Editing clicks the label of the selected row, waits the double-click time for the editor,
// types the text and ends with Enter (commit) or Esc.
bool ClickListRow(HWND list, int row, UINT modifiers = 0);
bool ClickListCell(HWND list, int row, int column, UINT modifiers = 0);
bool DoubleClickListRow(HWND list, int row, UINT modifiers = 0);
bool RightClickListRow(HWND list, int row);
bool EditListLabel(HWND list, int row, const std::string& text, bool commit = true);

// ---- Tree views ----------------------------------------------------------------------------------
// Items are made visible first (their parents expanded, as a person would). Clicks land on the
// label; expanding clicks the item's button (a double click on the label without buttons). A drag
// presses the item's label, moves past the drag distance and on to the target, and releases
// there. Editing works as in list views.
bool SelectTreeItem(HWND tree, HTREEITEM item, UINT modifiers = 0);
bool ExpandTreeItem(HWND tree, HTREEITEM item);
bool DoubleClickTreeItem(HWND tree, HTREEITEM item, UINT modifiers = 0);
bool RightClickTreeItem(HWND tree, HTREEITEM item);
bool DragTreeItem(HWND tree, HTREEITEM item, HWND target, POINT targetClient, UINT modifiers = 0);
bool DragTreeItem(HWND tree, HTREEITEM item, HWND targetTree, HTREEITEM onto, UINT modifiers = 0);
bool EditTreeLabel(HWND tree, HTREEITEM item, const std::string& text, bool commit = true);

// ---- Popup menus ---------------------------------------------------------------------------------
// The commands chosen from the next popup menus, in turn: by command id, or by the item's text
// without its '&'; a menu with no choice waiting is dismissed. The menus tracked are recorded.
void ChooseMenuCommand(UINT command);
void ChooseMenuCommand(const std::string& text);
std::vector<headless::POPUPMENURECORD> PopupMenus();

// ---- Message boxes ---------------------------------------------------------------------------------
struct MessageBoxRecord {
    HWND owner;
    std::string text;
    std::string caption;
    UINT type;
    int answer;
};
// The answers given to the next message boxes, in turn; a box with no answer waiting is answered
// with its default button. Each box is recorded with the answer it got.
void AnswerMessageBox(int answer);
std::vector<MessageBoxRecord> MessageBoxes();

// ---- Scripts ---------------------------------------------------------------------------------------
using DialogScript = std::function<void(HWND dialog)>;
// Runs the script inside the modal loop of the next dialog made from the template, once it is
// shown and has nothing else to do. Scripts for one template run in the order given, one for
// each time a dialog of that template goes modal.
void OnDialog(uint32_t templateId, DialogScript script);
// Scripts registered and not yet run.
size_t PendingScripts();

// Installs the driver for the life of the object; it forgets scripts, answers, menu choices and
// records, and puts the timers back on the real clock, when it ends.
class Session {
public:
    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
};

// ---- Recording -------------------------------------------------------------------------------------
// A message that reached a window: for WM_COMMAND the control id and the notification code,
// for WM_NOTIFY the sender's id and code, for the owner-draw messages the control id and the
// item (the first item of WM_COMPAREITEM), otherwise wParam and 0.
struct RecordedMessage {
    UINT message;
    int id;
    int code;
    bool operator==(const RecordedMessage& other) const = default;
};
std::string Describe(const RecordedMessage& message);
std::ostream& operator<<(std::ostream& out, const RecordedMessage& message);

// A recorded message in words, as a test reads its parameters (the items a notification
// carries, say); an empty text leaves the message out of the notes.
using MessageDescriber = std::function<std::string(UINT message, WPARAM wParam, LPARAM lParam)>;

// Records the messages of the chosen kinds that reach a window, in order, while it lives. It
// subclasses the window and hands every message on unchanged; one recorder to a window. With a
// describer, each message recorded is also noted in words, before the window handles it.
class MessageRecorder {
public:
    explicit MessageRecorder(HWND window, std::vector<UINT> messages = {WM_COMMAND, WM_NOTIFY});
    MessageRecorder(HWND window, std::vector<UINT> messages, MessageDescriber describe);
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    const std::vector<RecordedMessage>& Messages() const { return messages_; }
    // The messages recorded so far, which are then forgotten.
    std::vector<RecordedMessage> Take();
    // The notes made so far, which are then forgotten.
    std::vector<std::string> TakeNotes();

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    HWND window_;
    WNDPROC previous_;
    std::vector<UINT> kinds_;
    std::vector<RecordedMessage> messages_;
    MessageDescriber describe_;
    std::vector<std::string> notes_;
};

}  // namespace automation
