// A scripted session with a dialog that holds a list view and a tree view, as a person works it:
// the list is sorted by its header, rows are selected with Ctrl and Shift, a tree item is
// expanded, renamed, dragged onto another and removed with its context menu. What reaches the
// dialog at each step is compared with a table.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/win32/automation/automation.h"
#include "platform/win32/dlgres.h"
#include "tests/platform/win32/notifications.h"
#include "tests/support/threadedsuite.h"

namespace session_test {

using wintest::Cmd;
using wintest::Note;
using wintest::RecordedMessage;
using wintest::Table;

enum : int { kList = 100, kTree = 101, kRemove = 501, kRename = 502 };

const DLGCONTROL kControls[] = {
    {WC_LISTVIEWA, "", kList, LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 0, 5, 5, 150, 120},
    {WC_TREEVIEWA, "", kTree, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_EDITLABELS | TVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP | WS_VISIBLE,
     0, 160, 5, 150, 120},
    {"Button", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 260, 130, 50, 14},
};
const DLGRESOURCE kDialog = {900, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 0, 320, 150, "Objects", "MS Sans Serif", 8,
                             kControls, sizeof kControls / sizeof kControls[0], nullptr};

// An item's index here is stored as its lParam, so the sort can find its name wherever the row
// stands.
const char* const kNames[] = {"pear", "apple", "fig", "kiwi", "date"};

// The dialog's side: it fills both controls, sorts the list when a column is clicked, keeps
// renamed labels, drags tree items with an image, and offers a context menu on tree items.
struct Dialog {
    HWND list = nullptr;
    HWND tree = nullptr;
    HTREEITEM forms = nullptr, filters = nullptr;
    HIMAGELIST dragImage = nullptr;
    // Set from the start of a drag to its drop; while it is set, mouse messages are handled as
    // part of the drag.
    HTREEITEM dragged = nullptr;
    // The item under the right click, kept because the menu's command arrives as a WM_COMMAND that
    // does not say which item was meant; null when the click missed the items.
    HTREEITEM menuItem = nullptr;
} g_dialog;

HTREEITEM Insert(HWND tree, HTREEITEM parent, const char* text, HTREEITEM after = TVI_LAST) {
    TVINSERTSTRUCTA in{parent, after, {TVIF_TEXT, nullptr, 0, 0, const_cast<char*>(text), 0, 0, 0, 0, 0}};
    return reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&in)));
}

// The buffer starts empty, so an item that can't be read gives an empty text; a label is cut at 63
// characters.
std::string TreeText(HTREEITEM item) {
    char text[64] = "";
    TVITEMA it{TVIF_TEXT, item, 0, 0, text, sizeof text, 0, 0, 0, 0};
    SendMessageA(g_dialog.tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&it));
    return text;
}

// The point is in the tree's client coordinates, so callers convert first; where there is no item
// the result is null.
HTREEITEM TreeItemAt(POINT client) {
    TVHITTESTINFO hit{client, 0, nullptr};
    return reinterpret_cast<HTREEITEM>(SendMessageA(g_dialog.tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
}

// The list passes the two items' lParams, not their row numbers: 1 and 4 compare "apple" with
// "date" and give a negative result, so "apple" comes first.
int CALLBACK ByName(LPARAM a, LPARAM b, LPARAM) { return std::string(kNames[a]).compare(kNames[b]); }

void Fill(HWND dialog) {
    // Clears the handles of an earlier run, which died with its windows.
    g_dialog = Dialog{};
    g_dialog.list = GetDlgItem(dialog, kList);
    g_dialog.tree = GetDlgItem(dialog, kTree);
    LVCOLUMNA name{LVCF_TEXT | LVCF_WIDTH, 0, 120, const_cast<char*>("Name"), 0, 0, 0, 0};
    SendMessageA(g_dialog.list, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&name));
    for (int i = 0; i < 5; ++i) {
        // The rows start in the order of kNames, with i as both the row and the lParam; after
        // sorting, the rows hold the lParams 1, 4, 2, 3, 0.
        LVITEMA item{LVIF_TEXT | LVIF_PARAM, i, 0, 0, 0, const_cast<char*>(kNames[i]), 0, 0, i, 0};
        SendMessageA(g_dialog.list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    }
    g_dialog.forms = Insert(g_dialog.tree, TVI_ROOT, "Forms");
    g_dialog.filters = Insert(g_dialog.tree, TVI_ROOT, "Filters");
    for (const char* form : {"alpha", "beta"}) Insert(g_dialog.tree, g_dialog.forms, form);
    Insert(g_dialog.tree, g_dialog.filters, "gamma");
}

// A dialog procedure's return value says whether the message was handled; the answer to the sender
// goes through DWLP_MSGRESULT and counts when the procedure returns TRUE.
INT_PTR Result(HWND dialog, LRESULT result) {
    SetWindowLongPtrA(dialog, DWLP_MSGRESULT, result);
    return TRUE;
}

INT_PTR OnNotify(HWND dialog, NMHDR* note) {
    switch (note->code) {
        case LVN_COLUMNCLICK: SendMessageA(g_dialog.list, LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(&ByName)); return TRUE;
        case TVN_ENDLABELEDITA: return Result(dialog, TRUE);  // renamed labels are kept
        case TVN_BEGINDRAGA: {
            auto* tree = reinterpret_cast<NMTREEVIEWA*>(note);
            g_dialog.dragged = tree->itemNew.hItem;
            g_dialog.dragImage = reinterpret_cast<HIMAGELIST>(SendMessageA(g_dialog.tree, TVM_CREATEDRAGIMAGE, 0,
                                                                           reinterpret_cast<LPARAM>(g_dialog.dragged)));
            // ptDrag is in the tree's coordinates, while the mouse messages that follow are in the
            // dialog's; mapping it makes the image start in the system in which OnDrag will move
            // it.
            POINT at = tree->ptDrag;
            MapWindowPoints(g_dialog.tree, dialog, &at, 1);
            ImageList_BeginDrag(g_dialog.dragImage, 0, 8, 8);
            ImageList_DragEnter(dialog, at.x, at.y);
            // With the capture, mouse moves and the button's release reach the dialog even when
            // the pointer is over the tree.
            SetCapture(dialog);
            return TRUE;
        }
        case NM_RCLICK: {
            if (note->idFrom != kTree) return FALSE;
            DWORD pos = GetMessagePos();
            // The message position packs two signed 16-bit screen coordinates; without the casts a
            // point left of or above the primary screen would turn into a large positive number.
            POINT at{static_cast<short>(LOWORD(pos)), static_cast<short>(HIWORD(pos))};
            POINT client = at;
            ScreenToClient(g_dialog.tree, &client);
            g_dialog.menuItem = TreeItemAt(client);
            HMENU menu = CreatePopupMenu();
            AppendMenuA(menu, MF_STRING, kRemove, "&Remove");
            AppendMenuA(menu, MF_STRING | (g_dialog.menuItem ? 0 : MF_GRAYED), kRename, "Re&name");
            // Without TPM_RETURNCMD the choice comes back to DialogProc as a WM_COMMAND, which is
            // where menuItem is read.
            TrackPopupMenu(menu, TPM_RIGHTBUTTON, at.x, at.y, 0, dialog, nullptr);
            DestroyMenu(menu);
            return Result(dialog, TRUE);  // handled: no WM_CONTEXTMENU
        }
        default: return FALSE;
    }
}

// Dragging: the image follows the pointer and the tree item under it is drop-highlighted; the
// drop moves the dragged item under the highlighted one.
INT_PTR OnDrag(HWND dialog, UINT message, LPARAM lParam) {
    POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    POINT inTree = at;
    MapWindowPoints(dialog, g_dialog.tree, &inTree, 1);
    HTREEITEM target = TreeItemAt(inTree);
    if (message == WM_MOUSEMOVE) {
        ImageList_DragMove(at.x, at.y);
        // The image is hidden while the tree redraws its highlight, so that the two drawings do
        // not disturb each other, and shown again after.
        ImageList_DragShowNolock(FALSE);
        SendMessageA(g_dialog.tree, TVM_SELECTITEM, TVGN_DROPHILITE, reinterpret_cast<LPARAM>(target));
        ImageList_DragShowNolock(TRUE);
        return TRUE;
    }
    ImageList_DragLeave(dialog);
    ImageList_EndDrag();
    ReleaseCapture();
    // The image is destroyed after EndDrag, when the drag no longer uses it; exchange empties the
    // field in the same step.
    ImageList_Destroy(std::exchange(g_dialog.dragImage, nullptr));
    SendMessageA(g_dialog.tree, TVM_SELECTITEM, TVGN_DROPHILITE, 0);
    // Cleared before the tree is changed, so later mouse messages are no longer taken for a drag.
    HTREEITEM dragged = std::exchange(g_dialog.dragged, nullptr);
    // A drop beside the items or on the dragged item itself changes nothing.
    if (target && target != dragged) {
        // A tree has no message that moves an item, so the text is inserted anew and the old item
        // deleted. The old one must go last, as its text is read here; TVI_SORT puts "alpha"
        // before "gamma".
        Insert(g_dialog.tree, target, TreeText(dragged).c_str(), TVI_SORT);
        SendMessageA(g_dialog.tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(dragged));
    }
    return TRUE;
}

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: Fill(dialog); return TRUE;
        case WM_NOTIFY: return OnNotify(dialog, reinterpret_cast<NMHDR*>(lParam));
        case WM_MOUSEMOVE:
        case WM_LBUTTONUP: return g_dialog.dragged ? OnDrag(dialog, message, lParam) : FALSE;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK) EndDialog(dialog, IDOK);
            if (LOWORD(wParam) == kRemove && g_dialog.menuItem)
                SendMessageA(g_dialog.tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(g_dialog.menuItem));
            return TRUE;
        default: return FALSE;
    }
}

std::vector<std::string> ListOrder() {
    std::vector<std::string> out;
    for (int i = 0; i < SendMessageA(g_dialog.list, LVM_GETITEMCOUNT, 0, 0); ++i) {
        char text[32] = "";
        LVITEMA item{};
        item.pszText = text;
        item.cchTextMax = sizeof text;
        SendMessageA(g_dialog.list, LVM_GETITEMTEXTA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        out.push_back(text);
    }
    return out;
}

std::vector<std::string> Children(HTREEITEM parent) {
    std::vector<std::string> out;
    for (auto c = reinterpret_cast<HTREEITEM>(SendMessageA(g_dialog.tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(parent))); c;
         c = reinterpret_cast<HTREEITEM>(SendMessageA(g_dialog.tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(c))))
        out.push_back(TreeText(c));
    return out;
}

// Gives the first child with that text, or null when there is none.
HTREEITEM Child(HTREEITEM parent, const std::string& text) {
    for (auto c = reinterpret_cast<HTREEITEM>(SendMessageA(g_dialog.tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(parent))); c;
         c = reinterpret_cast<HTREEITEM>(SendMessageA(g_dialog.tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(c))))
        if (TreeText(c) == text) return c;
    return nullptr;
}

VORLIX_THREADED_SUITE(Session);

TEST(Session, AListAndATreeWorkedAsAPersonWould) {
    automation::Session session;
    headless::UseTestClock(true);  // the label editor's delay passes at once
    bool ran = false;
    automation::OnDialog(900, [&](HWND dialog) {
        ran = true;
        // Made after the dialog is filled, so the filling leaves no trace. Each take() empties it,
        // so a table holds the messages of one step.
        automation::MessageRecorder recorder(dialog, {WM_NOTIFY, WM_COMMAND, WM_CONTEXTMENU});
        auto take = [&] {
            return recorder.Take();
        };

        // Fill: done when the dialog started.
        EXPECT_EQ(ListOrder(), (std::vector<std::string>{"pear", "apple", "fig", "kiwi", "date"}));
        EXPECT_EQ(GetFocus(), g_dialog.list);

        // Sort, by a click on the column's header.
        HWND header = reinterpret_cast<HWND>(SendMessageA(g_dialog.list, LVM_GETHEADER, 0, 0));
        RECT column;
        SendMessageA(header, HDM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&column));
        // The middle of the header item is clicked, since near its edge a press would begin to
        // resize the column.
        automation::ClickAt(header, POINT{(column.left + column.right) / 2, (column.top + column.bottom) / 2});
        EXPECT_EQ(take(), Table{Note(kList, LVN_COLUMNCLICK)});
        EXPECT_EQ(ListOrder(), (std::vector<std::string>{"apple", "date", "fig", "kiwi", "pear"}));

        // Select with Ctrl and Shift.
        automation::ClickListRow(g_dialog.list, 0);
        EXPECT_EQ(take(), (Table{Note(kList, LVN_ITEMCHANGING), Note(kList, LVN_ITEMCHANGED), Note(kList, NM_CLICK)}));
        automation::ClickListRow(g_dialog.list, 2, automation::kCtrl);
        // The Ctrl key is reported; the new item's change holds the old focus item's.
        const RecordedMessage changing = Note(kList, LVN_ITEMCHANGING), changed = Note(kList, LVN_ITEMCHANGED);
        EXPECT_EQ(take(), (Table{Note(kList, LVN_KEYDOWN), changing, changing, changed, changed, Note(kList, NM_CLICK)}));
        // Shift selects from the mark, which the Ctrl click set on row 2, to row 4; "apple" in row
        // 0 falls outside and loses its selection, leaving three.
        automation::ClickListRow(g_dialog.list, 4, automation::kShift);
        // The item outside the range is deselected, the focus moves, the range is selected.
        EXPECT_EQ(take(), (Table{Note(kList, LVN_KEYDOWN), changing, changed, changing, changing, changed, changed, changing, changed,
                                 changing, changed, Note(kList, NM_CLICK)}));
        EXPECT_EQ(SendMessageA(g_dialog.list, LVM_GETSELECTEDCOUNT, 0, 0), 3);  // fig, kiwi and pear: from the mark

        // Expand.
        automation::ExpandTreeItem(g_dialog.tree, g_dialog.forms);
        // No selection change is expected: the click opens the item without selecting it. The
        // focus messages come last.
        EXPECT_EQ(take(), (Table{Note(kTree, NM_CLICK), Note(kTree, TVN_ITEMEXPANDINGA), Note(kTree, TVN_ITEMEXPANDEDA),
                                 Note(kList, NM_KILLFOCUS), Note(kTree, NM_SETFOCUS)}));
        EXPECT_EQ(Children(g_dialog.forms), (std::vector<std::string>{"alpha", "beta"}));

        // Edit a label: select the item, click its label again, type.
        ASSERT_TRUE(automation::EditTreeLabel(g_dialog.tree, Child(g_dialog.forms, "beta"), "zeta"));
        // The first click selects and the second starts the edit; the focus goes to the label's
        // edit box and returns, which gives the NM_KILLFOCUS and NM_SETFOCUS on either side of the
        // edit's end.
        EXPECT_EQ(take(), (Table{Note(kTree, NM_CLICK), Note(kTree, TVN_SELCHANGINGA), Note(kTree, TVN_SELCHANGEDA),
                                 Note(kTree, NM_CLICK), Note(kTree, TVN_BEGINLABELEDITA), Note(kTree, NM_KILLFOCUS),
                                 Note(kTree, TVN_ENDLABELEDITA), Note(kTree, NM_SETFOCUS)}));
        EXPECT_EQ(Children(g_dialog.forms), (std::vector<std::string>{"alpha", "zeta"}));

        // Drag one item onto another: "alpha" onto "Filters".
        headless::ClearImageListLog();
        ASSERT_TRUE(automation::DragTreeItem(g_dialog.tree, Child(g_dialog.forms, "alpha"), g_dialog.tree, g_dialog.filters));
        // The insertion reports nothing; the one TVN_DELETEITEM is the old "alpha" being removed.
        EXPECT_EQ(take(), (Table{Note(kTree, TVN_BEGINDRAGA), Note(kTree, TVN_DELETEITEMA)}));
        EXPECT_EQ(Children(g_dialog.filters), (std::vector<std::string>{"alpha", "gamma"}));
        EXPECT_EQ(Children(g_dialog.forms), std::vector<std::string>{"zeta"});
        std::vector<std::string> calls;
        for (const auto& r : headless::GetImageListLog())
            if (r.call != "Draw") calls.push_back(r.call);
        std::vector<std::string> expected{"BeginDrag", "DragEnter"};
        // Four mouse moves are expected, with three calls each: the image moved, hidden and shown
        // again in OnDrag.
        for (int move = 0; move < 4; ++move) expected.insert(expected.end(), {"DragMove", "DragShowNolock", "DragShowNolock"});
        expected.insert(expected.end(), {"DragLeave", "EndDrag"});
        EXPECT_EQ(calls, expected);
        EXPECT_EQ(SendMessageA(g_dialog.tree, TVM_GETNEXTITEM, TVGN_DROPHILITE, 0), 0);

        // Choose a context-menu command: remove "gamma", in the Filters that the drop did not open.
        automation::ChooseMenuCommand("Remove");
        // The menu choice is queued before this click, because the menu opens and closes within
        // it.
        automation::RightClickTreeItem(g_dialog.tree, Child(g_dialog.filters, "gamma"));
        // "Filters" is still closed, so the first two messages come from opening it to reach
        // "gamma"; a command from a menu carries the code 0.
        EXPECT_EQ(take(), (Table{Note(kTree, TVN_ITEMEXPANDINGA), Note(kTree, TVN_ITEMEXPANDEDA), Note(kTree, NM_RCLICK), Cmd(kRemove, 0),
                                 Note(kTree, TVN_DELETEITEMA)}));
        EXPECT_EQ(Children(g_dialog.filters), std::vector<std::string>{"alpha"});
        auto menus = automation::PopupMenus();
        ASSERT_EQ(menus.size(), 1u);
        EXPECT_EQ(menus[0].owner, dialog);
        EXPECT_EQ(menus[0].chosen, static_cast<UINT>(kRemove));
        EXPECT_EQ(menus[0].items.size(), 2u);

        automation::Click(automation::Control(dialog, IDOK));
    });
    EXPECT_EQ(DialogBoxIndirectParamA(nullptr, &kDialog, nullptr, DialogProc, 0), IDOK);
    EXPECT_TRUE(ran);
}

}  // namespace session_test
