#pragma once

#include <cstdint>
#include <vector>

#include "objectmodel/core/kvfstrct.h"
#include "platform/kivapi/kivrec_server.h"
#include "platform/ncmn/gnlist.h"
#include "platform/ncmn/gnstring.h"

class CKivServer;

// One container that a server holds: its name, type and first owner object.
class CKivContainerInfo
{
public:
    CKivContainerInfo();
    CKivContainerInfo(const char* name, uint32_t type, const char* ownerName, uint32_t secondNumber);
    // From one client API container-information record.
    explicit CKivContainerInfo(const KivContainerInfoStruct& record);

    const char* GetName() const { return m_name.GetName(); }
    const char* GetOwnerName() const { return m_ownerName.GetName(); }
    uint32_t GetType() const { return m_type; }
    uint32_t GetSecondNumber() const { return m_secondNumber; }

private:
    CKivNameType m_name;
    CKivNameType m_ownerName; // empty when the server gave no owner record
    uint32_t m_type;
    uint32_t m_secondNumber;
};

// The containers that a server holds for one query (a server, container types, a filter
// word and owner objects), sorted by name. The list owns its items and a copy of the
// query's owner records, so a query matches and loads on what it was given, not on where
// that was stored.
class CKivContainerInfoList : public CGNList
{
public:
    // No server, one type of value 0, filter word 0, no owner records, not loaded.
    CKivContainerInfoList();
    // A query of one type or of a counted list of types; neither loads.
    CKivContainerInfoList(CKivServer* server, uint32_t containerType, uint32_t filterWord,
        const KivContainerOwnerList* owners);
    CKivContainerInfoList(CKivServer* server, const KivUnsignedIntList& containerTypes, uint32_t filterWord,
        const KivContainerOwnerList* owners);
    CKivContainerInfoList(const CKivContainerInfoList& other);
    // An item that cannot be copied is reported.
    CKivContainerInfoList& operator=(const CKivContainerInfoList& other);
    // The same; false when memory runs out (the items copied before stay).
    [[nodiscard]] bool CopyFrom(const CKivContainerInfoList& other);
    ~CKivContainerInfoList() override;

    // Deletes every item, then empties the list.
    void Free() override;
    // True without a call when not forced and loaded; else reads the list from the server
    // inside the call bracket, its status going to the server's last status. False when the
    // server has no name or user, or the call fails (the items are then kept).
    [[nodiscard]] virtual bool LoadFromServer(uint32_t changedSince, bool force, int32_t option);

    // Empties the list and sets a one-type query; not loaded.
    void SetQuery(CKivServer* server, uint32_t containerType, uint32_t filterWord,
        const KivContainerOwnerList* owners);
    // The same with a copy of the counted list of types.
    void SetQuery(CKivServer* server, const KivUnsignedIntList& containerTypes, uint32_t filterWord,
        const KivContainerOwnerList* owners);
    // The list was loaded for one type on the server of that name, with the same type,
    // filter word and owner records.
    bool IsSameQuery(const CGNString& serverName, uint32_t containerType, uint32_t filterWord,
        const KivContainerOwnerList* owners) const;
    // The same for a list of types, which match in any order, each as often as it is given.
    bool IsSameQuery(const CGNString& serverName, const KivUnsignedIntList& containerTypes, uint32_t filterWord,
        const KivContainerOwnerList* owners) const;

    // Appends a copy of the item.
    [[nodiscard]] bool AddItem(const CKivContainerInfo& item);
    // Inserts a copy so that it stands at index (0 ... count); false for another index.
    [[nodiscard]] bool InsertItem(int index, const CKivContainerInfo& item);
    // Deletes the item at index; nothing for an index outside the list.
    void DeleteItem(int index);
    CKivContainerInfo* GetAt(int index) const;
    // Whether an item has the name: byte for byte when exact, else by collation.
    bool FindByName(const char* name, bool exact) const;

    CKivServer* GetServer() const { return m_server; }
    uint32_t GetFilterValue() const { return m_filterWord; }
    // The container-type codes as a client API counted list.
    const KivUnsignedIntList* GetContainerTypeList() const { return &m_typeList; }
    // The query's owner records; null when it has none.
    const KivContainerOwnerList* GetOwnerList() const;
    bool IsLoaded() const { return m_loaded; }

private:
    void SetTypes(std::vector<uint32_t> types);
    bool IsSameLoad(const CGNString& serverName, uint32_t filterWord, const KivContainerOwnerList* owners) const;
    void SetOwners(const KivContainerOwnerList* owners);
    bool SameOwners(const KivContainerOwnerList* owners) const;

    CKivServer* m_server;
    std::vector<uint32_t> m_types;
    KivUnsignedIntList m_typeList; // views m_types
    uint32_t m_filterWord;
    std::vector<KivContainerOwnerStruct> m_owners;
    KivContainerOwnerList m_ownerList; // views m_owners
    bool m_loaded;
};
