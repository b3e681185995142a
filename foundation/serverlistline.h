// One line of a server list file "KIV": "[#]name KIV;NT;port;further;rpc". The line is read
// through a bounded cursor; the flags come from whole attribute fields ("KIV" in the first, "NT"
// in the second), never from a part of another value. A line with fewer than three ";" after the
// name is in the older layout "[KIV;][NT;]port".
#pragma once

#include <string>
#include <string_view>

#include "objectmodel/core/kvfcursor.h"

// The longest server name, in bytes.
constexpr std::size_t KIV_SERVER_LIST_NAME_MAX = 64;

// A server as a line holds it.
struct CServerListRecord
{
    std::string name;
    bool disabled = false;
    bool kiv = false;
    bool nt = false;
    std::string tcpPort;
    std::string further;
    std::string rpc;
};

// A line split into its name and the attributes after it.
class CServerListLine
{
public:
    // Reads the line, trimmed of white space at both ends; false, with nothing else read, for a
    // line without a name (empty, "#" alone or followed by a blank) or with a name of more than
    // 64 bytes. A NUL ends the line.
    [[nodiscard]] bool Read(CKivTextCursor& line);
    [[nodiscard]] bool Read(std::string_view line);

    bool IsDisabled() const { return m_disabled; }
    // Without the "#" of a switched-off server.
    const std::string& GetName() const { return m_name; }
    // The text after the name and its blanks.
    const std::string& GetAttributes() const { return m_attributes; }

    // The flags and values of the attributes. further is the text between the third and the
    // fourth ";" as it stands; rpc the first word of what follows the fourth ";".
    void GetRecord(CServerListRecord& record) const;
    // The first word of the text after the third ";", which stands for the further value where a
    // caller asks for one value after the port.
    std::string GetFurtherWord() const;

private:
    bool m_disabled = false;
    std::string m_name;
    std::string m_attributes;
};

// The line of a record, without its line break; false when the record cannot be written so that
// it reads back the same (an empty name, a name that begins with "#" or holds white space, a
// value that holds ";" or a line break, an RPC number with white space).
[[nodiscard]] bool WriteServerListLine(const CServerListRecord& record, std::string& line);
