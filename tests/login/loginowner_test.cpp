// The owner's defaults: the caption that the login dialogs get from the host's application title,
// centred; the answers of the operations a host need not override; the no-session object.
#include "login/loginowner.h"

#include <gtest/gtest.h>

#include "login/loginerrordlg.h"
#include "objectmodel/server/kivsession.h"
#include "platform/mfc/afxcoll.h"
#include "platform/mfc/afxdialog.h"
#include "platform/mfc/afxmodule.h"
#include "platform/win32/automation/automation.h"
#include "platform/win32/winres.h"
#include "resources/resource.h"
#include "tests/login/logintesthost.h"

namespace loginowner_test {

TEST(CLoginOwner, AppendsTheApplicationTitleToTheCaptionAndCentresTheDialog)
{
    struct Case {
        const char* caption;
        const char* title; // null: the host has no application title
        const char* expected;
    };
    const Case cases[] = {
        {"Login", "Workflow Tools", "Login - Workflow Tools"},
        {"", "Workflow Tools", "Workflow Tools"},
        {"Login", "", "Login"},
        {"", "", ""},
        {"Login", nullptr, "Login"},
    };
    automation::Session session;
    HINSTANCE host = AfxGetInstanceHandle();
    RECT work;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    logintesthost::CTestOwner owner;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        const STRINGRESOURCE title[] = {{57344, c.title}};
        if (c.title != nullptr) {
            RegisterStringResources(host, title, 1);
        }
        // The login error report hands itself to the owner as it opens, with its title set.
        CLoginErrorDlg dialog(&owner, nullptr);
        dialog.SetTitle(c.caption);
        CString caption;
        CRect rect;
        automation::OnDialog(IDD_LOGIN_ERROR, [&](HWND shown) {
            CWnd::FromHandle(shown)->GetWindowText(caption);
            GetWindowRect(shown, &rect);
            automation::Click(automation::Control(shown, IDOK));
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(caption, c.expected);
        EXPECT_NEAR(rect.left + rect.Width() / 2, (work.left + work.right) / 2, 1);
        EXPECT_NEAR(rect.top + rect.Height() / 2, (work.top + work.bottom) / 2, 1);
        UnregisterModuleResources(host);
    }
}

TEST(CLoginOwner, AnswersWhatAHostNeedNotOverride)
{
    logintesthost::CTestOwner owner;
    CGNString server("alpha");
    CGNString user("demo");
    CString text;
    CStringArray servers;
    EXPECT_EQ(owner.CLoginOwner::OnInitDialog(nullptr), 1);
    EXPECT_EQ(owner.DoLogin(server, user), 0);
    EXPECT_EQ(owner.CLoginOwner::DoThreadSignalLogin(0), 1);
    EXPECT_EQ(owner.GetClientPreferences(text), nullptr);
    EXPECT_EQ(owner.GetLoggedInServerArray(servers), 0);
    EXPECT_EQ(owner.CLoginOwner::GetLoggedInUser(text), 0);
    EXPECT_EQ(owner.GetControlStruct("alpha"), nullptr);
    EXPECT_EQ(owner.GetServer("alpha"), nullptr);
    EXPECT_EQ(owner.ShowKivPortsByDefault(), 1);
    EXPECT_EQ(owner.DisconnectFromServers(CKivServerNameList(), nullptr), 1);
}

// The default session is the shared no-session object, never a reference to nothing; an owner
// with a session of its own is told apart.
TEST(CLoginOwner, TellsAnOwnerWithoutASessionApart)
{
    class CSessionOwner : public logintesthost::CTestOwner
    {
    public:
        CKivSession& GetSession() override { return m_session; }
        CKivSession m_session;
    };
    logintesthost::CTestOwner without;
    CSessionOwner with;
    EXPECT_EQ(without.HasSession(), 0);
    EXPECT_EQ(&without.GetSession(), &CLoginOwner::NoSession());
    EXPECT_FALSE(without.GetSession().IsInitialized());
    EXPECT_EQ(with.HasSession(), 1);
    EXPECT_EQ(&with.GetSession(), &with.m_session);
}

} // namespace loginowner_test
