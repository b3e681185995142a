/*
 * Turns the results of a login into a filled error report, decides how that report reaches the
 * user, and takes servers out of the client session. ProcessErrorMessages has to run before
 * ShowOutcome, which acts on nothing but the messages and the connected-elsewhere flag that the
 * report then holds. DisconnectFromServers stands apart from these two and ends by restarting the
 * owner's session.
 */
#include "login/loginoutcome.h"

#include "foundation/nresource.h"
#include "login/loginerrordlg.h"
#include "login/loginowner.h"
#include "objectmodel/server/kivserver.h"
#include "objectmodel/server/kivsession.h"
#include "platform/mfc/afxapp.h"
#include "platform/mfc/afxmodule.h"
#include "platform/ncmn/mbstring.h"
#include "platform/win32/winsys.h"
#include "resources/resource.h"

void NLoginOutcome::ProcessErrorMessages(CLoginErrorDlg& report, const std::vector<CAttemptedServer>& attempted,
    int connected, const CString& user, int prefServerFailed, const CString& prefServer)
{
    NResource resources(AfxGetResourceHandle(), 0);
    for (const CAttemptedServer& server : attempted) {
        if (server.status != nullptr && server.status->GetCount() > 0) {
            report.AddStatusListText(*server.status, user, server.name);
            // The texts are in the report's own strings by now, so the list can be emptied; a
            // second pass over the same servers would not report its entries again.
            server.status->Free(true);
        }
    }
    // When at least one server connected, the report holds only what the status lists gave.
    if (connected == 0) {
        if (prefServerFailed) {
            // The first server tried stands for the preference server; the name given by the
            // caller is used only when nothing was tried.
            const CString name = !attempted.empty() ? attempted.front().name : prefServer;
            report.AddServerMessage(resources.Format(IDS_PREF_SERVER_LOGIN_FAILED, static_cast<const char*>(name),
                                        static_cast<const char*>(user), static_cast<const char*>(name)),
                "", "");
        }
        // The empty user and server make the report take the text as it is, without formatting it
        // a second time.
        report.AddServerMessage(resources.LoadStringA(IDS_LOGIN_NO_SERVER), "", "");
    }
    if (!report.HasMessages()) {
        return;
    }
    // With 3 tried, 3 connected counts as all and 2 does not. The test against 0 keeps an empty
    // login, 0 of 0, from being titled as a full success.
    const bool all = static_cast<int>(attempted.size()) == connected && connected != 0;
    report.SetTitle(resources.LoadStringA(all ? IDS_LOGGED_IN_ALL : IDS_NOT_LOGGED_IN_ALL));
    report.SetProblemText(resources.LoadStringA(all ? IDS_LOGIN_PROBLEM_WARNINGS : IDS_LOGIN_PROBLEM_UNAVAILABLE));
    report.SetHintText(resources.LoadStringA(IDS_LOGIN_HINT_SERVER_LIST));
}

NLoginOutcome::EShown NLoginOutcome::ShowOutcome(CLoginErrorDlg& report, CLoginOwner& owner)
{
    if (!report.HasMessages()) {
        return kNothingShown;
    }
    if (report.IsConnectedElsewhere()) {
        NResource resources(AfxGetResourceHandle(), 0);
        // HasSession is asked before GetSession is used, because nothing may be called on the
        // no-session object. A No, a missing session or a result of 2 or more falls through to the
        // ordinary report.
        if (AfxMessageBox(resources.LoadStringA(IDS_CONNECTED_ELSEWHERE), MB_YESNO) == IDYES && owner.HasSession() &&
            owner.GetSession().SetStartupVariable() < 2) {
            return kLoginAgain;
        }
    }
    report.DoModal();
    return kReportShown;
}

int NLoginOutcome::DisconnectFromServers(CLoginOwner& owner, const CKivServerNameList& servers, const CGNString& user,
    const CGNString& password)
{
    // Starts as success only with a session; one unknown server turns it to 0 for good, yet the
    // loop goes on so that the remaining servers are still taken out.
    int result = owner.HasSession() ? 1 : 0;
    for (int i = 0; i < servers.GetCount(); ++i) {
        const char* name = servers.GetAt(i)->GetName();
        CKivServer* connection = owner.GetServer(name);
        if (connection == nullptr) {
            result = 0;
            continue;
        }
        // This part needs no session: the flag is cleared on the owner's connection object even
        // when there is nothing to remove the server from.
        if (mbstricmp(connection->GetAliasName(), name) == 0 || mbstricmp(connection->GetAliasName2(), name) == 0) {
            connection->ClearServerFlag(0);
        }
        if (owner.HasSession()) {
            owner.GetSession().RemoveServer(CGNString(name), user, password);
        }
    }
    if (!owner.HasSession()) {
        return 0;
    }
    CKivStatusList status;
    // The session starts again whatever the old one's end and the new one's start give: a
    // session that did not start fails the next call made through it.
    static_cast<void>(owner.GetSession().Terminate(&status));
    char logging[16] = "";
    // An undefined variable stays unexpanded: its 18 characters and the terminator exceed the 16
    // bytes, so the length test turns logging off. Only the exact value 1 turns it on.
    const DWORD length = ExpandEnvironmentStringsA("%QA_KIVAPILOGGING%", logging, sizeof logging);
    const bool on = length > 0 && length <= sizeof logging && std::string(logging) == "1";
    static_cast<void>(owner.GetSession().Initialize(&status, 3, 0, on));
    return result;
}
