// The preference server's data for the login driver: the "ListOfServers" value of a preference
// set (the servers a user logs in to through a preference server), its reader and writer, the
// driver's reading of it into its server lists, and the check of a server's preference-server
// option.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "objectmodel/core/kvflist.h"
#include "platform/mfc/afxstring.h"
#include "platform/ncmn/gnlist.h"
#include "platform/ncmn/gnstring.h"

class CLoginOwner;
class IKivPreferenceSet;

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

    // Appends the servers of the set's "ListOfServers" to the driver's lists: names to
    // servers, ports and RPC numbers to their lists. A server named as the preference server
    // (the locale's collation, without regard to case) and the rest of its record are skipped.
    // 0 without a set, else 1; *appended receives the number of servers appended, after which
    // the driver rebuilds its status lists for the new count.
    static int ProcessPrefData(IKivPreferenceSet* preferences, const CString& prefServer,
        CKivServerNameList& servers, CGNStringList& tcpPorts, CGNStringList& rpcNumbers, int* appended);

    // The server's answer to the preference-server role, from its connection object: its
    // option 2 gives 1 (settled), option 1 gives 2 (no demand), anything else and a server the
    // owner does not know give -1 (refuses).
    static int ValidatePrefServerOption(CLoginOwner* owner, const CGNString& server);
};
