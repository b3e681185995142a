/*
 * Gives the answers of a host that overrides only what it must: no server, no user, no preferences
 * and no session. Absence of a session is expressed by one shared object, which GetSession returns
 * by default and HasSession recognises by its address. OnInitDialog is the one default that acts
 * on a window.
 */
#include "login/loginowner.h"

#include "objectmodel/core/kvfmemory.h"
#include "objectmodel/server/kivsession.h"
#include "platform/mfc/afxwnd.h"

namespace {

// The class library's id of the application title in the host's string table.
constexpr UINT kApplicationTitle = 57344;

} // namespace

CLoginOwner::~CLoginOwner() = default;

int CLoginOwner::OnInitDialog(CWnd* dialog)
{
    if (dialog == nullptr || dialog->m_hWnd == nullptr) {
        return 1;
    }
    // Without memory for the texts the caption stays as it is.
    static_cast<void>(KivOnOutOfMemory(false, [&] {
        CString caption;
        dialog->GetWindowText(caption);
        CString title;
        // A caption "Login" with the title "Host" becomes "Login - Host"; a missing or empty title
        // changes nothing.
        if (title.LoadString(kApplicationTitle) && !title.IsEmpty()) {
            dialog->SetWindowText(caption.IsEmpty() ? title : caption + " - " + title);
        }
        return true;
    }));
    // Outside the memory guard, so the dialog is centred even when the texts could not be built.
    dialog->CenterWindow();
    return 1;
}

int CLoginOwner::DoLogin(CGNString&, CGNString&)
{
    return 0;
}

int CLoginOwner::DoThreadSignalLogin(int)
{
    return 1;
}

void CLoginOwner::SetClientPreferences(IKivPreferenceSet*, int, int)
{
}

IKivPreferenceSet* CLoginOwner::GetClientPreferences(CString&)
{
    return nullptr;
}

int CLoginOwner::GetLoggedInServerArray(CStringArray&)
{
    return 0;
}

int CLoginOwner::GetLoggedInUser(CString&)
{
    return 0;
}

CKivControlStruct* CLoginOwner::GetControlStruct(CString)
{
    return nullptr;
}

CKivServer* CLoginOwner::GetServer(CString)
{
    return nullptr;
}

int CLoginOwner::ShowKivPortsByDefault()
{
    return 1;
}

CKivSession& CLoginOwner::GetSession()
{
    return NoSession();
}

void CLoginOwner::SetHomePathChecked(int)
{
}

int CLoginOwner::DisconnectFromServers(CKivServerNameList, IKivPreferenceSet*)
{
    return 1;
}

int CLoginOwner::HasSession()
{
    // Compares addresses, not contents; GetSession is virtual, so a host's override decides the
    // answer.
    return &GetSession() != &NoSession() ? 1 : 0;
}

CKivSession& CLoginOwner::NoSession()
{
    // Created at the first call and kept until the process ends, so its address stays the same.
    static CKivSession none;
    return none;
}
