// CAppEnv: the server list file "KIV" of a home directory.
#include <string>
#include <vector>

#include "foundation/nappenvironment.h"
#include "foundation/nappenvstore.h"
#include "foundation/ntrace.h"
#include "foundation/serverlistline.h"
#include "platform/mfc/afxfile.h"

namespace
{

constexpr const char* kServerListFile = "KIV";

CGNString ServerListPath(const CGNString& homeDir)
{
    return appenv::MakeHomeFilePath(homeDir, kServerListFile);
}

// Calls take(line) for every line of the file that names a server, until take returns false.
// False when the file cannot be opened or read.
template <class Take>
bool ReadServerList(const CGNString& homeDir, Take take)
{
    CStdioFile file;
    if (!file.Open(ServerListPath(homeDir), CFile::modeRead | CFile::typeText)) {
        return false;
    }
    try {
        CString text;
        CServerListLine line;
        while (file.ReadString(text)) {
            if (line.Read(std::string_view(text.str())) && !take(line)) {
                break;
            }
        }
        file.Close();
    } catch (CException* error) {
        error->Delete();
        file.Abort();
        return false;
    }
    return true;
}

// Replaces the file by the lines; false when it cannot be written whole.
bool WriteServerList(const CGNString& homeDir, const std::vector<std::string>& lines)
{
    CStdioFile file;
    if (!file.Open(ServerListPath(homeDir), CFile::modeCreate | CFile::modeWrite | CFile::typeText)) {
        return false;
    }
    try {
        for (const std::string& line : lines) {
            file.WriteString((line + "\n").c_str());
        }
        file.Close();
    } catch (CException* error) {
        error->Delete();
        file.Abort();
        return false;
    }
    return true;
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

bool StartAttributes(const CGNString& homeDir, const CGNString& server, unsigned char& disabled, unsigned char& kiv,
                     unsigned char& nt, CGNString& tcpPort, CGNString& second)
{
    if (homeDir.IsEmpty() || server.IsEmpty()) {
        return false;
    }
    disabled = 0;
    kiv = 0;
    nt = 0;
    tcpPort.Empty();
    second.Empty();
    return true;
}

void SetFlags(const CServerListRecord& record, unsigned char& disabled, unsigned char& kiv, unsigned char& nt,
              CGNString& tcpPort)
{
    disabled = record.disabled ? 1 : 0;
    kiv = record.kiv ? 1 : 0;
    nt = record.nt ? 1 : 0;
    tcpPort = record.tcpPort.c_str();
}

} // namespace

unsigned char CAppEnv::GetServerList(const CGNString& homeDir, CKivServerNameList& servers, unsigned char allServers,
                                     unsigned char kivServers)
{
    NMethodTrace trace(appenv::kTraceFile, "CAppEnv::GetServerList");
    bool kept = true;
    const bool read = ReadServerList(homeDir, [&](const CServerListLine& line) {
        if (!allServers) {
            CServerListRecord record;
            line.GetRecord(record);
            if (record.disabled || !(kivServers ? record.kiv : record.nt)) {
                return true;
            }
        }
        // A name that cannot be stored (memory ran out) ends the read as a failure.
        kept = servers.AddItem(CKivServerNameType(line.GetName().c_str()));
        return kept;
    });
    return read && kept ? 1 : 0;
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
    if (!StartAttributes(homeDir, server, disabled, kiv, nt, tcpPort, second)) {
        return 0;
    }
    third.Empty();
    CServerListLine line;
    if (!FindServerLine(homeDir, server, line)) {
        return 0;
    }
    CServerListRecord record;
    line.GetRecord(record);
    SetFlags(record, disabled, kiv, nt, tcpPort);
    second = record.further.c_str();
    third = record.rpc.c_str();
    return 1;
}

unsigned char CAppEnv::GetServerAttributes(const CGNString& homeDir, const CGNString& server, unsigned char& disabled,
                                           unsigned char& kiv, unsigned char& nt, CGNString& tcpPort,
                                           CGNString& second)
{
    NMethodTrace trace(appenv::kTraceFile, "CAppEnv::GetServerAttributes");
    if (!StartAttributes(homeDir, server, disabled, kiv, nt, tcpPort, second)) {
        return 0;
    }
    CServerListLine line;
    if (!FindServerLine(homeDir, server, line)) {
        return 0;
    }
    CServerListRecord record;
    line.GetRecord(record);
    SetFlags(record, disabled, kiv, nt, tcpPort);
    second = line.GetFurtherWord().c_str();
    return 1;
}
