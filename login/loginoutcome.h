// The end of a login for the login driver: the per-server status lists turned into the error
// report with its title, problem and hint, the report shown (or the question whether to override
// a connection from another machine), and dropping servers from the client session.
#pragma once

#include <vector>

#include "objectmodel/core/kvflist.h"
#include "platform/mfc/afxstring.h"
#include "platform/ncmn/gnstring.h"

class CLoginErrorDlg;
class CLoginOwner;

class NLoginOutcome
{
public:
    NLoginOutcome() = delete;

    // What ShowOutcome did.
    enum EShown
    {
        kNothingShown = 0,
        kReportShown = 1,
        // The user chose to override the connection from another machine and the session took
        // the request: the driver logs in again.
        kLoginAgain = 2,
    };

    // A server as the login tried it, with the status list its thread filled (null when none).
    struct CAttemptedServer
    {
        CString name;
        CKivStatusList* status;
    };

    // Hands the report every attempted server's status entries (each list reported is
    // emptied), adds the driver's messages when no server connected (with prefServerFailed,
    // 50163 for the first server tried, else prefServer, then 50138), and sets title, problem
    // and hint when there are messages: "Logged In to All Servers" only when every attempted
    // server connected. The login driver's report.
    static void ProcessErrorMessages(CLoginErrorDlg& report, const std::vector<CAttemptedServer>& attempted,
        int connected, const CString& user, int prefServerFailed, const CString& prefServer);

    // Shows nothing without messages; asks the override question when a server reported the
    // user connected elsewhere (Yes and a session that accepts: kLoginAgain); else shows the
    // report.
    static EShown ShowOutcome(CLoginErrorDlg& report, CLoginOwner& owner);

    // Takes each server the owner knows out of its client session (clearing the server flag
    // of a connection that is listed under that alias), skipping the ones it does not know,
    // then restarts the session. 0 when a server was skipped or the owner has no session.
    static int DisconnectFromServers(CLoginOwner& owner, const CKivServerNameList& servers, const CGNString& user,
        const CGNString& password);
};
