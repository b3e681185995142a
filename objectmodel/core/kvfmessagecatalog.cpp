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
    return (number >= 1 && number <= 1999) || (number >= 3000 && number <= 3199) ||
           (number >= 4500 && number <= 4899) || (number >= 8000 && number <= 8999);
}

int CKivMessageCatalog::GetMessageText(CGNString& out, int32_t number)
{
    out.Empty();
    const bool haveServer = m_server != nullptr || m_serverList != nullptr;
    if (haveServer && IsServerNumber(number) && ReadServerText(out, number) && !out.IsEmpty()) {
        return 1;
    }
    return OSLoadString(out, number);
}

void CKivMessageCatalog::FillArguments(CGNString& text, const std::vector<const char*>& arguments)
{
    std::string filled;
    const char* rest = text.CStr();
    for (const char* argument : arguments) {
        const char* marker = std::strstr(rest, "%s");
        if (marker == nullptr) {
            break;
        }
        filled.append(rest, marker);
        filled += argument != nullptr ? argument : "";
        rest = marker + 2;
    }
    filled += rest;
    text = filled.c_str();
}
