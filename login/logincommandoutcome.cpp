// The login driver's report of a login: the servers' status lists and the summary go to the
// error dialog, which is shown when it holds anything.
#include "foundation/nresource.h"
#include "login/logincommand.h"
#include "login/loginoutcome.h"
#include "login/loginsecret.h"
#include "objectmodel/core/kvfmemory.h"
#include "platform/mfc/afxmodule.h"
#include "resources/resource.h"

void CLoginCommand::ProcessErrorMessages(int count, int connected)
{
    std::vector<NLoginOutcome::CAttemptedServer> attempted;
    const bool listed = KivOnOutOfMemory(false, [&] {
        for (int i = 0; i < count && i < static_cast<int>(m_attempts.size()); ++i) {
            const CAttempt& attempt = m_attempts[static_cast<std::size_t>(i)];
            attempted.push_back({attempt.server, attempt.run != nullptr ? &attempt.run->GetStatus() : nullptr});
        }
        return true;
    });
    if (!listed) {
        attempted.clear();
    }
    // The name the report gives a preference server that could not be reached.
    const CString prefServer = PrefServerName();
    const int prefServerFailed = m_bUsingPrefServer != 0 && m_bHomePathValid != 0 && m_pPreferenceSet == nullptr;
    NLoginOutcome::ProcessErrorMessages(m_errorDlg, attempted, connected, m_strUser, prefServerFailed, prefServer);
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
    const CPlainGNSecret password(m_password);
    return NLoginOutcome::DisconnectFromServers(
        *m_pOwner, servers, CGNString(static_cast<const char*>(m_strUser)), password.Get());
}
