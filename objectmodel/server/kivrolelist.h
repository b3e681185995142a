#pragma once

#include "objectmodel/core/kvfstrct.h"
#include "platform/kivapi/kivrec_entry.h"
#include "platform/ncmn/gnlist.h"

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
    [[nodiscard]] bool Add(CKivRoleItem* item) { return AddItem(item); }
    [[nodiscard]] bool InsertAt(int index, CKivRoleItem* item) { return InsertItem(index, item); }
    CKivRoleItem* GetAt(int index) const { return static_cast<CKivRoleItem*>(GetItem(index)); }
    // Deletes the item at index with its roles; false out of range.
    bool RemoveAt(int index);
    // Deletes every item with its roles.
    void Free() override;

private:
    void AddCopies(const CKivRoleList& other);
};
