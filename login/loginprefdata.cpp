/*
 * Converts between the text of a server list and records, and feeds the records to the login's
 * server list. ReadListOfServers splits the text into lines and each line into fields, and numbers
 * the servers by line; ProcessPrefData relies on that number to drop the rest of a line.
 * WriteListOfServers produces lines that the reader takes apart again. ValidatePrefServerOption is
 * independent of the text and asks the owner's connection object.
 */
#include "login/loginprefdata.h"

#include <cstring>

#include "foundation/kivpreferenceset.h"
#include "login/loginowner.h"
#include "objectmodel/core/kvfcursor.h"
#include "objectmodel/server/kivserver.h"
#include "platform/ncmn/mbstring.h"

namespace {

// The fields of one record, split at every ';'.
std::vector<std::string_view> Fields(std::string_view record)
{
    // The views point into the caller's text, which must outlive them. There is one field more
    // than there are semicolons: "a;b;" gives a, b and an empty field, and an empty record gives
    // one empty field.
    std::vector<std::string_view> fields;
    CKivTextCursor cursor(record.data(), record.size());
    for (;;) {
        const std::string_view rest = cursor.GetRest();
        const std::size_t end = rest.find(';');
        if (end == std::string_view::npos) {
            fields.push_back(rest);
            return fields;
        }
        fields.push_back(rest.substr(0, end));
        cursor.SkipBytes(end + 1);
    }
}

// Equal in the locale's collation without regard to case.
bool SameServer(const char* a, const char* b)
{
    // Copies, because the conversion to upper case works in place.
    std::string upperA(a);
    std::string upperB(b);
    mbstrtoupper(upperA.data());
    mbstrtoupper(upperB.data());
    return mbstrcoll(upperA.c_str(), upperB.c_str()) == 0;
}

} // namespace

std::vector<CPrefServerRecord> NLoginPrefData::ReadListOfServers(std::string_view text, bool withSwitchedOff)
{
    std::vector<CPrefServerRecord> servers;
    CKivTextCursor cursor(text.data(), text.size());
    // The number counts every line, also one that gives no server, so it remains the line's
    // position in the value.
    for (int record = 0; cursor.IsOk() && !cursor.AtEnd(); ++record) {
        const std::vector<std::string_view> fields = Fields(cursor.ReadLine());
        auto add = [&](std::string_view mark, std::string_view name, std::string_view tcp, std::string_view rpc) {
            if (!mark.empty() && !withSwitchedOff) {
                return;
            }
            // Copies the views into strings, so the records do not depend on the text after the
            // return.
            servers.push_back(
                CPrefServerRecord{!mark.empty(), std::string(name), std::string(tcp), std::string(rpc), record});
        };
        if (fields.size() == 1) {
            if (!fields[0].empty() && fields[0] != "#") {
                add({}, fields[0], {}, {});
            }
        } else if (fields.size() == 2) {
            if (!fields[1].empty()) {
                add(fields[0], fields[1], {}, {});
            }
        } else {
            // The line ";srv;80;5;" has five fields: the first four give srv, and the empty fifth
            // starts a group too short to count. The line ";a;1;2;;b;3;4" gives a and b with the
            // same record number.
            for (std::size_t group = 0; group < fields.size(); group += 4) {
                const std::size_t left = fields.size() - group;
                if (left < 2 || fields[group + 1].empty()) {
                    continue;
                }
                // A last group cut short after its name still gives a server, with the absent port
                // or RPC number empty.
                add(fields[group], fields[group + 1], left > 2 ? fields[group + 2] : std::string_view(),
                    left > 3 ? fields[group + 3] : std::string_view());
            }
        }
    }
    return servers;
}

std::string NLoginPrefData::WriteListOfServers(const std::vector<CPrefServerRecord>& servers)
{
    std::string text;
    for (const CPrefServerRecord& server : servers) {
        // Without a character of code 1 the length found is that of the whole name.
        const std::string_view name(server.name.c_str(), std::strcspn(server.name.c_str(), "\x01"));
        // The first field is the mark. A server srv with port 80 and number 5 becomes
        // ";srv;80;5;", with "#" in front when switched off. Each server gets a line of its own,
        // even if several were read from one record.
        text += server.disabled ? "#" : "";
        text += ';';
        text += name;
        text += ';';
        text += server.tcpPort;
        text += ';';
        text += server.rpcNumber;
        text += ";\n";
    }
    return text;
}

int NLoginPrefData::ProcessPrefData(IKivPreferenceSet* preferences, const CString& prefServer,
    CLoginServerList& servers, int* appended)
{
    // Set before any return, so a caller finds 0 whenever the result is 0, even if some servers
    // were added before Add failed; those stay in the list.
    if (appended != nullptr) {
        *appended = 0;
    }
    if (preferences == nullptr) {
        return 0;
    }
    CGNString text;
    preferences->GetValue(kListOfServersKey, text, nullptr, nullptr, nullptr);
    // Records count from 0, so -1 matches none until the preference server is met.
    int skippedRecord = -1;
    int count = 0;
    for (const CPrefServerRecord& server : ReadListOfServers(std::string_view(text.CStr(), text.GetLength()))) {
        if (server.record == skippedRecord) {
            continue;
        }
        if (SameServer(server.name.c_str(), prefServer)) {
            // Only what follows in the record is dropped: with a, the preference server and b on
            // one line, a has already been added and b is skipped.
            skippedRecord = server.record;
            continue;
        }
        if (!servers.Add(server.name.c_str(), server.tcpPort.c_str(), server.rpcNumber.c_str())) {
            return 0;
        }
        ++count;
    }
    if (appended != nullptr) {
        *appended = count;
    }
    return 1;
}

EPrefServerState NLoginPrefData::ValidatePrefServerOption(CLoginOwner* owner, const CGNString& server)
{
    // A null owner is treated like an unknown server and ends as a refusal.
    CKivServer* connection = owner != nullptr ? owner->GetServer(CString(server.CStr())) : nullptr;
    if (connection == nullptr) {
        return EPrefServerState::kRefused;
    }
    // The option's numbers are not those of the enumeration: option 2 gives kSettled, which is 1,
    // and option 1 gives kNoDemand, which is 2. A cast in place of the switch would swap them.
    switch (connection->GetPrefServerOption()) {
    case 2:
        return EPrefServerState::kSettled;
    case 1:
        return EPrefServerState::kNoDemand;
    default:
        return EPrefServerState::kRefused;
    }
}
