/*
 * Holds what a picker node stands for, as a type node until Init says otherwise.
 */
#include "picker/objtreeitem.h"

#include "picker/serverutil.h"

CObjTreeItem::CObjTreeItem()
    : m_type(CServerUtil::NO_OBJECT_TYPE)
    , m_isParent(1)
{
}

void CObjTreeItem::Init(ULONG type, int isParent)
{
    m_type = type;
    m_isParent = isParent;
}

unsigned CObjTreeItem::MapToKivType() const
{
    return CServerUtil::MapToKivType(static_cast<CServerUtil::OBJECT_TYPE>(m_type));
}

void CObjTreeItem::SetOrigString(const char* name)
{
    // Null is kept as empty, which GetServerName reads as no name stored.
    m_origName = name != nullptr ? name : "";
}

void CObjTreeItem::GetOrigString(CGNString& out) const
{
    out = m_origName;
}
