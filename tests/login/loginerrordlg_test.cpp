// The login error report as a user sees it: the outcome of each login turned into detail lines,
// the title, problem and hint, the details shown, the OK button's spoken value, and the flag of a
// user connected from another machine.
#include "login/loginerrordlg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objectmodel/core/kvflist.h"
#include "platform/ncmn/gnmessages.h"
#include "platform/win32/automation/automation.h"
#include "platform/win32/oleacc.h"
#include "resources/resource.h"
#include "tests/login/logintesthost.h"

namespace loginerrordlg_test {

CString Text(HWND window)
{
    CString text;
    CWnd::FromHandle(window)->GetWindowText(text);
    return text;
}

// A status list with an error entry for each number.
CKivStatusList Statuses(const std::vector<int32_t>& numbers)
{
    CKivStatusList list;
    for (int32_t number : numbers) {
        CKivStatusStruct status;
        status.SetMessageType(CKivStatusStruct::kError);
        status.SetMessageNum(number);
        status.SetMessageText(("message " + std::to_string(number)).c_str());
        list.Add(status);
    }
    return list;
}

// The printed form of an entry, as the status list gives it.
std::string Printed(int32_t number)
{
    CKivStatusList list = Statuses({number});
    CGNString text;
    list.GetAt(0)->AppendText(text);
    return text.CStr();
}

std::string Formatted(const std::string& text, const std::string& user, const std::string& server)
{
    return text + "\r\n\tuser: " + user + ",  server: " + server + "\r\n";
}

std::string Spoken(HWND window)
{
    IAccessible* object = nullptr;
    if (AccessibleObjectFromWindow(window, OBJID_CLIENT, &object) != S_OK) {
        return "(no object)";
    }
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR value = nullptr;
    object->get_accValue(self, &value);
    std::string text;
    for (UINT i = 0; value != nullptr && i < SysStringLen(value); ++i) {
        text += static_cast<char>(value[i]);
    }
    SysFreeString(value);
    object->Release();
    return text;
}

class LoginErrorDlgTest : public ::testing::Test
{
protected:
    automation::Session m_session;
    logintesthost::CTestOwner m_owner;
};

// Each outcome of the servers' logins gives its detail lines in the report, in order, each line
// ended by CR LF.
TEST_F(LoginErrorDlgTest, ShowsTheDetailLinesOfEachOutcome)
{
    struct Outcome {
        const char* name;
        std::vector<int32_t> numbers;
        const char* user;
        const char* server;
        std::vector<std::string> lines;
        int connectedElsewhere;
    };
    const std::string p100 = Printed(100), p200 = Printed(200), elsewhere = Printed(KIV_MSG_CONNECTED_ELSEWHERE);
    const Outcome outcomes[] = {
        {"a repeated number is left out", {100, 100, 200, 100}, "", "alpha", {p100, p200, p100}, 0},
        {"connected from another machine", {KIV_MSG_CONNECTED_ELSEWHERE, KIV_MSG_CONNECTED_ELSEWHERE}, "", "", {elsewhere}, 1},
        {"lines name the user and server", {100, 200}, "demo", "alpha",
            {Formatted(p100, "demo", "alpha"), Formatted(p200, "demo", "alpha")}, 0},
        {"no entries", {}, "demo", "alpha", {}, 0},
    };
    for (const Outcome& outcome : outcomes) {
        SCOPED_TRACE(outcome.name);
        CLoginErrorDlg dialog(&m_owner, nullptr);
        dialog.AddStatusListText(Statuses(outcome.numbers), outcome.user, outcome.server);
        EXPECT_EQ(dialog.HasMessages(), outcome.lines.empty() ? 0 : 1);
        EXPECT_EQ(dialog.IsConnectedElsewhere(), outcome.connectedElsewhere);
        std::string details;
        for (const std::string& line : outcome.lines) {
            details += line + "\r\n";
        }
        automation::OnDialog(IDD_LOGIN_ERROR, [&](HWND hwnd) {
            EXPECT_EQ(Text(automation::Control(hwnd, IDC_ERROR_DETAILS)), details.c_str());
            EXPECT_TRUE(automation::Click(automation::Control(hwnd, IDOK)));
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        dialog.ClearMessages();
        EXPECT_EQ(dialog.HasMessages(), 0);
        EXPECT_EQ(dialog.IsConnectedElsewhere(), 0);
    }
}

// The driver's own messages: bare without user and server, else formatted with both (also when
// only the server is known).
TEST_F(LoginErrorDlgTest, AddsTheDriversMessages)
{
    CLoginErrorDlg dialog(&m_owner, nullptr);
    dialog.AddServerMessage("Unable to successfully log in to any server.", "", "");
    dialog.AddServerMessage("Cannot login", "", "pref");
    dialog.AddServerMessage("Refused", "demo", "alpha");
    const std::string details = std::string("Unable to successfully log in to any server.\r\n") +
        Formatted("Cannot login", "", "pref") + "\r\n" + Formatted("Refused", "demo", "alpha") + "\r\n";
    automation::OnDialog(IDD_LOGIN_ERROR, [&](HWND hwnd) {
        EXPECT_EQ(Text(automation::Control(hwnd, IDC_ERROR_DETAILS)), details.c_str());
        automation::PressKey(VK_RETURN);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
}

// The report's frame: the title as caption (with the host's application title), the problem and
// hint, the details shown at the dialog's full size, and the whole report as the OK button's
// spoken value.
TEST_F(LoginErrorDlgTest, ShowsTitleProblemHintAndTheWholeReportToAScreenReader)
{
    CLoginErrorDlg dialog(&m_owner, nullptr);
    dialog.SetTitle("Not Logged In to All Servers");
    dialog.SetProblemText("One (or more) servers were unavailable for login!");
    dialog.SetHintText("Is the server included in the server list in the Account dialog?");
    dialog.AddServerMessage("first", "", "");
    dialog.AddServerMessage("second", "", "");
    automation::OnDialog(IDD_LOGIN_ERROR, [&](HWND hwnd) {
        EXPECT_EQ(Text(hwnd), "Not Logged In to All Servers");
        EXPECT_EQ(Text(automation::Control(hwnd, IDC_ERROR_PROBLEM)),
            "One (or more) servers were unavailable for login!");
        EXPECT_EQ(Text(automation::Control(hwnd, IDC_ERROR_HINT)),
            "Is the server included in the server list in the Account dialog?");
        HWND details = automation::Control(hwnd, IDC_ERROR_DETAILS);
        EXPECT_TRUE(IsWindowVisible(details));
        HWND toggle = automation::Control(hwnd, IDC_ERROR_SHOW_DETAILS);
        EXPECT_FALSE(IsWindowVisible(toggle));
        EXPECT_EQ(Text(toggle), "Hide &Details");
        RECT window;
        RECT detailsRect;
        GetWindowRect(hwnd, &window);
        GetWindowRect(details, &detailsRect);
        EXPECT_GE(window.bottom, detailsRect.bottom) << "the details are inside the dialog";
        EXPECT_EQ(Spoken(automation::Control(hwnd, IDOK)),
            "One (or more) servers were unavailable for login! first\r\nsecond\r\n");
        automation::Click(automation::Control(hwnd, IDOK));
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(automation::PendingScripts(), 0u);
}

} // namespace loginerrordlg_test
