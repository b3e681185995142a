#include "picker/relateditem.h"

#include <cstring>

#include "picker/serverutil.h"
#include "platform/kivapi/kivalloc.h"
#include "platform/ncmn/utf8text.h"

CRelatedItem::CRelatedItem()
    : m_type(CServerUtil::NO_OBJECT_TYPE)
{
    std::memset(m_name, 0, sizeof m_name);
}

CRelatedItem::CRelatedItem(const char* name, ULONG type)
    : m_type(type)
{
    m_name[0] = '\0';
    SetName(name);
}

CRelatedItem::CRelatedItem(const CRelatedItem& other)
    : m_type(other.m_type)
{
    std::memcpy(m_name, other.m_name, sizeof m_name);
}

CRelatedItem& CRelatedItem::operator=(const CRelatedItem& other)
{
    m_type = other.m_type;
    std::memmove(m_name, other.m_name, sizeof m_name);
    return *this;
}

CRelatedItem::CRelatedItem(CKept, std::string_view name, ULONG type)
    : m_type(type)
{
    // The name, then zeros to the end of the buffer: each byte written once.
    std::memcpy(m_name, name.data(), name.size());
    std::memset(m_name + name.size(), 0, sizeof m_name - name.size());
}

CRelatedItem* CRelatedItem::MakeAt(void* bytes, std::string_view name, ULONG type)
{
    return ::new (bytes) CRelatedItem(CKept{}, name, type);
}

void* CRelatedItem::operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return KivHeapAlloc(size);
}

void CRelatedItem::operator delete(void* block) noexcept
{
    KivApiRelease(block);
}

void CRelatedItem::Set(const char* name, ULONG type)
{
    SetName(name);
    SetType(type);
}

void CRelatedItem::SetName(const char* name)
{
    // The name, then zeros to the end of the array (memmove: the name may be the item's own).
    std::size_t length = 0;
    if (name != nullptr) {
        length = strnlen(name, sizeof m_name);
        if (length > sizeof m_name - 1) {
            length = ncmn::WholeCharPrefix(name, sizeof m_name - 1);
        }
        std::memmove(m_name, name, length);
    }
    std::memset(m_name + length, 0, sizeof m_name - length);
}

int CRelatedItem::operator==(const CRelatedItem& other) const
{
    return m_type == other.m_type && std::strcmp(m_name, other.m_name) == 0 ? 1 : 0;
}

void CRelatedItem::Dump(CGNString& out) const
{
    // The name is the server's text: it goes in as an argument, never as the format.
    out.sprintf("%s  Type: %s\n", m_name, CServerUtil::TypeToCharStr(static_cast<CServerUtil::OBJECT_TYPE>(m_type)));
}
