/*
 * Looks up message texts and fills in their arguments. A request for a number in a server range
 * takes the lock and asks the set server. A failed or empty answer, like a number outside the
 * ranges, ends at the local string table. One mutex covers both the setting and the whole server
 * read, and a per-thread flag keeps a nested request off that mutex.
 */
#include "objectmodel/core/kvfmessagecatalog.h"

#include <cstring>
#include <string>

#include "platform/ncmn/osutil.h"

CKivMessageCatalog::CKivMessageCatalog()
    : m_server(nullptr)
    , m_serverList(nullptr)
{
}

CKivMessageCatalog::~CKivMessageCatalog() = default;

CKivMessageCatalog* CKivMessageCatalog::Instance()
{
    static CKivMessageCatalog catalog;
    return &catalog;
}

bool CKivMessageCatalog::IsServerNumber(int32_t number)
{
    // Both ends of each range count: 1999 may be asked of a server, 2000 is local.
    return (number >= 1 && number <= 1999) || (number >= 3000 && number <= 3199) ||
           (number >= 4500 && number <= 4899) || (number >= 8000 && number <= 8999);
}

void CKivMessageCatalog::SetServer(CKivServer* server)
{
    std::lock_guard guard(m_lock);
    m_server = server;
}

void CKivMessageCatalog::SetServerList(CKivServerList* servers)
{
    std::lock_guard guard(m_lock);
    m_serverList = servers;
}

CKivServer* CKivMessageCatalog::GetServer() const
{
    // The lock covers only the copying of the pointer, not what the caller then does with it.
    std::lock_guard guard(m_lock);
    return m_server;
}

CKivServerList* CKivMessageCatalog::GetServerList() const
{
    std::lock_guard guard(m_lock);
    return m_serverList;
}

int CKivMessageCatalog::GetMessageText(CGNString& out, int32_t number)
{
    // Set while this thread reads a text from a server: the read's own statuses take local
    // texts instead of waiting for the lock that the thread holds.
    thread_local bool readingServerText = false;
    out.Empty();
    // The flag must be tested before locking: std::mutex is not recursive, so a nested request on
    // this thread would block on itself.
    if (IsServerNumber(number) && !readingServerText) {
        std::lock_guard guard(m_lock);
        if (m_server != nullptr || m_serverList != nullptr) {
            readingServerText = true;
            const bool found = ReadServerText(out, number);
            readingServerText = false;
            if (found && !out.IsEmpty()) {
                return 1;
            }
            // Drops anything a failed read left behind.
            out.Empty();
        }
    }
    return OSLoadString(out, number);
}

void CKivMessageCatalog::FillArguments(CGNString& text, const std::vector<const char*>& arguments)
{
    std::string filled;
    const char* rest = text.CStr();
    // With one argument "A", "%s on %s" becomes "A on %s"; surplus arguments are ignored.
    for (const char* argument : arguments) {
        const char* marker = std::strstr(rest, "%s");
        if (marker == nullptr) {
            break;
        }
        filled.append(rest, marker);
        filled += argument != nullptr ? argument : "";
        // The search goes on in the original text, so a "%s" inside an argument is not filled.
        rest = marker + 2;
    }
    filled += rest;
    text = filled.c_str();
}
