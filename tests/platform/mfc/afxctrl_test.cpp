// Control objects: owner drawing handed back to the control, long texts read whole, walks of a
// list's selection and a tree's items, and menus, bitmaps and image lists found along the
// extension-module chain.
#include "platform/mfc/afxcmn.h"
#include "platform/mfc/afxmodule.h"
#include "platform/win32/automation/automation.h"
#include "platform/win32/winres.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace afxctrl_test {

// Notes which rows it is asked to draw instead of drawing them, so a test can compare the row
// numbers and their order.
class CDrawnList : public CListCtrl {
public:
    std::vector<UINT> drawn;
    void DrawItem(DRAWITEMSTRUCT* item) override { drawn.push_back(item->itemID); }
};

// A tree that hears the wheel and the scroll bar, lets the control scroll, then repaints it whole.
class CScrollingTree : public CTreeCtrl {
public:
    std::vector<std::string> heard;
    BOOL OnMouseWheel(UINT keys, short delta, CPoint at) {
        heard.push_back("wheel " + std::to_string(keys) + " " + std::to_string(delta) + " " + std::to_string(at.x));
        // The base handler does the actual scrolling. Without this call the message would be noted
        // but the tree would stay where it is.
        CTreeCtrl::OnMouseWheel(keys, delta, at);
        // Setting the colour it already has changes nothing in the look, and serves only to have
        // the tree repainted.
        SetBkColor(GetBkColor());
        return TRUE;
    }
    void OnVScroll(UINT code, UINT position, CScrollBar* bar) {
        // The bar is null when the message comes from the window's own scroll bar and not from a
        // separate control, so " bar" is added only for the latter.
        heard.push_back("scroll " + std::to_string(code) + " " + std::to_string(position) + (bar ? " bar" : ""));
        CTreeCtrl::OnVScroll(code, position, bar);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CScrollingTree, CTreeCtrl)
    ON_WM_MOUSEWHEEL()
    ON_WM_VSCROLL()
END_MESSAGE_MAP()

class ControlTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(parent_.CreateEx(0, AfxRegisterWndClass(0), "parent", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr));
    }
    // Destroying the parent also destroys the child windows made on it, while the session is still
    // there.
    void TearDown() override { parent_.DestroyWindow(); }

    // Declared before the parent window, so it is constructed first and destroyed last, and covers
    // the window's whole life.
    automation::Session session_;
    CWnd parent_;
};

TEST_F(ControlTest, OwnerDrawnRowsAreDrawnByTheControlObject) {
    CDrawnList list;
    ASSERT_TRUE(list.Create(LVS_REPORT | LVS_OWNERDRAWFIXED | WS_VISIBLE, CRect(0, 0, 300, 200), &parent_, 10));
    list.InsertColumn(0, "Name", LVCFMT_LEFT, 100);
    list.InsertItem(0, "a");
    list.InsertItem(1, "b");
    // Invalidate only marks the area, and UpdateWindow paints it at once. Both are needed because
    // the rows are checked straight afterwards, with no message loop in between.
    list.Invalidate();
    list.UpdateWindow();
    EXPECT_EQ(list.drawn, (std::vector<UINT>{0, 1}));
}

// An in-place editor in the class library's manner: it ends itself when it loses the focus and
// deletes its object once its window is gone, while the focus message is still being handled.
class CSelfDeletingEdit : public CEdit {
public:
    // The counter belongs to the test and must outlive the object, since it is the only thing left
    // to look at after the object has deleted itself.
    explicit CSelfDeletingEdit(int* deleted) : deleted_(deleted) {}
    ~CSelfDeletingEdit() override { ++*deleted_; }
    void OnKillFocus(CWnd* next) {
        // The base handler must run first: DestroyWindow leads to PostNcDestroy, which deletes
        // this object, so nothing after it may touch a member.
        CEdit::OnKillFocus(next);
        DestroyWindow();
    }
    // Called last in a window's life, when no further message can reach the object. It requires
    // that the object was made with new.
    void PostNcDestroy() override { delete this; }

private:
    int* deleted_;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CSelfDeletingEdit, CEdit)
    ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

TEST_F(ControlTest, AControlMayDeleteItselfWhileHandlingAMessage) {
    int deleted = 0;
    auto* edit = new CSelfDeletingEdit(&deleted);
    ASSERT_TRUE(edit->Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 10, 100, 30), &parent_, 128));
    // Copied out because edit points to a deleted object once the focus has moved, and only the
    // handle can still be asked about.
    HWND hwnd = edit->m_hWnd;
    edit->SetFocus();
    // Takes the focus away from the edit, which sets off the whole chain: kill focus, window
    // destroyed, object deleted. All of it is over when this call returns, so the count must be
    // exactly 1.
    parent_.SetFocus();
    EXPECT_EQ(deleted, 1);
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(ControlTest, ListRowsTextsDataAndSelection) {
    CListCtrl list;
    ASSERT_TRUE(list.Create(LVS_REPORT | WS_VISIBLE, CRect(0, 0, 300, 200), &parent_, 11));
    list.InsertColumn(0, "Name", LVCFMT_LEFT, 100);
    list.InsertColumn(1, "Value", LVCFMT_LEFT, 100);
    // Long enough that a read into a small fixed buffer would cut it off.
    std::string longText(1000, 'x');
    for (int row = 0; row < 4; ++row) {
        list.InsertItem(row, ("row " + std::to_string(row)).c_str());
        list.SetItemData(row, 100 + row);
    }
    EXPECT_TRUE(list.SetItemText(2, 1, longText.c_str()));
    EXPECT_EQ(list.GetItemText(2, 1).str(), longText);
    EXPECT_EQ(list.GetItemText(1, 0), "row 1");
    EXPECT_EQ(list.GetItemData(3), 103u);
    // The third argument is the mask, which limits the change to the selected bit and leaves the
    // row's other states alone.
    list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    list.SetItemState(3, LVIS_SELECTED, LVIS_SELECTED);
    std::vector<int> selected;
    // GetNextSelectedItem returns the row and moves the position to the next selected one, or to
    // null after the last. Rows 1 and 3 come out, and row 2 between them is skipped.
    for (POSITION at = list.GetFirstSelectedItemPosition(); at;) selected.push_back(list.GetNextSelectedItem(at));
    EXPECT_EQ(selected, (std::vector<int>{1, 3}));
    EXPECT_EQ(list.GetSelectedCount(), 2u);
}

TEST_F(ControlTest, TreeItemsWalkInVisibleOrder) {
    CTreeCtrl tree;
    ASSERT_TRUE(tree.Create(TVS_HASBUTTONS | WS_VISIBLE, CRect(0, 0, 200, 200), &parent_, 12));
    HTREEITEM forms = tree.InsertItem("Forms");
    HTREEITEM first = tree.InsertItem("First", forms);
    tree.InsertItem("Second", forms);
    // A second root item, so there is something to walk to when "Forms" is closed. Its 600
    // characters also test that a long text is read whole.
    HTREEITEM links = tree.InsertItem(std::string(600, 'L').c_str());
    tree.SetItemData(first, 42);
    EXPECT_EQ(tree.GetItemData(first), 42u);
    EXPECT_EQ(tree.GetItemText(links).GetLength(), 600);
    EXPECT_EQ(tree.GetParentItem(first), forms);
    EXPECT_EQ(tree.GetNextVisibleItem(forms), links) << "collapsed";
    // Once the item is open its first child comes before the next root, so the same question now
    // has another answer.
    tree.Expand(forms, TVE_EXPAND);
    EXPECT_EQ(tree.GetNextVisibleItem(forms), first);
    EXPECT_TRUE(tree.SelectItem(first));
    EXPECT_EQ(tree.GetSelectedItem(), first);
    // The image list is made for the caller, who has to delete it, hence the unique_ptr.
    std::unique_ptr<CImageList> drag(tree.CreateDragImage(first));
    ASSERT_TRUE(drag);
    EXPECT_EQ(drag->GetImageCount(), 1);
}

// What a tree that keeps a selection of its own beside the caret needs of the native control:
// creation with the extended style first, selected bits that stay where they are set, and a
// caret whose change or removal drops the bit of the old caret alone.
TEST_F(ControlTest, ATreeKeepsSelectedBitsBesideItsCaret) {
    CTreeCtrl tree;
    ASSERT_TRUE(tree.CreateEx(WS_EX_CLIENTEDGE, TVS_HASBUTTONS | TVS_EDITLABELS | WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 200),
                              &parent_, 14));
    EXPECT_EQ(tree.GetExStyle() & WS_EX_CLIENTEDGE, static_cast<DWORD>(WS_EX_CLIENTEDGE));
    EXPECT_EQ(tree.GetDlgCtrlID(), 14);
    HTREEITEM a = tree.InsertItem("a"), b = tree.InsertItem("b"), c = tree.InsertItem("c");
    // Asks each item for its own bit instead of asking the tree for its selection, which is only
    // ever the caret. The result is in the order a, b, c.
    auto selected = [&] {
        std::vector<HTREEITEM> items;
        for (HTREEITEM item : {a, b, c})
            if (tree.GetItemState(item, TVIS_SELECTED)) items.push_back(item);
        return items;
    };
    tree.SelectItem(a);
    tree.SetItemState(b, TVIS_SELECTED, TVIS_SELECTED);
    tree.SetItemState(c, TVIS_SELECTED, TVIS_SELECTED);
    EXPECT_EQ(selected(), (std::vector<HTREEITEM>{a, b, c}));
    // The caret moves from a to b: a loses its bit, b has it already, and c, which was never the
    // caret, keeps the one set by hand.
    tree.SelectItem(b);
    EXPECT_EQ(selected(), (std::vector<HTREEITEM>{b, c})) << "the old caret alone loses its bit";
    // Taking the caret away clears the bit of b, the last caret, and leaves c as the only item
    // selected.
    tree.SelectItem(nullptr);
    EXPECT_EQ(tree.GetSelectedItem(), nullptr);
    EXPECT_EQ(selected(), (std::vector<HTREEITEM>{c}));
}

TEST_F(ControlTest, WheelAndScrollMessagesReachTheirHandlersAndTheControl) {
    CScrollingTree tree;
    ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 100), &parent_, 15));
    std::vector<HTREEITEM> items;
    // More rows than fit into a height of 100, so that there is something to scroll.
    for (int i = 0; i < 30; ++i) items.push_back(tree.InsertItem(("item " + std::to_string(i)).c_str()));
    tree.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
    EXPECT_EQ(tree.GetFirstVisibleItem(), items[1]);
    // The wheel distance is the high word, so -120 is cut to 16 bits here and has to reach the
    // handler as a negative short again. Negative means down: from row 1, three rows on is row 4.
    // The 8 in the noted text is MK_CONTROL.
    tree.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, static_cast<WORD>(-WHEEL_DELTA)), MAKELPARAM(50, 60));
    EXPECT_EQ(tree.GetFirstVisibleItem(), items[4]) << "three rows a notch";
    EXPECT_EQ(tree.heard, (std::vector<std::string>{"scroll 1 0", "wheel 8 -120 50"}));
}

TEST_F(ControlTest, ComboTextsAndTheWaitCursor) {
    CComboBox combo;
    ASSERT_TRUE(combo.Create(CBS_DROPDOWNLIST | WS_VISIBLE, CRect(0, 0, 100, 100), &parent_, 13));
    combo.AddString("alpha");
    combo.AddString("beta");
    CString text;
    combo.GetLBText(1, text);
    EXPECT_EQ(text, "beta");
    // There is no entry 7, and the text must come back empty instead of still holding "beta" from
    // the call before.
    combo.GetLBText(7, text);
    EXPECT_TRUE(text.IsEmpty());

    // Sets a known cursor, so that the check after the block can tell that the wait cursor put
    // back what it found. The one from before the test is restored at the end.
    HCURSOR before = SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    {
        CWaitCursor wait;
        EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_WAIT));
    }
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_ARROW));
    SetCursor(before);
}

TEST(ResourceControls, MenusAndImageListsComeFromTheChain) {
    // The items after a popup are its children, up to the one marked MF_END. This gives one
    // top-level menu, "&Help", with two entries.
    const MENUTEMPLATEITEM items[] = {
        {MF_POPUP, 0, "&Help"},
        {MF_STRING, 7459, "&More"},
        {MF_STRING | MF_END, 7460, "&About"},
    };
    const RESOURCEENTRY entries[] = {
        {.type = RT_MENU, .id = 5477, .menu = items, .menuCount = 3},
        {.type = RT_BITMAP, .id = 3104, .width = 64, .height = 16, .bitsPerPixel = 24},
    };
    // An invented handle that serves only as the key under which the resources are registered and
    // found.
    auto extension = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x7700));
    RegisterModuleResources(extension, entries, 2);
    AFX_EXTENSION_MODULE state{};
    AfxInitExtensionModule(state, extension);
    // Not a leak: the object enters itself into the chain of modules that resource lookups walk,
    // and AfxTermExtensionModule deletes it.
    new CDynLinkLibrary(state);

    HMENU handle;
    {
        CMenu menu;
        ASSERT_TRUE(menu.LoadMenu(5477));
        // Kept outside the block because the CMenu destroys its menu at the end of it, and the
        // check afterwards needs the bare handle.
        handle = menu.m_hMenu;
        CMenu* help = menu.GetSubMenu(0);
        ASSERT_NE(help, nullptr);
        EXPECT_EQ(help->GetMenuItemCount(), 2);
        CString text;
        help->GetMenuString(7459, text, MF_BYCOMMAND);
        EXPECT_EQ(text, "&More");
    }
    EXPECT_FALSE(IsMenu(handle)) << "the object destroyed its menu";

    CImageList images;
    ASSERT_TRUE(images.Create(3104, 16, 1, RGB(255, 0, 255)));
    // The bitmap is 64 wide and each image 16, which makes 4.
    EXPECT_EQ(images.GetImageCount(), 4);
    EXPECT_EQ(ImageList_GetMaskColor(images), RGB(255, 0, 255));
    CImageList missing;
    EXPECT_FALSE(missing.Create(3999, 16, 1, CLR_NONE));

    // The module leaves the chain before its resources are unregistered, so no lookup can meet a
    // module without them. The last call clears temporary objects such as the one GetSubMenu
    // handed out.
    AfxTermExtensionModule(state);
    UnregisterModuleResources(extension);
    afx::DeleteTempMaps();
}

}  // namespace afxctrl_test
