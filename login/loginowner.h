// The host's side of a login. A host derives from CLoginOwner and hands it to the login driver,
// the login dialogs and the accounts dialog: they ask it for the client session, for the
// connection object of a server and for a login thread per server, and tell it when the user data
// is ready, when a login thread needs it on the user-interface thread, when the preference server
// changes and when the login has ended. Every call comes on the host's user-interface thread.
// The library never deletes an owner.
#pragma once

#include "objectmodel/core/kvflist.h"
#include "platform/mfc/afxstring.h"
#include "platform/ncmn/gnstring.h"

class CKivServer;
class CKivSession;
class CLoginThread;
class CStringArray;
class CWnd;
class IKivPreferenceSet;
struct CKivControlStruct;

class CLoginOwner
{
public:
    CLoginOwner() = default;
    // An owner has no data: copies copy nothing.
    CLoginOwner(const CLoginOwner&) {}
    CLoginOwner& operator=(const CLoginOwner&) { return *this; }
    virtual ~CLoginOwner();

    // Called by the login dialogs at the end of their initialisation: appends the application
    // title (string 57344 of the current resource module) to the dialog's caption, or makes it
    // the caption when that is empty, and centres the dialog. The error dialog returns the result
    // as its own.
    virtual int OnInitDialog(CWnd* dialog);
    // Never called by the library.
    virtual int DoLogin(CGNString& server, CGNString& user);
    // Called once the user data is known, before any server is contacted; 0 ends the login
    // attempt without a message.
    [[nodiscard]] virtual int PrepareLogin(CString& user, CString& password, CString& homeDirectory, int automatic) = 0;
    // Called on the user-interface thread each time the current login thread sets "LoginSignal":
    // signalCount is 0 for the first signal of a server's login and grows by 1. The result is
    // not used.
    virtual int DoThreadSignalLogin(int signalCount);
    // Called after a successful login only, right after SetClientPreferences.
    virtual void OnLoginComplete(int result, int automatic) = 0;
    // A new, not yet started login thread of the host's own class for the server, never null.
    // status is the server's own status list, which the thread fills; statusText is the progress
    // text shared with the status window (written only under "StatusStringSemaphore").
    [[nodiscard]] virtual CLoginThread* CreateLoginThread(CString& user, CString& password, CGNString& server,
        CKivStatusList* status, CString& statusText) = 0;
    // After a successful login: the preference server's set or null (the host keeps it from then
    // on), whether a preference server was used, and 1 when the preference server was found
    // invalid during the login and user preferences were dropped.
    virtual void SetClientPreferences(IKivPreferenceSet* preferences, int usingPrefServer, int preferencesDropped);
    virtual IKivPreferenceSet* GetClientPreferences(CString& prefServer);
    virtual int GetLoggedInServerArray(CStringArray& servers);
    // The user the host is logged in as; 0 when none.
    virtual int GetLoggedInUser(CString& user);
    // The client API's control record of a connected server, or null.
    virtual CKivControlStruct* GetControlStruct(CString server);
    // The host's connection object for the server name, or null when the host has none.
    virtual CKivServer* GetServer(CString server);
    virtual int ShowKivPortsByDefault();
    // The host's client session. An owner without one keeps the default, which answers the
    // shared no-session object; HasSession tells it apart.
    virtual CKivSession& GetSession();
    virtual void SetHomePathChecked(int checked);
    // When another server becomes the preference server in the middle of a login: the host drops
    // its connections to these servers. The result is not used.
    virtual int DisconnectFromServers(CKivServerNameList servers, IKivPreferenceSet* preferences);

    // Whether GetSession answers a session of the host's rather than the no-session object.
    [[nodiscard]] int HasSession();
    // The object that GetSession answers for an owner without a session. It is never started and
    // nothing may be done with it.
    static CKivSession& NoSession();
};
