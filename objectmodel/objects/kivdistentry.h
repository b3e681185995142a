#pragma once

#include <cstdint>
#include <vector>

#include "objectmodel/core/kvfobject.h"
#include "platform/kivapi/kivrec_core.h"
#include "platform/kivapi/kivrec_entry.h"
#include "platform/kivapi/kivrec_values.h"

class CKivServer;

// The steps that distributed mappings and pools share: each is kept as an entry of a server
// form, found by its name in field 8, read as a whole and written back as a changed or a new
// entry. Every call passes the caller's client API status list, which is freed first and
// holds the messages of a failed call afterwards; the messages of a search that found the
// entry, and of a read that succeeded, are freed.

// An entry id of one part: at most 15 characters; empty when there is no entry yet.
using KivDistEntryId = char[KIV_ENTRY_ID_PART_SIZE];

// The values of an entry as they are sent: the record and the blocks of its texts.
class CKivDistValues
{
public:
    CKivDistValues() = default;
    ~CKivDistValues();
    CKivDistValues(const CKivDistValues&) = delete;
    CKivDistValues& operator=(const CKivDistValues&) = delete;

    // Builds the value of the field from the text as the value's data type says
    // (KivDistSetValueFromText).
    void Add(uint32_t fieldId, uint32_t dataType, const char* text);
    // An enumeration or integer of the number, formatted with "%d".
    void AddNumber(uint32_t fieldId, uint32_t dataType, int32_t number);
    void AddNull(uint32_t fieldId);
    // Fields 2 (creation only), 4, 180 (only when the diary is not empty), 181 and 8: what
    // every object of these forms sends first.
    void AddObjectInfo(CKivServer& server, const CKivCoreObject& object, const char* name, bool forCreation);

    // Hands the values over to out, whose earlier contents are freed; false when memory ran
    // out on the way (out is then empty).
    [[nodiscard]] bool MoveTo(KivFieldValueList& out);

private:
    std::vector<KivFieldValueStruct> m_items;
    bool m_failed = false;
};

// Fills a value record whose data type is set: 2 atol, 4 a copy of the text, 5 a copy,
// 6 strtoul base 10, 11 an attachment record naming a copy of the text; a null text gives
// 0 for the numbers and a null pointer for the texts. Other types are left unchanged. False
// when memory ran out (the value then owns nothing).
bool KivDistSetValueFromText(KivValueStruct& value, const char* text);

// The form that holds the server's distributed pools; "Distributed Pool" without a server.
const char* KivDistPoolFormName(CKivServer* server);

// The number that an integer, enumeration, time or unsigned value holds; fallback for a
// null value or another type.
uint32_t KivDistNumber(const KivValueStruct& value, uint32_t fallback);
// The text of a character or diary value; null for a null value or another type.
const char* KivDistText(const KivValueStruct& value);

// The base of distributed mappings and pools: the form that holds them, the connection and
// the id of the object's entry, with the load and save steps that both share.
class CKivDistObject : public CKivNamedObject
{
public:
    ~CKivDistObject() override;

    // Without a server, false. An unnamed object takes the defaults of a new one; a named
    // object is loaded again.
    bool Reset() override;

    // Reads the first entry whose field 8 equals the name. False when the search or the read
    // fails (the messages stay in status), when nothing matches or when the entry's id is not
    // one part of at most 15 characters; the object is then left as it was.
    [[nodiscard]] bool LoadFromServer(const char* name, KivStatusList* status);
    // Takes an entry of the object's form that a list of entries with their values answered,
    // as LoadFromServer takes the entry it reads under the name: false when the id is not one
    // part of at most 15 characters (the object is then left as it was) or when a text cannot
    // be kept.
    [[nodiscard]] bool LoadFromEntryValues(const char* name, const KivEntryIdStruct& id, const KivFieldValueList& values);
    // Changes the object's entry (under the new name, when one is given), or makes its entry
    // when it has none, which needs a new name. A failed save leaves the object as it was.
    [[nodiscard]] bool SaveToServer(KivStatusList* status, const char* newName);
    // Makes a new entry under the new name and takes its id; without a new name as
    // SaveToServer.
    [[nodiscard]] bool SaveCopyToServer(KivStatusList* status, const char* newName);
    // The values that a save sends, in out (its earlier contents freed); false without a
    // server or when memory runs out.
    [[nodiscard]] bool BuildFieldValueList(KivFieldValueList& out, bool forCreation);
    static void SetValueFromText(KivValueStruct& value, const char* text) { KivDistSetValueFromText(value, text); }

    const char* GetFormName() const { return m_formName.GetName(); }
    // The id of the object's entry; empty when it has none yet.
    const char* GetEntryId() const { return m_entryId; }

protected:
    CKivDistObject(CKivServer* server, const char* formName);
    CKivDistObject(const CKivDistObject& other);
    CKivDistObject& operator=(const CKivDistObject& other);

    // The defaults of a new object, name excluded.
    virtual void SetDefaults() = 0;
    // Takes the values of the object's own fields (a field without a value gives its
    // default); the name and the information part are taken already.
    virtual void ApplyValues(const KivFieldValueList& values) = 0;
    // Adds the object's own fields after the information part and the name.
    virtual void AddValues(CKivDistValues& values) = 0;
    // The major version of the connection's server; 0 without a server.
    uint32_t GetServerMajorVersion() const;

    CKivServer* m_server;

private:
    [[nodiscard]] bool Build(KivFieldValueList& out, bool forCreation, const char* name);
    [[nodiscard]] bool Save(KivStatusList* status, const char* name, bool asNew);

    CKivNameType m_formName;
    KivDistEntryId m_entryId = {};
    uint32_t m_word = 0;
};
