// CAppEnv: the server list file "KIV" of a home directory.
#include <string>
#include <vector>

#include "foundation/nappenvironment.h"
#include "foundation/nappenvstore.h"
#include "foundation/ntrace.h"
#include "foundation/serverlistline.h"
#include "objectmodel/core/kvfmemory.h"
#include "platform/mfc/afxfile.h"

namespace
{

constexpr const char* kServerListFile = "KIV";

CGNString ServerListPath(const CGNString& homeDir)
{
    return appenv::MakeHomeFilePath(homeDir, kServerListFile);
}

// Opens the server list file in the mode and runs use(file), which reads or writes it; false when
// the file cannot be opened or a read or write fails.
template <class Use>
bool UseServerListFile(const CGNString& homeDir, UINT mode, Use use)
{
    CStdioFile file;
    if (!file.Open(ServerListPath(homeDir), mode | CFile::typeText)) {
        return false;
    }
    try {
        use(file);
        file.Close();
    } catch (CException* error) {
        error->Delete();
        file.Abort();
        return false;
    }
    return true;
}

// Calls take(line) for every line of the file that names a server, until take returns false.
// False when the file cannot be opened or read.
template <class Take>
bool ReadServerList(const CGNString& homeDir, Take take)
{
    return UseServerListFile(homeDir, CFile::modeRead, [&](CStdioFile& file) {
        CString text;
        CServerListLine line;
        while (file.ReadString(text)) {
            if (line.Read(std::string_view(text.str())) && !take(line)) {
                break;
            }
        }
    });
}

// Replaces the file by the lines; false when it cannot be written whole.
bool WriteServerList(const CGNString& homeDir, const std::vector<std::string>& lines)
{
    return UseServerListFile(homeDir, CFile::modeCreate | CFile::modeWrite, [&](CStdioFile& file) {
        for (const std::string& line : lines) {
            file.WriteString((line + "\n").c_str());
        }
    });
}

// The line that names the server; false when none does or the file cannot be read.
bool FindServerLine(const CGNString& homeDir, const CGNString& server, CServerListLine& found)
{
    bool matched = false;
    const bool read = ReadServerList(homeDir, [&](const CServerListLine& line) {
        if (line.GetName() != server.CStr()) {
            return true;
        }
        found = line;
        matched = true;
        return false;
    });
    return read && matched;
}

// The attributes of the server's line: every out value is cleared first (third too, when
// given, once the names are known good), then the line's flags, TCP port and further value are
// set; third, when given, gets the RPC number and second the whole further value, else second
// gets the further value's first word. False for an empty home directory or server name, or
// when no line names the server.
bool ReadAttributes(const CGNString& homeDir, const CGNString& server, unsigned char& disabled, unsigned char& kiv,
                    unsigned char& nt, CGNString& tcpPort, CGNString& second, CGNString* third)
{
    if (homeDir.IsEmpty() || server.IsEmpty()) {
        return false;
    }
    disabled = 0;
    kiv = 0;
    nt = 0;
    tcpPort.Empty();
    second.Empty();
    if (third != nullptr) {
        third->Empty();
    }
    CServerListLine line;
    if (!FindServerLine(homeDir, server, line)) {
        return false;
    }
    CServerListRecord record;
    line.GetRecord(record);
    disabled = record.disabled ? 1 : 0;
    kiv = record.kiv ? 1 : 0;
    nt = record.nt ? 1 : 0;
    tcpPort = record.tcpPort.c_str();
    if (third != nullptr) {
        second = record.further.c_str();
        *third = record.rpc.c_str();
    } else {
        second = line.GetFurtherWord().c_str();
    }
    return true;
}

// Whether a server of the file is listed: every one with allServers, otherwise those not switched
// off that have the KIV flag (kivServers) or the NT flag.
bool IsListed(const CServerListRecord& record, unsigned char allServers, unsigned char kivServers)
{
    return allServers || (!record.disabled && (kivServers ? record.kiv : record.nt));
}

} // namespace

unsigned char CAppEnv::GetServerList(const CGNString& homeDir, CKivServerNameList& servers, unsigned char allServers,
                                     unsigned char kivServers)
{
    NMethodTrace trace(appenv::kTraceFile, "CAppEnv::GetServerList");
    bool kept = true;
    const bool read = ReadServerList(homeDir, [&](const CServerListLine& line) {
        CServerListRecord record;
        line.GetRecord(record);
        if (!IsListed(record, allServers, kivServers)) {
            return true;
        }
        // A name that cannot be stored (memory ran out) ends the read as a failure.
        kept = servers.AddItem(CKivServerNameType(line.GetName().c_str()));
        return kept;
    });
    return read && kept ? 1 : 0;
}

unsigned char CAppEnv::GetServerRecords(const CGNString& homeDir, std::vector<CServerListRecord>& servers,
                                        unsigned char allServers, unsigned char kivServers)
{
    NMethodTrace trace(appenv::kTraceFile, "CAppEnv::GetServerRecords");
    return KivOnOutOfMemory<unsigned char>(0, [&]() -> unsigned char {
        const bool read = ReadServerList(homeDir, [&](const CServerListLine& line) {
            CServerListRecord record;
            line.GetRecord(record);
            if (IsListed(record, allServers, kivServers)) {
                servers.push_back(std::move(record));
            }
            return true;
        });
        return read ? 1 : 0;
    });
}

unsigned char CAppEnv::SetKivServerList(const CGNString& homeDir, CKivServerNameList& servers)
{
    NMethodTrace trace(appenv::kTraceFile, "CAppEnv::SetKivServerList");
    std::vector<std::string> lines;
    for (int i = 0; i < servers.GetCount(); ++i) {
        CServerListRecord record;
        record.name = servers.GetAt(i)->GetName();
        std::string line;
        if (!WriteServerListLine(record, line)) {
            return 0;
        }
        lines.push_back(record.name + " KIV");
    }
    return WriteServerList(homeDir, lines) ? 1 : 0;
}

unsigned char CAppEnv::SetServerList(const CGNString& homeDir, CTypedPtrList<CPtrList, tagSERVERTYPE*>& servers)
{
    NMethodTrace trace(appenv::kTraceFile, "CAppEnv::SetServerList");
    std::vector<std::string> lines;
    for (POSITION position = servers.GetHeadPosition(); position != nullptr;) {
        const tagSERVERTYPE* server = servers.GetNext(position);
        if (server == nullptr) {
            return 0;
        }
        CServerListRecord record;
        record.name = server->GetName();
        record.disabled = server->m_bDisabled != 0;
        record.kiv = server->m_bKiv != 0;
        record.nt = server->m_bNT != 0;
        record.tcpPort = server->m_strTcpPort.CStr();
        record.further = server->m_strFurther.CStr();
        record.rpc = server->m_strRpc.CStr();
        std::string line;
        if (!WriteServerListLine(record, line)) {
            return 0;
        }
        lines.push_back(std::move(line));
    }
    return WriteServerList(homeDir, lines) ? 1 : 0;
}

unsigned char CAppEnv::GetServerAttributes(const CGNString& homeDir, const CGNString& server, unsigned char& disabled,
                                           unsigned char& kiv, unsigned char& nt, CGNString& tcpPort,
                                           CGNString& second, CGNString& third)
{
    NMethodTrace trace(appenv::kTraceFile, "CAppEnv::GetServerAttributes");
    return ReadAttributes(homeDir, server, disabled, kiv, nt, tcpPort, second, &third) ? 1 : 0;
}

unsigned char CAppEnv::GetServerAttributes(const CGNString& homeDir, const CGNString& server, unsigned char& disabled,
                                           unsigned char& kiv, unsigned char& nt, CGNString& tcpPort,
                                           CGNString& second)
{
    NMethodTrace trace(appenv::kTraceFile, "CAppEnv::GetServerAttributes");
    return ReadAttributes(homeDir, server, disabled, kiv, nt, tcpPort, second, nullptr) ? 1 : 0;
}
