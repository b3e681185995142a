// The server list control driven as a user drives it inside the accounts dialog's template: clicks
// on cells, typing, Enter, Escape and Tab in the in-place editor, clicks on the check column and
// the space bar. Each edit is checked against a table: what the row's record holds afterwards,
// the message box shown, and whether the editor opened again on the cell.
#include "login/serverlistctrl.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/kivapi/kivalloc.h"
#include "platform/mfc/afxdialog.h"
#include "platform/win32/automation/automation.h"
#include "platform/win32/headless.h"
#include "resources/resource.h"
#include "tests/support/testnames.h"

namespace serverlistctrl_test {

struct Row
{
    const char* name;
    const char* tcp;
    const char* rpc;
    int selected = 1;
    int bold = 0;
};

const std::vector<Row> kRows = {{"alpha", "2020", "390600"}, {"beta", "", "", 0}, {"Pref", "", ""}};

// The accounts dialog as far as the list needs it: the list bound to its control, its columns,
// a record for each row, the preference server and the screen-reader mode.
class CHostDialog : public CDialog, public IServerListOwner
{
public:
    explicit CHostDialog(std::vector<Row> rows)
        : CDialog(IDD_LOGIN_ACCOUNT)
        , m_rows(std::move(rows))
    {
    }

    CString& GetPrefServer() override { return m_pref; }
    int IsNoVisionUser() override { return m_noVision; }

    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        m_list.SubclassDlgItem(IDC_SERVER_LIST, this);
        m_list.ModifyStyle(0, LVS_OWNERDRAWFIXED);
        m_list.InsertColumn(0, "", LVCFMT_LEFT, 20);
        m_list.InsertColumn(1, "Server", LVCFMT_LEFT, 110);
        m_list.InsertColumn(2, "TCP", LVCFMT_RIGHT, 50);
        m_list.InsertColumn(3, "RPC", LVCFMT_RIGHT, 60);
        for (const Row& row : m_rows) {
            auto* record = new NServerInfo;
            record->m_strServer = row.name;
            if (m_noVision) {
                record->m_strServer += CString("\x01") + (row.selected ? "Server selected" : "Server not selected");
            }
            record->m_strTCP = row.tcp;
            record->m_strRPC = row.rpc;
            record->m_bSelected = row.selected;
            record->m_bBold = row.bold;
            Insert(m_list.GetItemCount(), record);
        }
        return TRUE;
    }

    void Insert(int index, NServerInfo* record)
    {
        LVITEMA item{};
        item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
        item.iItem = index;
        item.pszText = LPSTR_TEXTCALLBACK;
        item.iImage = I_IMAGECALLBACK;
        item.lParam = reinterpret_cast<LPARAM>(record);
        m_list.InsertItem(&item);
    }

    // The dialog's Add button: a new row at the top, its name edited at once.
    void AddRow()
    {
        Insert(0, new NServerInfo);
        m_list.SetNewItem(1);
        m_list.EditSubItem(0, 1);
    }

    NServerInfo* Record(int row) const { return m_list.GetServerInfo(row); }

    CServerListCtrl m_list;
    CString m_pref;
    int m_noVision = 0;
    int m_notices = 0;

protected:
    LRESULT OnListNotice(WPARAM, LPARAM)
    {
        ++m_notices;
        return 0;
    }
    void OnDestroy()
    {
        for (int row = 0; row < m_list.GetItemCount(); ++row) {
            delete m_list.GetServerInfo(row);
        }
        CDialog::OnDestroy();
    }

    std::vector<Row> m_rows;

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CHostDialog, CDialog)
    ON_MESSAGE(WM_SERVERLIST_NOTIFY, OnListNotice)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

class ServerListTest : public ::testing::Test
{
protected:
    // Runs the script inside the dialog's modal loop, then closes the dialog with Cancel.
    void Run(const std::function<void(CHostDialog&, HWND list)>& script, int noVision = 0,
             const char* pref = "Pref")
    {
        CHostDialog dialog(m_rows);
        dialog.m_noVision = noVision;
        dialog.m_pref = pref;
        automation::OnDialog(IDD_LOGIN_ACCOUNT, [&](HWND hwnd) {
            HWND list = automation::Control(hwnd, IDC_SERVER_LIST);
            ::SetFocus(list);
            script(dialog, list);
            Close(list);
            automation::Click(automation::Control(hwnd, IDCANCEL));
        });
        dialog.DoModal();
        EXPECT_EQ(automation::PendingScripts(), 0u);
    }

    static HWND Editor(HWND list) { return ::GetDlgItem(list, IDC_SERVERLIST_EDIT); }

    // Ends an editor left open (after a refused entry) with Escape.
    static void Close(HWND list)
    {
        for (int i = 0; i < 3 && Editor(list) != nullptr; ++i) {
            automation::PressKey(VK_ESCAPE);
        }
    }

    // Opens the editor on a cell as a user does: a click selects the row, a second one edits.
    static bool Open(HWND list, int row, int column)
    {
        if (Editor(list) == nullptr) {
            automation::ClickListCell(list, row, column);
        }
        if (Editor(list) == nullptr) {
            automation::ClickListCell(list, row, column);
        }
        return Editor(list) != nullptr && ::GetFocus() == Editor(list);
    }

    // Replaces the editor's text by typing (Delete for an empty text), then presses the key.
    static void Type(const std::string& text, UINT key = VK_RETURN)
    {
        if (text.empty()) {
            automation::PressKey(VK_DELETE);
        } else {
            automation::TypeText(text);
        }
        automation::PressKey(key);
    }

    static std::string Field(const NServerInfo* record, int column)
    {
        if (record == nullptr) {
            return "<none>";
        }
        const CString& field = column == 1 ? record->m_strServer : column == 2 ? record->m_strTCP : record->m_strRPC;
        return field.str();
    }

    static std::string Messages()
    {
        std::string texts;
        for (const automation::MessageBoxRecord& box : automation::MessageBoxes()) {
            texts += (texts.empty() ? "" : "|") + box.text;
            EXPECT_TRUE(box.type & MB_ICONSTOP) << box.text;
        }
        return texts;
    }

    automation::Session m_session;
    std::vector<Row> m_rows = kRows;
};

constexpr char kDuplicate[] = "Server is a duplicate";
constexpr char kBadPort[] = "Invalid port number specified.  Please enter a value between 0 and 65535";
constexpr char kBadRpc[] =
    "A private server's RPC socket number must be either 390600 or in the range \nof 390621-390634, "
    "390636-390669 and 390680-390694.";
constexpr char kBadName[] = "A server name may not hold a blank, a semicolon or a line break, nor begin with '#'.";

// A typed text with its blanks and signs spelled out, for a case's name ("a;b" gives "a semicolon b").
std::string SpelledOut(const char* typed)
{
    std::string text = *typed == 0 ? "nothing" : "";
    for (const char* c = typed; *c != 0; ++c) {
        switch (*c) {
        case ' ': text += " blank "; break;
        case ';': text += " semicolon "; break;
        case '#': text += " hash "; break;
        default: text += *c;
        }
    }
    return text;
}

struct EditCase
{
    int row;
    int column;
    const char* typed;
    const char* stored;   // the record's field afterwards
    const char* message;  // the message box shown, empty for none
};

void PrintTo(const EditCase& c, std::ostream* out)
{
    *out << "row " << c.row << " column " << c.column << " \"" << c.typed << "\"";
}

class EditTest : public ServerListTest, public ::testing::WithParamInterface<EditCase>
{
};

// A refused entry keeps the old value and shows its message; a bad name or number opens the editor
// on the cell again.
TEST_P(EditTest, EachColumnStoresOrRefusesWithItsMessage)
{
    const EditCase& c = GetParam();
    Run([&](CHostDialog& dialog, HWND list) {
        ASSERT_TRUE(Open(list, c.row, c.column));
        const int notices = dialog.m_notices;
        Type(c.typed);
        EXPECT_EQ(Field(dialog.Record(c.row), c.column), c.stored);
        EXPECT_EQ(Messages(), c.message);
        const bool refused = *c.message != 0;
        const bool reopened = refused && std::string(c.message) != kDuplicate;
        EXPECT_EQ(Editor(list) != nullptr, reopened) << "the editor opens again on a bad entry, not on a duplicate";
        if (reopened) {
            EXPECT_EQ(dialog.m_list.GetEditControl()->GetColumn(), c.column);
            EXPECT_EQ(::GetFocus(), Editor(list));
        }
        EXPECT_EQ(dialog.m_notices > notices, !refused) << "the parent hears of each edit that passed";
    });
}

const EditCase kEdits[] = {
    {0, 2, "65535", "65535", ""},
    {0, 2, "65536", "2020", kBadPort},
    {0, 2, "0", "0", ""},
    {0, 2, "007", "7", ""},
    {1, 2, "8080", "8080", ""},
    {0, 3, "0", "0", ""},
    {0, 3, "390621", "390621", ""},
    {0, 3, "390634", "390634", ""},
    {0, 3, "390636", "390636", ""},
    {0, 3, "390669", "390669", ""},
    {0, 3, "390680", "390680", ""},
    {0, 3, "390694", "390694", ""},
    {0, 3, "390635", "390600", kBadRpc},
    {0, 3, "390670", "390600", kBadRpc},
    {0, 3, "390679", "390600", kBadRpc},
    {0, 3, "390695", "390600", kBadRpc},
    {0, 3, "390620", "390600", kBadRpc},
    {0, 1, "gamma", "gamma", ""},
    {0, 1, "ALPHA", "ALPHA", ""},
    {0, 1, "BETA", "alpha", kDuplicate},
    {0, 1, "pref", "alpha", kDuplicate},
    {2, 1, "PREF", "PREF", ""},
    {0, 1, "a;b", "alpha", kBadName},
    {0, 1, "a b", "alpha", kBadName},
    {0, 1, "#alpha", "alpha", kBadName},
    {0, 1, "", "alpha", ""},
};

std::string EditName(const ::testing::TestParamInfo<EditCase>& info)
{
    static const char* const kColumns[] = {"", "Name", "Port", "Rpc"};
    return TestNameOf("row " + std::to_string(info.param.row) + " " + kColumns[info.param.column] + " " +
        SpelledOut(info.param.typed));
}

INSTANTIATE_TEST_SUITE_P(Cells, EditTest, ::testing::ValuesIn(kEdits), EditName);

// A number is compared with the numbers only: a server named like a port is no duplicate of it.
TEST_F(ServerListTest, ANumberIsNeverTakenForAServerName)
{
    m_rows = {{"alpha", "", ""}, {"8080", "", ""}};
    Run([](CHostDialog& dialog, HWND list) {
        ASSERT_TRUE(Open(list, 0, 2));
        Type("8080");
        EXPECT_EQ(dialog.Record(0)->m_strTCP, "8080");
        EXPECT_EQ(Messages(), "");
    });
}

// Pasted where it cannot be typed, a number is taken only when it is well formed and in range:
// nothing is read from its leading digits, and nothing wraps.
TEST_F(ServerListTest, APastedNumberIsTakenOnlyWhole)
{
    struct Paste
    {
        int column;
        const char* pasted;
        const char* stored;
        const char* message;
    };
    const Paste kPastes[] = {
        {2, " 12 ", "12", ""},
        {2, "12ab", "2020", kBadPort},
        {2, "+80", "2020", kBadPort},
        {2, "-1", "2020", kBadPort},
        {2, "4294967376", "2020", kBadPort},
        {3, "390600x", "390600", kBadRpc},
        {3, "4295357896", "390600", kBadRpc},
    };
    for (const Paste& p : kPastes) {
        const std::size_t shown = automation::MessageBoxes().size();
        Run([&](CHostDialog& dialog, HWND list) {
            ASSERT_TRUE(Open(list, 0, p.column));
            ::SendMessageA(Editor(list), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(p.pasted));
            automation::PressKey(VK_RETURN);
            EXPECT_EQ(Field(dialog.Record(0), p.column), p.stored) << p.pasted;
            const std::vector<automation::MessageBoxRecord> boxes = automation::MessageBoxes();
            EXPECT_EQ(boxes.size() > shown ? boxes.back().text : "", p.message) << p.pasted;
        });
    }
}

// Without memory for an editor the cell keeps its text and the list goes on; the next try edits.
TEST_F(ServerListTest, WithoutMemoryForTheEditorNoEditOpens)
{
    Run([](CHostDialog& dialog, HWND list) {
        automation::ClickListCell(list, 0, 1);
        KivApiFailAllocation(1);
        automation::ClickListCell(list, 0, 1);
        const bool failed = KivApiAllocationFailed();
        KivApiFailAllocation(0);
        EXPECT_TRUE(failed);
        EXPECT_EQ(Editor(list), nullptr);
        EXPECT_FALSE(dialog.m_list.IsEditing());
        ASSERT_TRUE(Open(list, 0, 1));
        Type("gamma");
        EXPECT_EQ(dialog.Record(0)->m_strServer, "gamma");
    });
}

// Names that the stored lists could not hold, pasted where they cannot be typed, are refused.
TEST_F(ServerListTest, APastedNameThatWouldBreakTheStoredListsIsRefused)
{
    std::string refusals;
    for (const char* pasted : {"two\nlines", "tab\there", "byte\x01one"}) {
        refusals += (refusals.empty() ? "" : "|") + std::string(kBadName);
        Run([&](CHostDialog& dialog, HWND list) {
            ASSERT_TRUE(Open(list, 0, 1));
            ::SendMessageA(Editor(list), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(pasted));
            automation::PressKey(VK_RETURN);
            EXPECT_EQ(dialog.Record(0)->m_strServer, "alpha") << pasted;
            EXPECT_EQ(Messages(), refusals) << pasted;
        });
    }
}

// The dialog's Modify button asks the list to edit the name of its current server.
TEST_F(ServerListTest, TheModifyRequestEditsTheCurrentServerName)
{
    Run([](CHostDialog& dialog, HWND list) {
        automation::ClickListCell(list, 1, 2);
        ::SendMessageA(list, WM_LBUTTONDBLCLK, WM_SERVERLIST_NOTIFY, 0);
        ASSERT_NE(Editor(list), nullptr);
        EXPECT_EQ(dialog.m_list.GetEditControl()->GetRow(), 1);
        EXPECT_EQ(dialog.m_list.GetEditControl()->GetColumn(), 1);
        Type("gamma");
        EXPECT_EQ(dialog.Record(1)->m_strServer, "gamma");
    });
}

TEST_F(ServerListTest, EscapeLeavesTheCellAsItWas)
{
    Run([](CHostDialog& dialog, HWND list) {
        ASSERT_TRUE(Open(list, 0, 2));
        char shown[32] = "";
        ::GetWindowTextA(Editor(list), shown, sizeof shown);
        EXPECT_STREQ(shown, "2020") << "the editor starts with the cell's text";
        Type("99", VK_ESCAPE);
        EXPECT_EQ(dialog.Record(0)->m_strTCP, "2020");
        EXPECT_EQ(Editor(list), nullptr);
        EXPECT_EQ(::GetFocus(), list);
        EXPECT_EQ(Messages(), "");
    });
}

// Tab stores the cell and moves the editor on through the text columns of the row, wrapping past
// the check column; a refused entry stops it on its cell.
TEST_F(ServerListTest, TabMovesBetweenTheTextColumns)
{
    Run([](CHostDialog& dialog, HWND list) {
        ASSERT_TRUE(Open(list, 0, 1));
        Type("delta", VK_TAB);
        ASSERT_NE(Editor(list), nullptr);
        EXPECT_EQ(dialog.m_list.GetEditControl()->GetColumn(), 2);
        Type("1234", VK_TAB);
        EXPECT_EQ(dialog.m_list.GetEditControl()->GetColumn(), 3);
        Type("390622", VK_TAB);
        EXPECT_EQ(dialog.m_list.GetEditControl()->GetColumn(), 1) << "from column 3 back to column 1";
        automation::PressKey(VK_TAB, automation::kShift);
        EXPECT_EQ(dialog.m_list.GetEditControl()->GetColumn(), 3) << "Shift+Tab from column 1 to column 3";
        Type("5", VK_TAB);
        EXPECT_EQ(Messages(), kBadRpc);
        EXPECT_EQ(dialog.m_list.GetEditControl()->GetColumn(), 3) << "a refused entry stops the chain";
        automation::PressKey(VK_ESCAPE);
        EXPECT_EQ(Editor(list), nullptr);
        const NServerInfo* record = dialog.Record(0);
        EXPECT_EQ(record->m_strServer, "delta");
        EXPECT_EQ(record->m_strTCP, "1234");
        EXPECT_EQ(record->m_strRPC, "390622");
    });
}

struct NewRowCase
{
    const char* typed;
    UINT key;
    bool kept;
    const char* message;
};

void PrintTo(const NewRowCase& c, std::ostream* out)
{
    *out << "\"" << c.typed << "\"";
}

class NewRowTest : public ServerListTest, public ::testing::WithParamInterface<NewRowCase>
{
};

TEST_P(NewRowTest, ANewRowIsKeptOnlyWithAGoodName)
{
    const NewRowCase& c = GetParam();
    Run([&](CHostDialog& dialog, HWND list) {
        dialog.AddRow();
        ASSERT_EQ(::GetFocus(), Editor(list));
        Type(c.typed, c.key);
        Close(list);
        EXPECT_EQ(dialog.m_list.GetItemCount(), c.kept ? 4 : 3);
        EXPECT_EQ(Field(dialog.Record(0), 1), c.kept ? c.typed : "alpha");
        EXPECT_EQ(Messages(), c.message);
    });
}

const NewRowCase kNewRows[] = {
    {"delta", VK_RETURN, true, ""},
    {"", VK_RETURN, false, ""},
    {" delta", VK_RETURN, false, ""},
    {"delta", VK_ESCAPE, false, ""},
    {"Alpha", VK_RETURN, false, kDuplicate},
    {"PREF", VK_RETURN, false, kDuplicate},
    {"del;ta", VK_RETURN, false, kBadName},
};

INSTANTIATE_TEST_SUITE_P(Names, NewRowTest, ::testing::ValuesIn(kNewRows), [](const auto& info) {
    return TestNameOf(SpelledOut(info.param.typed) + (info.param.key == VK_RETURN ? " then Enter" : " then Escape"));
});

int ImageOf(HWND list, int row)
{
    LVITEMA item{};
    item.mask = LVIF_IMAGE;
    item.iItem = row;
    ::SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
    return item.iImage;
}

// A click on the check column or the space bar ticks a server on and off; every key tells the
// parent.
TEST_F(ServerListTest, ClicksAndTheSpaceBarToggleAServer)
{
    Run([](CHostDialog& dialog, HWND list) {
        EXPECT_EQ(ImageOf(list, 0), 0);
        EXPECT_EQ(ImageOf(list, 1), 1);
        automation::ClickListCell(list, 1, 0);
        EXPECT_EQ(dialog.Record(1)->m_bSelected, 1);
        EXPECT_EQ(ImageOf(list, 1), 0);
        automation::ClickListCell(list, 0, 1);
        const int notices = dialog.m_notices;
        automation::PressKey(VK_SPACE);
        EXPECT_EQ(dialog.Record(0)->m_bSelected, 0);
        EXPECT_EQ(ImageOf(list, 0), 1);
        automation::PressKey(VK_DOWN);
        EXPECT_EQ(dialog.m_notices, notices + 2);
        EXPECT_EQ(dialog.Record(0)->m_bSelected, 0) << "only the space bar toggles";
    });
}

// For a screen-reader user the name carries the server's state, which follows each toggle; the
// numbers never get it, and a renamed server gets the state it has.
TEST_F(ServerListTest, TheStateTextFollowsTheNameOnly)
{
    Run(
        [](CHostDialog& dialog, HWND list) {
            automation::ClickListCell(list, 1, 0);
            EXPECT_EQ(dialog.Record(1)->m_strServer, "beta\x01Server selected");
            automation::ClickListCell(list, 1, 0);
            EXPECT_EQ(dialog.Record(1)->m_strServer, "beta\x01Server not selected");
            ASSERT_TRUE(Open(list, 1, 1));
            Type("gamma");
            EXPECT_EQ(dialog.Record(1)->m_strServer, "gamma\x01Server not selected");
            ASSERT_TRUE(Open(list, 1, 2));
            Type("3030");
            EXPECT_EQ(dialog.Record(1)->m_strTCP, "3030");
            ASSERT_TRUE(Open(list, 1, 3));
            Type("390600");
            EXPECT_EQ(dialog.Record(1)->m_strRPC, "390600");
            EXPECT_EQ(Messages(), "");
        },
        1);
}

TEST_F(ServerListTest, TheAccessibleTextIsTheSelectedServerWithItsState)
{
    Run([](CHostDialog&, HWND list) {
        auto* control = CWnd::FromHandleAs<CServerListCtrl>(list);
        VARIANT self{};
        BSTR name = nullptr;
        ASSERT_EQ(control->get_accName(self, &name), S_OK);
        EXPECT_EQ(SysStringLen(name), 0u) << "no row selected";
        SysFreeString(name);
        automation::ClickListCell(list, 1, 1);
        BSTR value = nullptr;
        ASSERT_EQ(control->get_accValue(self, &value), S_OK);
        EXPECT_EQ(std::u16string(value), u"beta Server not selected");
        SysFreeString(value);
    });
}

// The rows are drawn by the control, a bold server in a bold font, each cell's text in one line
// cut with an ellipsis and aligned as its column; an empty list shows its notice in grey, a
// disabled one shows nothing.
TEST_F(ServerListTest, RowsAndTheEmptyListAreDrawnByTheControl)
{
    m_rows = {{"alpha", "2020", "390600", 1, 1}, {"beta", "", "", 1, 0}};
    Run([](CHostDialog& dialog, HWND list) {
        headless::ClearDrawLog();
        ::RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        bool sawBold = false;
        bool sawPort = false;
        for (const headless::DRAWRECORD& record : headless::GetDrawLog()) {
            if (record.call != "DrawText") {
                continue;
            }
            EXPECT_EQ(record.format & (DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX),
                      UINT(DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX));
            if (record.text == "alpha") {
                sawBold = record.weight == FW_BOLD;
            }
            if (record.text == "beta") {
                EXPECT_NE(record.weight, FW_BOLD);
            }
            if (record.text == "2020") {
                sawPort = (record.format & DT_RIGHT) != 0;
            }
        }
        EXPECT_TRUE(sawBold);
        EXPECT_TRUE(sawPort);

        auto notices = [&] {
            headless::ClearDrawLog();
            ::RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
            std::vector<headless::DRAWRECORD> found;
            for (const headless::DRAWRECORD& record : headless::GetDrawLog()) {
                if (record.text == "No servers for this account") {
                    found.push_back(record);
                }
            }
            return found;
        };
        EXPECT_TRUE(notices().empty());
        for (int row = dialog.m_list.GetItemCount() - 1; row >= 0; --row) {
            delete dialog.Record(row);
            dialog.m_list.DeleteItem(row);
        }
        std::vector<headless::DRAWRECORD> shown = notices();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].textColor, GetSysColor(COLOR_GRAYTEXT));
        EXPECT_EQ(shown[0].format & (DT_CENTER | DT_WORDBREAK), UINT(DT_CENTER | DT_WORDBREAK));
        ::EnableWindow(list, FALSE);
        EXPECT_TRUE(notices().empty());
    });
}

// The title tip shows the whole text of a cut cell while the pointer rests on it, and nothing for
// a text that fits.
TEST_F(ServerListTest, ATitleTipShowsOnlyACutText)
{
    m_rows = {{"a-server-name-far-too-long-for-its-column.example", "", ""}, {"beta", "", ""}};
    Run([](CHostDialog&, HWND list) {
        HWND tip = automation::FindTopLevel(nullptr, "ZTitleTip");
        ASSERT_NE(tip, nullptr);
        auto hover = [&](int row) {
            RECT cell{LVIR_BOUNDS, 1, 0, 0};
            ::SendMessageA(list, LVM_GETSUBITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&cell));
            POINT p{cell.left + 10, (cell.top + cell.bottom) / 2};
            ::ClientToScreen(list, &p);
            headless::InjectMouse(WM_MOUSEMOVE, p);
            automation::Pump();
        };
        hover(1);
        EXPECT_FALSE(::IsWindowVisible(tip));
        hover(0);
        EXPECT_TRUE(::IsWindowVisible(tip));
        EXPECT_EQ(::GetCapture(), tip);
        hover(1);
        EXPECT_FALSE(::IsWindowVisible(tip)) << "leaving the cell hides the tip";
        EXPECT_NE(::GetCapture(), tip);
    });
}

} // namespace serverlistctrl_test
