#pragma once

#include <cstdint>

#include "objectmodel/core/kvfclist.h"
#include "objectmodel/core/kvfmemory.h"
#include "objectmodel/core/kvfstrct.h"
#include "platform/kivapi/kivrec_core.h"
#include "platform/ncmn/gnassert.h"
#include "platform/ncmn/gnlist.h"
#include "platform/ncmn/gnstring.h"

class CKivPermissionList;

// Object names, in list order.
class CKivNameList : public CKivCoreList
{
public:
    using CKivCoreList::Add;
    [[nodiscard]] bool Add(const CKivNameType& name) { return CKivCoreList::Add(&name); }

    CKivNameType* GetAt(int index) { return static_cast<CKivNameType*>(CKivCoreList::GetAt(index)); }
    // The name at index without moving the cursor; null out of range.
    const CKivNameType* GetItemAt(int index) const;

    // Replaces the names by those of the API list, which stays the caller's; false when
    // memory runs out (the names made before stay).
    [[nodiscard]] bool SetFromApi(const KivNameList& list);
    // Count and the list's own array of names, valid while the list is unchanged.
    [[nodiscard]] bool ToApi(KivNameList* list) { return GetApiList(list); }
    // Replaces the names by copies of the other's and takes over its cursor index; a name
    // that cannot be copied is reported.
    void CopyFrom(const CKivNameList& other);

    // Sorts by collation in the user's locale; the cursor ends on the first name.
    void Sort();

    // First index of the name: byte comparison when exact, else collation. -1 when none.
    int IndexOf(const char* name, bool exact) const;
    bool Contains(const char* name, bool exact) const { return IndexOf(name, exact) >= 0; }
    bool Remove(const char* name, bool exact);
};

// Field, view or group ids, in list order.
class CKivInternalIdList : public CKivCoreList
{
public:
    using CKivCoreList::Add;
    [[nodiscard]] bool Add(const CKivInternalId& id) { return CKivCoreList::Add(&id); }

    CKivInternalId* GetAt(int index) { return static_cast<CKivInternalId*>(CKivCoreList::GetAt(index)); }

    // Each false when memory runs out (the ids made before stay).
    [[nodiscard]] bool SetFromApi(const KivInternalIdList& list);
    // One id per permission entry: its group id.
    [[nodiscard]] bool SetFromApiPermissions(const KivPermissionList& list);
    // The same from the wrapper list of permissions.
    [[nodiscard]] bool SetFromPermissionList(const CKivPermissionList& list);
    [[nodiscard]] bool ToApi(KivInternalIdList* list) { return GetApiList(list); }

    // True without adding when the id is present already.
    [[nodiscard]] bool AddUnique(const CKivInternalId& id);
    int IndexOf(uint32_t id) const;
};

// Status entries: the notes, warnings and errors of a server call or of a definition reader.
class CKivStatusList : public CKivCoreList
{
public:
    using CKivCoreList::Add;
    // The adds of messages are left unmarked: a message lost when memory runs out changes
    // nothing of the outcome it reports, so their callers need not check them.
    bool Add(const CKivStatusStruct& status) { return CKivCoreList::Add(&status); }

    CKivStatusStruct* GetAt(int index) { return static_cast<CKivStatusStruct*>(CKivCoreList::GetAt(index)); }

    // Replaces the entries by those of the API list, which stays the caller's to free.
    CKivStatusList& SetFromApi(const KivStatusList& list);
    // Appends copies of the other's entries after its own.
    CKivStatusList& Append(const CKivStatusList& other);
    // Count and the list's own array of entries, valid while the list is unchanged.
    [[nodiscard]] bool ToApi(KivStatusList* list) { return GetApiList(list); }

    // Appends an entry whose text is the message catalogue's, else the client API's.
    bool AddStatus(int32_t number, uint32_t type);
    // As AddStatus; the first "%s" of the text takes the argument.
    bool AddStatusFormatted(int32_t number, const CGNString& argument, uint32_t type);
    // As AddStatus; the added entry also carries the detail line.
    bool AddStatusWithDetail(int32_t number, const CGNString& detail, uint32_t type);
    // True without adding when an entry has the same number.
    bool AddUnique(const CKivStatusStruct& status);
    // Removes every entry of the number; true when one was removed.
    bool RemoveByNumber(int32_t number);
    // Adds the user and the server to the message text of every entry of the number.
    void AddUserAndServer(const CGNString& user, const CGNString& server, int32_t number);

    // The entries' printed forms joined by CR LF.
    void GetFullText(CGNString& out) const;

private:
    bool AddWithText(int32_t number, uint32_t type, const CGNString* argument, const CGNString* detail);
};

// A list on CGNList that owns heap copies of T objects.
template <class T>
class CKivOwnerList : public CGNList
{
public:
    CKivOwnerList()
        : CGNList(10, 10)
    {
    }
    CKivOwnerList(const CKivOwnerList& other)
        : CGNList(10, 10)
    {
        AddCopies(other);
    }
    CKivOwnerList& operator=(const CKivOwnerList& other)
    {
        if (this != &other) {
            Free();
            AddCopies(other);
        }
        return *this;
    }
    ~CKivOwnerList() override { DeleteObjects(); }

    // Deletes every object, then empties the list.
    void Free() override
    {
        DeleteObjects();
        CGNList::Free();
    }

    // Appends a copy; false when it cannot be stored.
    [[nodiscard]] bool AddItem(const T& item) { return InsertItem(GetCount(), item); }
    [[nodiscard]] bool InsertItem(int index, const T& item)
    {
        T* copy = KivNew<T>(item);
        if (copy == nullptr) {
            return false;
        }
        if (!CGNList::InsertItem(index, copy)) {
            delete copy;
            return false;
        }
        return true;
    }
    // Takes an object made with KivNew (null when it could not be made) at the end; false, with
    // the object deleted, when it is null or cannot be stored.
    [[nodiscard]] bool AdoptItem(T* item) { return KivAdopt<CGNList>(*this, item); }
    // Deletes the object at index and removes its entry; false (nothing done) out of range.
    bool DeleteItem(int index)
    {
        T* item = GetAt(index);
        if (item == nullptr) {
            return false;
        }
        CGNList::DeleteItem(index);
        delete item;
        return true;
    }
    T* GetAt(int index) const { return static_cast<T*>(CGNList::GetItem(index)); }

private:
    // A copy cannot return a failure: an item that cannot be copied is reported.
    void AddCopies(const CKivOwnerList& other)
    {
        for (int i = 0; i < other.GetCount(); ++i) {
            if (!AddItem(*other.GetAt(i))) {
                CGN_REPORT("kvflist");
            }
        }
    }
    void DeleteObjects()
    {
        for (int i = 0; i < GetCount(); ++i) {
            delete GetAt(i);
        }
    }
};

// The servers of a login.
class CKivServerNameList : public CKivOwnerList<CKivServerNameType>
{
public:
    // First equal server name: byte comparison when exact, else collation. -1 when none.
    int IndexOf(const char* name, bool exact) const;
    // Appends the name only when it is not present; true only when it was appended.
    [[nodiscard]] bool AddUnique(const char* name, bool exact);
};

class CKivNameListList : public CKivOwnerList<CKivNameList>
{
};

// A form name and the server that holds the form.
class CKivSchemaListItem
{
public:
    CKivSchemaListItem() = default;
    CKivSchemaListItem(const char* schemaName, const char* serverName)
        : m_schemaName(schemaName)
        , m_serverName(serverName)
    {
    }

    const char* GetSchemaName() const { return m_schemaName.GetName(); }
    const char* GetServerName() const { return m_serverName.GetName(); }

private:
    CKivNameType m_schemaName;
    CKivServerNameType m_serverName;
};

class CKivSchemaList : public CKivOwnerList<CKivSchemaListItem>
{
};
