// The server list file "KIV": each line of the input is read as the file's reader reads it
// (its bytes only, no terminator after them); a record that reads and can be written must be
// written as a line that reads back as the same record.

#include <string>
#include <string_view>

#include "foundation/serverlistline.h"
#include "fuzz/support/fuzzinput.h"

namespace {

std::string Describe(const CServerListRecord& record)
{
    return record.name + "|" + (record.disabled ? "#" : "-") + (record.kiv ? "K" : "-") + (record.nt ? "N" : "-") +
           "|" + record.tcpPort + "|" + record.further + "|" + record.rpc;
}

void ReadLine(std::string_view bytes)
{
    CServerListLine line;
    if (!line.Read(bytes))
        return;
    fuzz::Check(!line.GetName().empty() && line.GetName().size() <= KIV_SERVER_LIST_NAME_MAX, "a name of 1 to 64 bytes");
    CServerListRecord record;
    line.GetRecord(record);
    line.GetFurtherWord();
    std::string written;
    if (!WriteServerListLine(record, written))
        return;
    CServerListLine again;
    if (!again.Read(std::string_view(written)))
        fuzz::Mismatch("server list line", written, "(does not read back)");
    CServerListRecord back;
    again.GetRecord(back);
    fuzz::CheckSame("server list record", Describe(record), Describe(back));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzz::CBytes bytes(data, size);
    std::string_view text(bytes.Get(), bytes.GetSize());
    // Each line alone, in a block of exactly its bytes, as the file reader hands it over.
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        const fuzz::CBytes own(reinterpret_cast<const uint8_t*>(line.data()), line.size());
        ReadLine(std::string_view(own.Get(), own.GetSize()));
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return 0;
}
