// The per-user client environment of the client tools: the known users and their home
// directories, the server list file "KIV" of a home directory, what is remembered of the last
// login, and the client settings kept in the registry, in the home directory's kiv.ini and in the
// host's profile. The registry values live under "SOFTWARE\Melvane\KivUser\Users" of the current
// user (one subkey per user for the login memory) and "SOFTWARE\Melvane\Kiv System Administrator".
// Nothing is cached: every call reads or writes its store. unsigned char results are 1 for success
// and 0 for failure.
#pragma once

#include <vector>

#include "foundation/serverlistline.h"
#include "objectmodel/core/kvflist.h"
#include "objectmodel/core/kvfstrct.h"
#include "platform/mfc/afxcoll.h"
#include "platform/ncmn/gnlist.h"
#include "platform/ncmn/gnstring.h"
#include "platform/win32/wintypes.h"

// One server of a server list file: the name (at most 64 bytes) with its flags and values.
struct tagSERVERTYPE : public CKivServerNameType
{
    tagSERVERTYPE() = default;

    unsigned char m_bDisabled = 0;  // written with a "#" in front
    unsigned char m_bKiv = 0;
    unsigned char m_bNT = 0;
    CGNString m_strTcpPort;
    CGNString m_strFurther;  // returned and written back unchanged
    CGNString m_strRpc;
};

// The folder of a home directory that holds the user's macros, and the default macro and report
// folder.
constexpr const char* KIV_MACRO_FOLDER = "KivCmds";

class CAppEnv
{
public:
    CAppEnv() = delete;

    // ---- Users and home directories. The slots USER1, USER2 ... with KIVPATH1, KIVPATH2 ...
    // have no gaps; KIVPATH0 is the default home directory. An older list in the "KivUser"
    // section of the Windows profile is moved into the registry the first time a user is looked
    // up while the registry holds none; it never names a user that the registry has dropped or
    // renamed since. A user name may not be empty nor hold a backslash (it names a registry key).

    // Both lists are filled in slot order, a repeated name once with its first home directory.
    [[nodiscard]] static unsigned char GetListOfUsers(CGNStringList& users, CGNStringList& homePaths);
    // KIVPATH0, else the older local-machine "HomeDir" of the user, else the Windows profile's
    // KIVPATH0; the last two are copied into KIVPATH0.
    [[nodiscard]] static unsigned char GetDefaultHomePath(CGNString& path, CGNString user);
    static unsigned char SetDefaultHomePath(CGNString& path);
    // The user's own home directory (*found = 1), else the default one (*found = 0).
    [[nodiscard]] static unsigned char FindHomeDirectory(const CGNString& user, CGNString& homeDir,
                                                         unsigned char* found);
    // A known user keeps its slot and gets the new home directory; a new one is appended.
    static unsigned char AddUser(CGNString& user, CGNString& homeDir);
    static unsigned char SetUserHomePath(CGNString& user, CGNString& homeDir);
    // Every later user moves down one slot with its own home directory; "LastUserLoggedIn"
    // follows its user (-1 when it was the deleted one).
    static unsigned char DeleteUser(CGNString& user);
    // Renames the user wherever it is listed; home directories stay. 0 when the user is not
    // listed or the new name is another user's or not a valid name.
    static int RenameUser(CGNString& oldName, CGNString& newName);
    // The user's slot, or -1 for a user who is not listed.
    static unsigned char SetLastUserLoggedIn(CGNString& user);
    // *slot receives "LastUserLoggedIn" when it is stored (else keeps its value); path receives
    // that slot's home directory, at most size bytes and a NUL: path must hold size + 1 bytes.
    static void GetLastUserAndPath(unsigned int* slot, char* path, int size);

    // ---- The server list file "KIV" of a home directory: one server a line,
    // "[#]name KIV;NT;port;further;rpc" with each part but the name and ";" optional; an older
    // layout with fewer than three ";" is read too. Lines without a name ("#" and a blank, or
    // nothing) are skipped, as are names of more than 64 bytes.

    // Appends the servers of the file to servers: with allServers every server; otherwise the
    // servers that are not switched off and have the KIV flag (kivServers) or the NT flag.
    [[nodiscard]] static unsigned char GetServerList(const CGNString& homeDir, CKivServerNameList& servers,
                                                     unsigned char allServers, unsigned char kivServers);
    // The same servers with their flags and values, one record per line in file order, read in
    // one pass; 0 when the file cannot be read or memory runs out (servers may then hold part).
    [[nodiscard]] static unsigned char GetServerRecords(const CGNString& homeDir,
                                                        std::vector<CServerListRecord>& servers,
                                                        unsigned char allServers, unsigned char kivServers);
    // Writes the file anew: one "name KIV" line per server. Nothing is written, and the result
    // is 0, when a name cannot be written so that it reads back the same.
    static unsigned char SetKivServerList(const CGNString& homeDir, CKivServerNameList& servers);
    // Writes the file anew from the records, head to tail, with the same refusal.
    static unsigned char SetServerList(const CGNString& homeDir, CTypedPtrList<CPtrList, tagSERVERTYPE*>& servers);
    // The line of the server (exact name): its flags, TCP port, further value (second) and RPC
    // number (third).
    [[nodiscard]] static unsigned char GetServerAttributes(const CGNString& homeDir, const CGNString& server,
                                                           unsigned char& disabled, unsigned char& kiv,
                                                           unsigned char& nt,
                                                           CGNString& tcpPort, CGNString& second, CGNString& third);
    // The same, with the further value cut at its first blank as second.
    [[nodiscard]] static unsigned char GetServerAttributes(const CGNString& homeDir, const CGNString& server,
                                                           unsigned char& disabled, unsigned char& kiv,
                                                           unsigned char& nt,
                                                           CGNString& tcpPort, CGNString& second);

    // ---- Login memory, in the user's subkey.

    // The last user (buffer of 255 bytes) and that user's remembered password (31 bytes).
    [[nodiscard]] static unsigned char GetLastUserAndPassword(char* user, char* password);
    // Stores the password protected for the current OS user and makes the user the last one. An
    // empty user forgets the last user. homeDir is not used.
    static unsigned char SetLastUserAndPassword(char* user, char* password, char* homeDir);
    [[nodiscard]] static unsigned char GetLastAuthentication(CGNString user, CGNString& authentication);
    // Stores the text (at most 2,047 bytes) enciphered under the authentication key text; nothing
    // is written when it cannot be enciphered.
    static unsigned char SetLastAuthentication(CGNString user, CGNString authentication);
    // 1 only when the flag and the server, port and RPC values were all found.
    [[nodiscard]] static unsigned char GetLastUserPrefServer(CGNString user, unsigned char& usePrefServer,
                                                             CGNString& server, CGNString& tcpPort,
                                                             CGNString& rpcNumber);
    // Writes the flag; the server, port and RPC values only when the flag is nonzero.
    static unsigned char SetLastUserPrefServer(CGNString user, unsigned char usePrefServer, CGNString server,
                                               CGNString tcpPort, CGNString rpcNumber);

    // The key text of the remembered authentication strings: exactly 20 characters, by default
    // the one that earlier releases built in. Values stored under one key text read back only
    // under the same one. SetAuthenticationKeyText refuses (0) a text of another length.
    static CGNString GetAuthenticationKeyText();
    static unsigned char SetAuthenticationKeyText(const char* keyText);
    static const char* GetDefaultAuthenticationKeyText();

    // ---- Client settings in the host's profile (through the host's preference set when its
    // application object is one), the registry and kiv.ini.

    static unsigned int GetMenuDisplayMethod();
    static void SetMenuDisplayMethod(unsigned int method);
    static void GetMenuThresholds(unsigned int& level, unsigned int& items);
    static void SetMenuThresholds(unsigned int level, unsigned int items);
    static unsigned char ExpandMenuItemsAtStartup();
    static void ExpandMenuItemsAtStartup(unsigned char expand);
    static int GetArrowKeyStepSize();
    static void SetArrowKeyStepSize(int step);
    static int GetMaxInQuery();
    static void SetMaxInQuery(int maximum);
    static unsigned char GetIsLimitedQuery();
    static void SetIsLimitedQuery(unsigned char limited);
    static int GetCloseAfterSubmitAction();
    static ULONG GetRPCTimeoutNormal();
    static ULONG GetRPCTimeoutLong();
    static ULONG GetRPCTimeoutXLong();
    // The folders of "KivPath" (separated by ";"), else the home directory's macro folder.
    [[nodiscard]] static unsigned char GetMacroPathList(const CGNString& homeDir, CGNStringList& folders);
    [[nodiscard]] static unsigned char GetReportPathList(const CGNString& homeDir, CGNStringList& folders);
    // The registry's value, else the host profile's (1 when neither holds one).
    static unsigned char GetShouldShowLangDLLNotFound();
    // Into the registry, or into the host profile when the registry cannot be written.
    static void SetShouldShowLangDLLNotFound(unsigned char show);
    // 0, with path unchanged, when no value is stored.
    [[nodiscard]] static unsigned char GetLogPathKey(CGNString& path);
    static unsigned char SetLogPathKey(char* path);
    [[nodiscard]] static unsigned char GetSynchSearchDBStatus(CGNString& status);
    static unsigned char SetSynchSearchDBStatus(CGNString& status);
    [[nodiscard]] static unsigned char GetLastSyncServer(CGNString& server);
    static unsigned char SetLastSyncServer(CGNString& server);
    // "ActiveLinkFile" of kiv.ini's "Debug" section into path (255 bytes); 1 when not empty.
    [[nodiscard]] static unsigned char GetWorkflowLogPath(CGNString& homeDir, char* path);
    // "PromptForLogin" of kiv.ini's "Desktop" section. homeDir receives the path of kiv.ini.
    static unsigned char PromptForLogin(CGNString& homeDir);
    // "User" (buffer of 255 bytes) and "Password" (31 bytes) of kiv.ini's "User" section; 0 when
    // no user is stored.
    [[nodiscard]] static unsigned char GetUserAndPassword(CGNString homeDir, char* user, char* password);
    // The seed that hosts derive the key of the password they keep in kiv.ini from: the sum of
    // the signed bytes of the first network adapter's address (twelve hex digits), the OS user
    // name and text. Anyone who can read the machine can compute it, so it protects nothing; it
    // stays as it is because the stored files rely on it.
    static ULONG GetKivIniPasswordSeed(char* text);
};
