/*
 * Gives role items and their list deep-copy semantics: each item owns its API role list, and the
 * list owns its items. Copying a list goes through AddCopies to the item's copy constructor and on
 * to CopyRoles.
 */
#include "objectmodel/server/kivrolelist.h"


#include "objectmodel/core/kvfmemory.h"
#include "platform/kivapi/kivcopy_util.h"

// ---- CKivRoleItem ----

CKivRoleItem::CKivRoleItem(const char* application)
    : m_application(application)
    , m_roleInfo{0, nullptr}
{
}

CKivRoleItem::CKivRoleItem(const CKivRoleItem& other)
    : m_application(other.m_application)
    , m_roleInfo{0, nullptr}
{
    CopyRoles(other.m_roleInfo);
}

CKivRoleItem& CKivRoleItem::operator=(const CKivRoleItem& other)
{
    // CopyRoles frees the held roles before it copies, so assigning an item to itself would
    // destroy its own source.
    if (this != &other) {
        m_application = other.m_application;
        CopyRoles(other.m_roleInfo);
    }
    return *this;
}

CKivRoleItem::~CKivRoleItem()
{
    ClientApiFreeRoleInfoList(&m_roleInfo, false);
}

void CKivRoleItem::CopyRoles(const KivRoleInfoList& roles)
{
    ClientApiFreeRoleInfoList(&m_roleInfo, false);
    KivCopyRoleInfoList(&m_roleInfo, &roles);
}

// ---- CKivRoleList ----

CKivRoleList::CKivRoleList()
    : CGNList(10, 10)
{
}

CKivRoleList::CKivRoleList(const CKivRoleList& other)
    : CGNList(10, 10)
{
    AddCopies(other);
}

CKivRoleList& CKivRoleList::operator=(const CKivRoleList& other)
{
    if (this != &other) {
        Free();
        AddCopies(other);
    }
    return *this;
}

CKivRoleList::~CKivRoleList()
{
    Free();
}

void CKivRoleList::AddCopies(const CKivRoleList& other)
{
    for (int i = 0; i < other.GetCount(); ++i) {
        auto* copy = KivNew<CKivRoleItem>(*other.GetAt(i));
        // A copy that the list does not take still belongs to this method. An item that cannot be
        // allocated or stored is left out, and the loop goes on.
        if (copy != nullptr && !Add(copy)) {
            delete copy;
        }
    }
}

bool CKivRoleList::RemoveAt(int index)
{
    CKivRoleItem* item = GetAt(index);
    if (item == nullptr) {
        return false;
    }
    delete item;
    return DeleteItem(index);
}

void CKivRoleList::Free()
{
    // The items are deleted while the base list still holds their pointers.
    for (int i = 0; i < GetCount(); ++i) {
        delete GetAt(i);
    }
    CGNList::Free();
}
