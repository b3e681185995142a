/*
 * Splits a server line into name and attributes, interprets the attributes on request, and writes
 * a record back as a line. Read keeps the attributes as raw text; GetRecord and GetFurtherWord cut
 * them at ";" anew on each call. WriteServerListLine refuses what those steps would not return
 * unchanged.
 */
#include "foundation/serverlistline.h"

#include <vector>

namespace
{

// A fixed set instead of isspace, which depends on the locale and is undefined for negative char
// values.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view TrimLeft(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    return text;
}

std::string_view Trim(std::string_view text)
{
    text = TrimLeft(text);
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::string_view FirstWord(std::string_view text)
{
    text = TrimLeft(text);
    std::size_t end = 0;
    while (end < text.size() && !IsBlank(text[end])) {
        ++end;
    }
    return text.substr(0, end);
}

// There is at least one field, even for an empty text, so fields[0] can be read without a test;
// "a;" gives "a" and "". The views point into the text, which must outlive them.
std::vector<std::string_view> SplitFields(std::string_view text)
{
    std::vector<std::string_view> fields;
    for (;;) {
        const std::size_t cut = text.find(';');
        fields.push_back(text.substr(0, cut));
        if (cut == std::string_view::npos) {
            return fields;
        }
        text.remove_prefix(cut + 1);
    }
}

bool HasAny(std::string_view text, std::string_view characters)
{
    return text.find_first_of(characters) != std::string_view::npos;
}

} // namespace

bool CServerListLine::Read(CKivTextCursor& line)
{
    m_disabled = false;
    m_name.clear();
    m_attributes.clear();
    std::string_view text = Trim(line.GetRest());
    // The cursor is used up whether or not the line turns out to be valid.
    line.SkipBytes(line.GetLeft());
    const bool disabled = !text.empty() && text.front() == '#';
    if (disabled) {
        text.remove_prefix(1);
    }
    std::size_t end = 0;
    while (end < text.size() && !IsBlank(text[end])) {
        ++end;
    }
    // The members were cleared at the start and are set only past this test, so a refused line
    // leaves no name behind. "# x" stops here: after the "#" comes a blank and end is 0.
    if (end == 0 || end > KIV_SERVER_LIST_NAME_MAX) {
        return false;
    }
    m_disabled = disabled;
    m_name.assign(text.substr(0, end));
    m_attributes.assign(TrimLeft(text.substr(end)));
    return true;
}

bool CServerListLine::Read(std::string_view line)
{
    CKivTextCursor cursor(line.data(), line.size());
    return Read(cursor);
}

void CServerListLine::GetRecord(CServerListRecord& record) const
{
    // Clears what a reused record still holds from an earlier line.
    record = CServerListRecord();
    record.name = m_name;
    record.disabled = m_disabled;
    if (m_attributes.empty()) {
        return;
    }
    const std::vector<std::string_view> fields = SplitFields(m_attributes);
    record.kiv = Trim(fields[0]) == "KIV";
    // Four fields mean three ";", the newer layout. "KIV;NT;1500;a;7 b" gives the port "1500",
    // further "a" and rpc "7"; with just four fields further stays empty, as no fourth ";" closes
    // it.
    if (fields.size() >= 4) {
        record.nt = Trim(fields[1]) == "NT";
        record.tcpPort.assign(fields[2]);
        if (fields.size() >= 5) {
            record.further.assign(fields[3]);
            record.rpc.assign(FirstWord(fields[4]));
        }
        return;
    }
    // The older layout: the flags' fields, then the port (with whatever follows it).
    std::size_t next = record.kiv ? 1 : 0;
    // "NT;1500" has its flag in the first field and "KIV;NT;1500" in the second. In "KIV;;1500"
    // the empty field is passed over, so the port is "1500" in each case.
    if (next < fields.size() && Trim(fields[next]) == "NT") {
        record.nt = true;
        ++next;
    } else if (record.kiv && next + 1 < fields.size() && Trim(fields[next]).empty()) {
        ++next;  // the empty place of the NT flag
    }
    std::string port;
    // Puts back the ";" that the split removed: "1500;x" comes out whole as the port.
    for (std::size_t i = next; i < fields.size(); ++i) {
        if (i > next) {
            port += ';';
        }
        port.append(fields[i]);
    }
    record.tcpPort.assign(Trim(port));
}

std::string CServerListLine::GetFurtherWord() const
{
    const std::vector<std::string_view> fields = SplitFields(m_attributes);
    return fields.size() >= 4 ? std::string(FirstWord(fields[3])) : std::string();
}

bool WriteServerListLine(const CServerListRecord& record, std::string& line)
{
    // The explicit length brings the NUL into the set; a plain literal would end before it.
    constexpr std::string_view kLineBreaks("\r\n\0", 3);
    const std::string_view name = record.name;
    if (name.empty() || name.size() > KIV_SERVER_LIST_NAME_MAX || name.front() == '#' ||
        HasAny(name, std::string_view(" \t\r\n\v\f\0", 7))) {
        return false;
    }
    for (const std::string* value : {&record.tcpPort, &record.further, &record.rpc}) {
        if (HasAny(*value, kLineBreaks) || value->find(';') != std::string::npos) {
            return false;
        }
    }
    // Equal only when the value has no blank at all: "7 b" has the first word "7" and is refused,
    // since GetRecord would lose the rest.
    if (FirstWord(record.rpc) != std::string_view(record.rpc)) {
        return false;
    }
    line.clear();
    if (record.disabled) {
        line += '#';
    }
    line.append(name);
    line += ' ';
    // Empty places keep their ";", so a written line has five fields and is read by the newer
    // layout. The name "srv" with the KIV flag and the port "1500" gives "srv KIV;;1500;;".
    line += record.kiv ? "KIV;" : ";";
    line += record.nt ? "NT;" : ";";
    line += record.tcpPort;
    line += ';';
    line += record.further;
    line += ';';
    line += record.rpc;
    return true;
}
