// The preference set's "ListOfServers" value: any text is read; the servers read, written as a
// value, read back as the same servers (names cut at a character of code 1, as the writer cuts
// them).

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/support/fuzzinput.h"
#include "login/loginprefdata.h"

namespace {

std::string Describe(const std::vector<CPrefServerRecord>& servers)
{
    std::string text;
    for (const CPrefServerRecord& server : servers) {
        text += server.name + "|" + server.tcpPort + "|" + server.rpcNumber + "\n";
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzz::CBytes bytes(data, size);
    std::vector<CPrefServerRecord> read = NLoginPrefData::ReadListOfServers(std::string_view(bytes.Get(), bytes.GetSize()));
    std::vector<CPrefServerRecord> expected;
    for (CPrefServerRecord server : read) {
        fuzz::Check(!server.name.empty(), "a server has a name");
        fuzz::Check(server.name.find_first_of(";\n") == std::string::npos, "a name holds no separator");
        server.name.resize(std::strcspn(server.name.c_str(), "\x01"));
        if (!server.name.empty()) {
            expected.push_back(server);
        }
    }
    const std::string written = NLoginPrefData::WriteListOfServers(read);
    fuzz::CheckSame("ListOfServers", Describe(expected), Describe(NLoginPrefData::ReadListOfServers(written)));

    // The accounts dialog's reading keeps switched-off servers; its writing gives them back.
    std::vector<CPrefServerRecord> all = NLoginPrefData::ReadListOfServers(std::string_view(bytes.Get(), bytes.GetSize()), true);
    std::vector<CPrefServerRecord> allExpected;
    for (CPrefServerRecord server : all) {
        fuzz::Check(!server.name.empty(), "a server has a name");
        server.name.resize(std::strcspn(server.name.c_str(), "\x01"));
        if (!server.name.empty()) {
            allExpected.push_back(server);
        }
    }
    fuzz::CheckSame("ListOfServers with switched-off servers", Describe(allExpected),
                    Describe(NLoginPrefData::ReadListOfServers(NLoginPrefData::WriteListOfServers(all), true)));
    return 0;
}
