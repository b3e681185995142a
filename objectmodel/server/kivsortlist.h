#pragma once

#include <cstdint>

#include "objectmodel/core/kvfclist.h"
#include "objectmodel/core/kvfstrct.h"
#include "platform/kivapi/kivrec_entry.h"
#include "platform/ncmn/gnlist.h"
#include "platform/ncmn/gnstring.h"

// One key of the sort order of an entry list: a field and the order (1 ascending,
// 2 descending).
class CKivSortStruct : public CKivListItemStruct
{
public:
    CKivSortStruct();
    CKivSortStruct(uint32_t fieldId, uint32_t order);
    CKivSortStruct(const CKivSortStruct& other);
    CKivSortStruct& operator=(const CKivSortStruct& other);

    void SetFieldId(uint32_t fieldId) { m_fieldId = fieldId; }
    void SetOrder(uint32_t order) { m_order = order; }
    uint32_t GetFieldId() const { return m_fieldId; }
    uint32_t GetOrder() const { return m_order; }

    // "<field>d/<order>d".
    void GetText(CGNString& out) const override;
    CKivListItemStruct* Clone(const CKivListItemStruct* source) const override;
    bool CopyTo(void* target) const override;

protected:
    bool IsEqualContent(const CKivListItemStruct& other) const override;

private:
    uint32_t m_fieldId;
    uint32_t m_order;
};

// The sort order of an entry list, first key first.
class CKivSortList : public CKivCoreList
{
public:
    CKivSortList() = default;
    CKivSortList(const CKivSortList& other);
    CKivSortList& operator=(const CKivSortList& other);

    void CopyFrom(const CKivSortList& other);
    // Replaces the keys by the records'; an order other than 1 becomes 2.
    void FromApiList(const KivSortList& list);
    // The count and the list's own array, valid while the list is unchanged. False only
    // when the list has keys and no array could be built.
    bool GetApiList(KivSortList* out) { return CKivCoreList::GetApiList(out); }
    CKivSortStruct* GetAt(int index) { return static_cast<CKivSortStruct*>(CKivCoreList::GetAt(index)); }
};

// The workflow lock that a definition export passes: a lock type and a key of at most 30
// bytes.
class CKivWorkFlowLock
{
public:
    CKivWorkFlowLock();
    CKivWorkFlowLock(const CKivWorkFlowLock& other);
    CKivWorkFlowLock& operator=(const CKivWorkFlowLock& other);
    virtual ~CKivWorkFlowLock();

    void SetType(int32_t type) { m_lock.lockType = type; }
    int32_t GetType() const { return m_lock.lockType; }
    // At most 30 bytes, never splitting a character; null empties it.
    void SetKey(const char* key);
    const char* GetKey() const { return m_lock.lockKey; }
    // Type 0 and an empty key.
    void Clear();

    KivWorkflowLockStruct* GetApi() { return &m_lock; }

private:
    KivWorkflowLockStruct m_lock;
};

// The roles that a server gave for one application. The item owns the API's role list.
class CKivRoleItem
{
public:
    explicit CKivRoleItem(const char* application = nullptr);
    CKivRoleItem(const CKivRoleItem& other);
    CKivRoleItem& operator=(const CKivRoleItem& other);
    ~CKivRoleItem();

    const CKivNameType& GetApplication() const { return m_application; }
    void SetApplication(const char* application) { m_application.SetName(application); }
    // The roles; the role calls release and refill them in place.
    KivRoleInfoList* GetRoleInfo() { return &m_roleInfo; }

private:
    void CopyRoles(const KivRoleInfoList& roles);

    CKivNameType m_application;
    KivRoleInfoList m_roleInfo;
};

// The role lists of the applications of a server.
class CKivRoleList : public CGNList
{
public:
    CKivRoleList();
    CKivRoleList(const CKivRoleList& other);
    CKivRoleList& operator=(const CKivRoleList& other);
    ~CKivRoleList() override;

    // The list takes the item; when it cannot be stored it stays the caller's (false).
    bool Add(CKivRoleItem* item) { return AddItem(item); }
    bool InsertAt(int index, CKivRoleItem* item) { return InsertItem(index, item); }
    CKivRoleItem* GetAt(int index) const { return static_cast<CKivRoleItem*>(GetItem(index)); }
    // Deletes the item at index with its roles; false out of range.
    bool RemoveAt(int index);
    // Deletes every item with its roles.
    void Free() override;

private:
    void AddCopies(const CKivRoleList& other);
};
