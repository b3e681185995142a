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
    return 0;
}
