#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "objectmodel/core/kvflist.h"
#include "objectmodel/core/kvfstrct.h"
#include "objectmodel/values/kvfvalue.h"
#include "platform/kivapi/kivrec_container.h"
#include "platform/ncmn/gnlist.h"
#include "platform/ncmn/gnstring.h"

class CKivPermissionList;
class CKivTextCursor;

// Reference types of container members. From kKivRefMarkerFirst up the codes are the markers
// and value references of packing lists, applications and web services.
constexpr uint32_t kKivRefAll = 1; // a filter entry only: every reference
constexpr uint32_t kKivRefForm = 2;
constexpr uint32_t kKivRefFilter = 3;
constexpr uint32_t kKivRefEscalation = 4;
constexpr uint32_t kKivRefActiveLink = 5;
constexpr uint32_t kKivRefContainer = 6;
constexpr uint32_t kKivRefCharMenu = 7;
constexpr uint32_t kKivRefMarkerFirst = 32768;

// One member of a container: the name of a server object (data type 0) or a value with the
// group ids that go with it (any other data type).
class CKivReferenceItem
{
public:
    CKivReferenceItem();
    // Group ids and value are copied only for a value reference.
    CKivReferenceItem(const CKivReferenceItem& other);
    explicit CKivReferenceItem(const KivReferenceStruct& entry);
    CKivReferenceItem& operator=(const CKivReferenceItem& other);
    ~CKivReferenceItem();

    const CGNString& GetLabel() const { return m_label; }
    void SetLabel(const char* label) { m_label = label; }
    const CGNString& GetDescription() const { return m_description; }
    void SetDescription(const char* description) { m_description = description; }
    uint32_t GetType() const { return m_type; }
    void SetType(uint32_t type) { m_type = type; }
    uint32_t GetDataType() const { return m_dataType; }
    void SetDataType(uint32_t dataType) { m_dataType = dataType; }
    const char* GetObjectName() const { return m_objectName.GetName(); }
    // At most 254 bytes.
    void SetObjectName(const char* name) { m_objectName.SetName(name); }
    const CKivInternalIdList& GetGroupIds() const { return m_groupIds; }
    CKivInternalIdList& GetGroupIds() { return m_groupIds; }
    void SetGroupIds(const CKivInternalIdList& ids) { m_groupIds = ids; }
    const CKivValueStruct& GetValue() const { return m_value; }
    CKivValueStruct& GetValue() { return m_value; }
    void SetValue(const CKivValueStruct& value) { m_value = value; }

    // Reads a "reference {" ... "}" block at the cursor and leaves the cursor after its "}"
    // line (at the end of the text when none comes). False when the block does not open there
    // or a value line does not decode.
    [[nodiscard]] bool ReadDefinition(char** cursor);
    [[nodiscard]] bool ReadDefinition(CKivTextCursor& cursor);
    // Appends the block; false (out unchanged) when the value cannot be written as text.
    [[nodiscard]] bool WriteDefinition(CGNString& out) const;

private:
    CGNString m_label;
    CGNString m_description;
    uint32_t m_type;
    uint32_t m_dataType;
    CKivNameType m_objectName;
    CKivInternalIdList m_groupIds;
    CKivValueStruct m_value;
};

// A container's members, owned, in order; also the client API form of the list that a save
// sends, which the list builds and owns.
class CKivReferenceList : public CGNList
{
public:
    CKivReferenceList();
    CKivReferenceList(const CKivReferenceList& other);
    CKivReferenceList& operator=(const CKivReferenceList& other);
    ~CKivReferenceList() override;

    // Deletes every item, then empties the list.
    void Free() override;

    // Takes the item; false (the item stays the caller's) when it cannot be stored.
    [[nodiscard]] bool Add(CKivReferenceItem* item);
    [[nodiscard]] bool InsertAt(int index, CKivReferenceItem* item);
    CKivReferenceItem* GetAt(int index) const { return static_cast<CKivReferenceItem*>(GetItem(index)); }
    // Deletes the item at index; nothing for an index outside 0 ... count - 1.
    void DeleteAt(int index);
    // The index of the first item of the reference type at or after start; -1 when none.
    int IndexOfType(uint32_t type, int start = 0) const;
    // The first item of the reference type; null when none.
    CKivReferenceItem* FindType(uint32_t type) const { return GetAt(IndexOfType(type)); }
    // Appends a new item of the type and data type; null (nothing added) when memory runs out.
    CKivReferenceItem* AppendNew(uint32_t type, uint32_t dataType);
    // Deletes every item of the reference type.
    void DeleteType(uint32_t type);

    // Builds the API form, releasing an earlier one. Value references without group ids of
    // their own are sent with the group ids of the permission list. False (no form kept)
    // when memory runs out or a value cannot be passed.
    [[nodiscard]] bool ToApi(const CKivPermissionList& permissions);
    // The form that ToApi built, valid until the next ToApi, FreeApiList or change of the
    // items; empty before.
    KivReferenceList* GetApiList() { return &m_api; }
    void FreeApiList();
    const CKivInternalIdList& GetDefaultGroupIds() const { return m_defaultGroupIds; }

private:
    void AddCopies(const CKivReferenceList& other);

    KivReferenceList m_api;
    std::vector<KivReferenceStruct> m_apiEntries;
    std::vector<std::string> m_apiTexts; // labels and descriptions that the form points at
    CKivInternalIdList m_defaultGroupIds;
};
