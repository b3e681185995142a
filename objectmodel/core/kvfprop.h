#pragma once

#include <cstdint>
#include <memory>

#include "objectmodel/core/kvfclist.h"
#include "platform/kivapi/kivrec_core.h"
#include "platform/ncmn/gnstring.h"

class CKivByteList;
class CKivCoordList;
class CKivTextCursor;

// Results of typed property access.
constexpr int KIV_PROP_READ = 0;     // read from the property
constexpr int KIV_PROP_DEFAULT = 1;  // the id's default was used
constexpr int KIV_PROP_CUT = 2;      // the text was cut to the buffer
constexpr int KIV_PROP_STORED = 3;   // stored in an existing property
constexpr int KIV_PROP_ADDED = 4;    // a new property was added
constexpr int KIV_PROP_FAILED = -1;

// The data type that every use of a property id must have; 0 for an unknown id.
uint32_t KivGetPropDataType(uint32_t propId);
// The data types of the ids below KIV_DIRECT_PROP_IDS, one byte each, for a reader of many
// properties that looks the table up once: KivDirectPropTypes()[id] == KivGetPropDataType(id).
constexpr uint32_t KIV_DIRECT_PROP_IDS = 6144;
const uint8_t* KivDirectPropTypes();

// One object property: an id and a typed value. Texts (4, 5, 10) and attachment records
// (11) live on the C heap; byte lists (9) and coordinate lists (41) are held as member
// lists that the value points at. Typed access checks the id's data type.
class CKivPropStruct : public CKivListItemStruct
{
public:
    CKivPropStruct();
    CKivPropStruct(const CKivPropStruct& other);
    // KIV_PROPERTY_MASK given as an enumeration is held as a bitmask.
    explicit CKivPropStruct(const KivPropStruct& entry);
    ~CKivPropStruct() override;

    CKivPropStruct& operator=(const CKivPropStruct& other);

    CKivListItemStruct* Clone(const CKivListItemStruct* source) const override;
    // Shallow: texts and lists stay the wrapper's. Fails for data types it cannot pass.
    bool CopyTo(void* target) const override;
    // The target gets its own C-heap copies, to be freed with ClientApiFreePropList. On
    // failure the target is left zeroed.
    bool CopyDeep(KivPropStruct* target) const;

    bool SetFromApi(const KivPropStruct* entry);
    bool SetFrom(const CKivPropStruct& other);

    uint32_t GetId() const { return m_prop.prop; }
    uint32_t GetDataType() const { return m_prop.value.dataType; }
    const KivPropStruct& GetApiProp() const { return m_prop; }

    // Typed setters: KIV_PROP_STORED, or KIV_PROP_FAILED when the id's data type does not
    // fit (nothing changes).
    int SetText(uint32_t id, const char* text);
    int SetLong(uint32_t id, int32_t value);
    int SetULong(uint32_t id, uint32_t value);
    int SetTime(uint32_t id, int32_t value);
    int SetReal(uint32_t id, double value);
    int SetCoords(uint32_t id, const KivCoordList* coords);
    int SetBytes(uint32_t id, const KivByteList* bytes);
    int SetNull(uint32_t id);

    // Typed getters: KIV_PROP_READ, KIV_PROP_CUT for a cut text, or KIV_PROP_FAILED when the
    // held data type is not the id's.
    int GetText(uint32_t id, char* buffer, int size) const;
    using CKivListItemStruct::GetText;
    // A new C-heap copy (null for an absent text) that the caller frees.
    int GetTextCopy(uint32_t id, char** out) const;
    int GetLong(uint32_t id, int32_t& out) const;
    int GetULong(uint32_t id, uint32_t& out) const;
    int GetTime(uint32_t id, int32_t& out) const;
    int GetReal(uint32_t id, double& out) const;
    int GetCoords(uint32_t id, CKivCoordList& out) const;
    int GetBytes(uint32_t id, CKivByteList& out) const;

    // Stores the id's default: KIV_PROP_STORED, or KIV_PROP_FAILED when it has none.
    int SetDefault(uint32_t id);
    static int GetDefaultText(uint32_t id, char* buffer, int size);
    static int GetDefaultTextCopy(uint32_t id, char** out);
    static int GetDefaultLong(uint32_t id, int32_t& out);
    static int GetDefaultULong(uint32_t id, uint32_t& out);
    static int GetDefaultTime(uint32_t id, int32_t& out);
    static int GetDefaultReal(uint32_t id, double& out);
    static int GetDefaultCoords(uint32_t id, CKivCoordList& out);
    static int GetDefaultBytes(uint32_t id, CKivByteList& out);

    // The property in definition text: "id\type\" and the value's fields.
    const char* GetEncodedText();
    // Reads one property and moves the cursor past it; false for a malformed text.
    bool ReadEncodedText(char** cursor);
    bool ReadEncodedText(CKivTextCursor& cursor);

protected:
    // Same id, data type and value (operator== of the base). Null values and data types a
    // property cannot hold are reported and compare unequal.
    bool IsEqualContent(const CKivListItemStruct& other) const override;

private:
    void ReleaseValue();
    bool CheckSet(uint32_t id, uint32_t typeA, uint32_t typeB = 0, uint32_t typeC = 0,
                  uint32_t typeD = 0) const;
    bool CheckGet(uint32_t id) const;
    void Store(uint32_t id);
    bool ReadCountedText(CKivTextCursor& cursor, char*& text) const;

    KivPropStruct m_prop;
    std::unique_ptr<CKivCoordList> m_coords;
    std::unique_ptr<CKivByteList> m_bytes;
    std::unique_ptr<CGNString> m_text;
};

// The object properties of a form, view, field, container or display instance. Missing
// properties read as the id's default.
class CKivPropList : public CKivCoreList
{
public:
    CKivPropList();
    // Properties without an id are dropped.
    CKivPropList(const CKivPropList& other);
    explicit CKivPropList(const KivPropList& list);
    ~CKivPropList() override;

    CKivPropList* operator=(const CKivPropList& other);

    CKivPropStruct* GetAt(int index) { return static_cast<CKivPropStruct*>(CKivCoreList::GetAt(index)); }

    // Replaces the properties by those of the API list (entries without an id are skipped).
    // Null when one cannot be added.
    CKivPropList* SetFromApi(const KivPropList& list);

    // The first property with the id (its index through index), null when none. The
    // cursor does not move.
    CKivPropStruct* FindProp(uint32_t id, int* index = nullptr) const;
    bool HasProperty(uint32_t id) const { return FindProp(id) != nullptr; }

    // Assigns to the property of the same id (KIV_PROP_STORED) or adds a copy
    // (KIV_PROP_ADDED); KIV_PROP_FAILED when the add fails.
    int SetProp(const CKivPropStruct& prop);
    int SetPropText(uint32_t id, const char* text);
    int SetPropLong(uint32_t id, int32_t value);
    int SetPropULong(uint32_t id, uint32_t value);
    int SetPropTime(uint32_t id, int32_t value);
    int SetPropReal(uint32_t id, double value);
    int SetPropCoords(uint32_t id, const KivCoordList* coords);
    int SetPropBytes(uint32_t id, const KivByteList* bytes);
    int SetPropDefault(uint32_t id);

    // KIV_PROP_READ from the list, KIV_PROP_DEFAULT from the id's default, KIV_PROP_CUT for a
    // cut text, KIV_PROP_FAILED when neither works.
    int GetPropText(uint32_t id, char* buffer, int size) const;
    int GetPropTextCopy(uint32_t id, char** out) const;
    int GetPropLong(uint32_t id, int32_t& out) const;
    int GetPropULong(uint32_t id, uint32_t& out) const;
    int GetPropTime(uint32_t id, int32_t& out) const;
    int GetPropReal(uint32_t id, double& out) const;
    int GetPropCoords(uint32_t id, CKivCoordList& out) const;
    int GetPropBytes(uint32_t id, CKivByteList& out) const;

    // 0 when deleted, 1 when absent, -1 when the delete failed.
    int RemoveProp(uint32_t id);

    // Count and the list's own array; texts and lists point into the properties.
    bool ToApi(KivPropList* list) { return GetApiList(list); }
    // A deep copy that the caller frees with ClientApiFreePropList.
    bool ToApiCopy(KivPropList* list) const;

    // The list in definition text: "count\" and each property's encoded text.
    const char* GetDefinitionText();
    // Appends the properties of a list text and moves the cursor past it; false for a
    // malformed text (the properties read before the fault stay).
    bool ReadDefinition(char** cursor);
    bool ReadDefinition(CKivTextCursor& cursor);

    // The same properties, in any order.
    bool operator==(const CKivPropList& other) const;

private:
    template <class Setter>
    int SetPropWith(uint32_t id, Setter setter);
    void DeleteIdlessItems();

    CGNString m_text;
};
