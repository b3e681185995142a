// The preference server's data for the login driver: the "ListOfServers" value of a preference
// set (the servers a user logs in to through a preference server), its reader and writer, the
// driver's reading of it into its server lists, and the check of a server's preference-server
// option.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "login/loginserverlist.h"
#include "platform/mfc/afxstring.h"
#include "platform/ncmn/gnstring.h"

class CLoginOwner;
class IKivPreferenceSet;

// Where the login driver stands with the preference server; the numbers are the ones the
// login's state has always had.
enum class EPrefServerState : int
{
    // Settled: the preference server in use is confirmed, was just chosen, or preferences were
    // dropped; no further checks.
    kSettled = 1,
    // No demand: servers are checked as they connect.
    kNoDemand = 2,
    // A server refused while no preference server was used; checks go on and preferences are
    // dropped at the end.
    kRefusedWithoutPrefServer = 3,
    // The server just checked refuses to be a preference server.
    kRefused = -1,
};

// One server of a "ListOfServers" value.
struct CPrefServerRecord
{
    bool disabled = false;
    std::string name;
    std::string tcpPort;
    std::string rpcNumber;
    // The record (line) of the value that gave the server, from 0.
    int record = 0;
};

class NLoginPrefData
{
public:
    NLoginPrefData() = delete;

    static constexpr const char* kListOfServersKey = "ListOfServers";

    // The servers that the value gives, in order. Records end with "\n" and hold fields
    // separated by ';'. One field: a server name unless it is "#". Two fields: the second is a
    // name when the first is empty. Three or more: groups of four [switch-off mark, name, TCP
    // port, RPC number], a group giving a server when its mark is empty and its name is not.
    // Switched-off servers are never given, unless withSwitchedOff: then any non-empty mark
    // switches its server off (two fields: the first is the mark).
    static std::vector<CPrefServerRecord> ReadListOfServers(std::string_view text, bool withSwitchedOff = false);
    // The value for the servers: per server "#" when switched off, then ";name;port;rpc;\n". A
    // name is cut before its first character of code 1.
    static std::string WriteListOfServers(const std::vector<CPrefServerRecord>& servers);

    // Appends the servers of the set's "ListOfServers", with their ports and RPC numbers, to the
    // driver's list. A server named as the preference server (the locale's collation, without
    // regard to case) and the rest of its record are skipped. 0 without a set or when memory
    // runs out, else 1; *appended receives the number of servers appended.
    [[nodiscard]] static int ProcessPrefData(
        IKivPreferenceSet* preferences, const CString& prefServer, CLoginServerList& servers, int* appended);

    // The server's answer to the preference-server role, from its connection object: its
    // option 2 settles it, option 1 makes no demand, anything else and a server the owner does
    // not know refuse.
    [[nodiscard]] static EPrefServerState ValidatePrefServerOption(CLoginOwner* owner, const CGNString& server);
};
