// The object types and their maps, and the catalogue's type mask.

#include "picker/serverutil.h"

namespace {

using Type = KivObjectType::OBJECT_TYPE;

// The fixed attributes of one type.
struct CTypeInfo
{
    Type type;
    const char* word;
    unsigned kivCode; // 0: no client API code
};

// The client API's object-kind codes, and the flag of their XML forms.
constexpr unsigned kKivCodeContainer = 12;
constexpr unsigned kXmlFlag = 0x40000000;

// Apart from 0 and the container code, each code may appear only once, because TypeOfCode answers
// with the first match.
constexpr CTypeInfo kTypes[] = {
    {KivObjectType::FORM, "Form", 1},
    {KivObjectType::FORM_DATA, "Form Data", 30},
    {KivObjectType::ACTIVE_LINK, "Active Link", 6},
    {KivObjectType::FILTER, "Filter", 5},
    {KivObjectType::ESCALATION, "Escalation", 9},
    {KivObjectType::ACTIVE_LINK_GUIDE, "Active Link Guide", kKivCodeContainer},
    {KivObjectType::FILTER_GUIDE, "Filter Guide", kKivCodeContainer},
    {KivObjectType::APPLICATION, "Application", kKivCodeContainer},
    {KivObjectType::PACKING_LIST, "PackingList", kKivCodeContainer},
    {KivObjectType::MENU, "Menu", 8},
    {KivObjectType::GROUP, "Group", 0},
    {KivObjectType::DIST_MAP, "DistMap", 10},
    {KivObjectType::DIST_POOL, "DistPool", 13},
    {KivObjectType::WEB_SERVICE, "Web Service", kKivCodeContainer},
    {KivObjectType::SERVER_OBJECT_EXTENSION, "Server Object Extension", 0},
};

// Takes a plain int, so values that are no type can be asked for; they give null, which callers
// turn into 0 or "Unknown".
const CTypeInfo* FindType(int type)
{
    for (const CTypeInfo& info : kTypes) {
        if (info.type == type) {
            return &info;
        }
    }
    return nullptr;
}

// The one type of the code; container codes, 0 and unknown codes name none.
Type TypeOfCode(unsigned code)
{
    // Without this test the table search would answer GROUP for 0 and ACTIVE_LINK_GUIDE for 12,
    // merely because those rows come first.
    if (code == 0 || code == kKivCodeContainer) {
        return KivObjectType::NO_OBJECT_TYPE;
    }
    for (const CTypeInfo& info : kTypes) {
        if (info.kivCode == code) {
            return info.type;
        }
    }
    return KivObjectType::NO_OBJECT_TYPE;
}

} // namespace

unsigned CServerUtil::MapToKivType(OBJECT_TYPE type)
{
    const CTypeInfo* info = FindType(type);
    return info != nullptr ? info->kivCode : 0;
}

CServerUtil::OBJECT_TYPE CServerUtil::MapFromKivType(unsigned code)
{
    return TypeOfCode(code);
}

// FORM has code 1 and becomes 0x40000001. An application becomes 0x4000000C, which
// MapFromXMLKivType cannot turn back into one type.
unsigned CServerUtil::MapToXMLKivType(OBJECT_TYPE type)
{
    const unsigned code = MapToKivType(type);
    return code != 0 ? (code | kXmlFlag) : 0;
}

CServerUtil::OBJECT_TYPE CServerUtil::MapFromXMLKivType(unsigned code)
{
    // A plain code without the flag is refused, so 1 gives NO_OBJECT_TYPE while 0x40000001 gives
    // FORM.
    if ((code & kXmlFlag) == 0) {
        return NO_OBJECT_TYPE;
    }
    return TypeOfCode(code & ~kXmlFlag);
}

const char* CServerUtil::TypeToCharStr(OBJECT_TYPE type)
{
    const CTypeInfo* info = FindType(type);
    return info != nullptr ? info->word : "Unknown";
}

int CServerUtil::MapTypetoSpecifiedType(OBJECT_TYPE type)
{
    // The 14 fixed types take bits 0 to 13, up to 0x2000, which leaves 0x4000 free for the
    // extension kinds.
    if (type >= 0 && type < KivObjectType::kFixedCount) {
        return 1 << type;
    }
    return type == SERVER_OBJECT_EXTENSION ? static_cast<int>(EXTENSION_TYPE_BIT) : 0;
}

int CServerUtil::InternalHasObjectType(int type, unsigned mask)
{
    const int bit = MapTypetoSpecifiedType(static_cast<OBJECT_TYPE>(type));
    // A value with no bit is refused first, so even ALL_OBJECT_TYPES does not hold it.
    if (bit == 0) {
        return 0;
    }
    return mask == ALL_OBJECT_TYPES || (mask & static_cast<unsigned>(bit)) != 0 ? 1 : 0;
}

int CServerUtil::HasObjectType(int type) const
{
    return InternalHasObjectType(type, m_mask);
}

// Rebuilds the mask from known types, so stray bits are dropped: ALL_OBJECT_TYPES is stored as
// 0x7FFF. The lists are not touched, so a type can be held here while its list is still empty.
int CServerUtil::SetObjectTypes(unsigned mask)
{
    unsigned kept = 0;
    for (const CTypeInfo& info : kTypes) {
        if (InternalHasObjectType(info.type, mask)) {
            kept |= static_cast<unsigned>(MapTypetoSpecifiedType(info.type));
        }
    }
    m_mask = kept;
    return LOAD_OK;
}
