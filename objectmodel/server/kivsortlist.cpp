/*
 * Wraps API records for sort keys, workflow locks and role information in objects that manage
 * their own copies. The sort list clones its items and can be filled from an API array. The lock
 * keeps its key in a fixed, zero-filled field. A role item owns an API role list, and the role
 * list in turn owns the role items, so copies go deep at both levels.
 */
#include "objectmodel/server/kivsortlist.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/ncmn/mbstring.h"

// ---- CKivSortStruct ----

CKivSortStruct::CKivSortStruct()
    : CKivListItemStruct(sizeof(KivSortStruct))
    , m_fieldId(0)
    , m_order(0)
{
}

CKivSortStruct::CKivSortStruct(uint32_t fieldId, uint32_t order)
    : CKivListItemStruct(sizeof(KivSortStruct))
    , m_fieldId(fieldId)
    , m_order(order)
{
}

CKivSortStruct::CKivSortStruct(const CKivSortStruct& other) = default;

CKivSortStruct& CKivSortStruct::operator=(const CKivSortStruct& other)
{
    if (this != &other) {
        m_fieldId = other.m_fieldId;
        m_order = other.m_order;
    }
    return *this;
}

void CKivSortStruct::GetText(CGNString& out) const
{
    out.sprintf("%ud/%ud", m_fieldId, m_order);
}

CKivListItemStruct* CKivSortStruct::Clone(const CKivListItemStruct* source) const
{
    // A null source asks for a blank item with field and order 0. Any other source must really be
    // a CKivSortStruct, as the cast is unchecked. The result is null when memory runs out.
    if (source == nullptr) {
        return new (std::nothrow) CKivSortStruct;
    }
    return new (std::nothrow) CKivSortStruct(static_cast<const CKivSortStruct&>(*source));
}

bool CKivSortStruct::CopyTo(void* target) const
{
    if (target == nullptr) {
        return false;
    }
    // The target must have room for a whole KivSortStruct, the size that the constructors give to
    // the base.
    const KivSortStruct record{m_fieldId, m_order};
    std::memcpy(target, &record, sizeof record);
    return true;
}

bool CKivSortStruct::IsEqualContent(const CKivListItemStruct& other) const
{
    const auto& key = static_cast<const CKivSortStruct&>(other);
    // Field and order both count, so field 7 ascending and field 7 descending are different
    // entries.
    return key.m_fieldId == m_fieldId && key.m_order == m_order;
}

// ---- CKivSortList ----

CKivSortList::CKivSortList(const CKivSortList& other)
    : CKivCoreList()
{
    CopyFrom(other);
}

CKivSortList& CKivSortList::operator=(const CKivSortList& other)
{
    if (this != &other) {
        CopyFrom(other);
    }
    return *this;
}

void CKivSortList::CopyFrom(const CKivSortList& other)
{
    // Freeing comes before copying, so copying a list onto itself would lose its items.
    if (this == &other) {
        return;
    }
    Free(true);
    for (const CKivListItem* node = other.m_head; node != nullptr; node = node->GetNext()) {
        Add(node->GetItem());
    }
}

void CKivSortList::FromApiList(const KivSortList& list)
{
    Free(true);
    // A null array counts as empty, whatever its item count says.
    for (uint32_t i = 0; list.sortList != nullptr && i < list.numItems; ++i) {
        const KivSortStruct& record = list.sortList[i];
        // Any order value other than KIV_SORT_ASCENDING is stored as descending, so the list holds
        // just these two.
        const CKivSortStruct key(record.fieldId,
            record.sortOrder == KIV_SORT_ASCENDING ? KIV_SORT_ASCENDING : KIV_SORT_DESCENDING);
        // The key is a local that ends with each round, so the list has to hold its own copy of
        // it.
        Add(&key);
    }
}

// ---- CKivWorkFlowLock ----

CKivWorkFlowLock::CKivWorkFlowLock()
{
    Clear();
}

CKivWorkFlowLock::CKivWorkFlowLock(const CKivWorkFlowLock& other)
    : CKivWorkFlowLock()
{
    *this = other;
}

CKivWorkFlowLock& CKivWorkFlowLock::operator=(const CKivWorkFlowLock& other)
{
    if (this != &other) {
        m_lock.lockType = other.m_lock.lockType;
        // Going through SetKey clears the old key first, so a shorter new key leaves no remains
        // behind it.
        SetKey(other.m_lock.lockKey);
    }
    return *this;
}

CKivWorkFlowLock::~CKivWorkFlowLock()
{
    Clear();
}

void CKivWorkFlowLock::SetKey(const char* key)
{
    std::memset(m_lock.lockKey, 0, sizeof m_lock.lockKey);
    if (key != nullptr) {
        // One byte is held back, so the zeroed last byte ends even a key that was cut.
        mbstrncpy(m_lock.lockKey, key, sizeof m_lock.lockKey - 1);
    }
}

void CKivWorkFlowLock::Clear()
{
    std::memset(&m_lock, 0, sizeof m_lock);
}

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
    // The list must start out empty, because CopyRoles frees the present contents before it
    // copies.
    CopyRoles(other.m_roleInfo);
}

CKivRoleItem& CKivRoleItem::operator=(const CKivRoleItem& other)
{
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
    // The argument must not be this item's own list, which is freed here before it is read; the
    // assignment operator's self test ensures that.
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
    // In a destructor the virtual call reaches this class's own Free, so the items are deleted
    // too.
    Free();
}

void CKivRoleList::AddCopies(const CKivRoleList& other)
{
    for (int i = 0; i < other.GetCount(); ++i) {
        auto* copy = new (std::nothrow) CKivRoleItem(*other.GetAt(i));
        // An item that cannot be copied or added is skipped and the loop goes on, so a copy may
        // lack entries from the middle.
        if (copy != nullptr && !Add(copy)) {
            delete copy;
        }
    }
}

bool CKivRoleList::RemoveAt(int index)
{
    // The null result of GetAt serves as the range check, so a bad index returns false and deletes
    // nothing.
    CKivRoleItem* item = GetAt(index);
    if (item == nullptr) {
        return false;
    }
    delete item;
    return DeleteItem(index);
}

void CKivRoleList::Free()
{
    for (int i = 0; i < GetCount(); ++i) {
        delete GetAt(i);
    }
    // The base drops only the entries, so the items have to be deleted before this.
    CGNList::Free();
}
