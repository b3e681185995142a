// The login driver's report of a login: the servers' status lists and the summary go to the
// error dialog, which is shown when it holds anything.
#include "foundation/nresource.h"
#include "login/logincommand.h"
#include "login/loginoutcome.h"
#include "platform/mfc/afxmodule.h"
#include "resources/resource.h"

void CLoginCommand::ProcessErrorMessages(int count, int connected)
{
    NResource resources(AfxGetResourceHandle(), 0);
    POSITION position = m_attemptedServers.GetHeadPosition();
    for (int i = 0; i < count && position != nullptr; ++i) {
        const CString server = m_attemptedServers.GetNext(position);
        if (m_statusLists[i].GetCount() > 0) {
            m_errorDlg.AddStatusListText(m_statusLists[i], m_strUser, server);
            m_statusLists[i].Free(true);
        }
    }
    if (connected == 0) {
        if (m_bUsingPrefServer != 0 && m_bHomePathValid != 0 && m_pPreferenceSet == nullptr) {
            CString name;
            if (m_servers.GetCount() > 0) {
                name = m_servers.GetAt(0)->GetName();
            } else {
                m_loginDlg.GetPrefServer(&name);
            }
            m_errorDlg.AddServerMessage(resources.Format(IDS_PREF_SERVER_LOGIN_FAILED,
                                            static_cast<const char*>(name), static_cast<const char*>(m_strUser),
                                            static_cast<const char*>(name)),
                "", "");
        }
        m_errorDlg.AddServerMessage(resources.LoadStringA(IDS_LOGIN_NO_SERVER), "", "");
    }
    if (m_errorDlg.HasMessages()) {
        const bool all = count == connected && count != 0;
        m_errorDlg.SetTitle(resources.LoadStringA(all ? IDS_LOGGED_IN_ALL : IDS_NOT_LOGGED_IN_ALL));
        m_errorDlg.SetProblemText(
            resources.LoadStringA(all ? IDS_LOGIN_PROBLEM_WARNINGS : IDS_LOGIN_PROBLEM_UNAVAILABLE));
        m_errorDlg.SetHintText(resources.LoadStringA(IDS_LOGIN_HINT_SERVER_LIST));
    }
}

int CLoginCommand::ShowOutcome(int result)
{
    if (NLoginOutcome::ShowOutcome(m_errorDlg, *m_pOwner) == NLoginOutcome::kLoginAgain) {
        // The user overrides the connection from another machine: the whole login runs again
        // and reports its own outcome.
        return DoLogin(nullptr, nullptr);
    }
    return result;
}

int CLoginCommand::DisconnectFromServers(CKivServerNameList servers)
{
    return NLoginOutcome::DisconnectFromServers(*m_pOwner, servers, CGNString(static_cast<const char*>(m_strUser)),
        CGNString(static_cast<const char*>(m_strPassword)));
}
