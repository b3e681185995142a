#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/kivapi/kivrec_core.h"
#include "platform/kivapi/kivrec_field.h"
#include "platform/kivapi/kivrec_limit.h"
#include "platform/kivapi/server/kivembeddedvalue.h"
#include "platform/ncmn/gnmessages.h"

// What an embedded server keeps of its forms: the views and the label of the default view
// that the view calls need, the fields and entries of the entry calls, and what a read of the
// whole form answers (type and join members, result-list columns, timestamp, help text and
// object properties). The form calls refuse every other part they are asked for.

struct CKivEmbeddedView
{
    uint32_t id = 0;
    std::string name;
    std::string locale;
    uint32_t type = 1;
    int32_t timestamp = 0;
    std::vector<CKivEmbeddedProp> props{};
};

// An operand of a kept qualifier: a field id (tags 1, 50, 51, 99), a value (2), a status
// history (4: the enumeration value and the index) or a number (52).
struct CKivEmbeddedOperand
{
    uint32_t tag = 0;
    uint32_t word = 0;
    uint32_t word2 = 0;
    CKivEmbeddedValue value{};
};

// A qualifier that the server keeps (in a table field's limit): AND and OR with two operands,
// NOT with one, a relation between two operands, or a field's own qualifier.
struct CKivEmbeddedQualifier
{
    uint32_t operation = 0;
    uint32_t fieldId = 0;
    uint32_t relation = 0;
    CKivEmbeddedOperand left{};
    CKivEmbeddedOperand right{};
    std::vector<CKivEmbeddedQualifier> operands{};
};

// A field's limit: the numbers of its record (every pointer of `fixed` is null) and what the
// record points to.
struct CKivEmbeddedLimit
{
    KivFieldLimitStruct fixed{};
    std::string low{};     // character: the pattern; decimal and currency: the range
    std::string high{};
    std::vector<KivEnumItemStruct> items{};
    std::vector<KivCurrencyDetailStruct> functional{};
    std::vector<KivCurrencyDetailStruct> allowable{};
    CKivEmbeddedQualifier qualifier{};
};

struct CKivEmbeddedDisplay
{
    std::vector<CKivEmbeddedProp> common{};
    std::vector<std::pair<uint32_t, std::vector<CKivEmbeddedProp>>> instances{}; // by view id
};

// A field of a form: its definition, and the limits that the entry calls check.
struct CKivEmbeddedField
{
    uint32_t id = 0;
    std::string name{};
    uint32_t dataType = 0;
    uint32_t maxLength = 0; // character kinds, in bytes; 0: no limit
    bool hasRange = false;  // integer and real kinds
    double rangeLow = 0;
    double rangeHigh = 0;

    KivFieldMappingStruct mapping{KIV_FIELD_MAPPING_REGULAR, 0, 0};
    uint32_t option = 2;     // 1 required, 2 optional, 3 system, 4 display only
    uint32_t createMode = 1; // 1 open, 2 protected
    uint32_t fieldOption = 0;
    CKivEmbeddedValue defaultValue{};
    std::vector<KivPermissionStruct> permissions{};
    CKivEmbeddedLimit limit{};
    CKivEmbeddedDisplay display{};
    std::string helpText{};
    std::string owner{};
    std::string lastChangedBy{};
    std::string changeDiary{};
    int32_t timestamp = 0;
};

// An entry: its id and the values of the fields that hold one (by field id; the property's
// id is the field id).
struct CKivEmbeddedEntry
{
    std::string id;
    std::map<uint32_t, CKivEmbeddedProp> values;
};

// The members of a join form and its criterion: a field of the first member equals a field of
// the second. A read of the form answers each member as a part (KivSchemaPart) with its
// selector word here.
struct CKivEmbeddedJoin
{
    std::string memberA;
    std::string memberB;
    uint32_t fieldA = 0;
    uint32_t fieldB = 0;
    uint32_t option = 0;
    uint32_t selectorA = 1; // KIV_SCHEMA_PART_FORM
    uint32_t selectorB = 1;
};

// A column of a form's result list.
struct CKivEmbeddedListField
{
    uint32_t fieldId = 0;
    uint32_t width = 0;
    std::string separator;
};

// The positions of a form's entries by the text a field holds, per field, built when a query
// first asks for the field, and by their ids, built when a read first asks for one. A copy starts empty; the form's holder clears it when the entries
// may change (CKivEmbeddedForms::Find for changing, and the calls that add, change or remove
// entries). It is also dropped when the number of entries or their storage has moved.
class CKivEmbeddedEntryIndex
{
public:
    CKivEmbeddedEntryIndex() = default;
    CKivEmbeddedEntryIndex(const CKivEmbeddedEntryIndex& /*other*/) {}
    CKivEmbeddedEntryIndex& operator=(const CKivEmbeddedEntryIndex& /*other*/)
    {
        Clear();
        return *this;
    }

    void Clear()
    {
        if (!m_byField.empty()) {
            m_byField.clear();
        }
        if (!m_byId.empty()) {
            m_byId.clear();
        }
    }

    // The positions, ascending, of the entries whose value of the field is a text equal to
    // the given one.
    const std::vector<std::size_t>& Find(const std::vector<CKivEmbeddedEntry>& entries, uint32_t fieldId,
        const std::string& text);
    // The entry of the id, the first one if more than one has it; null when none.
    const CKivEmbeddedEntry* FindId(const std::vector<CKivEmbeddedEntry>& entries, const std::string& id);

private:
    // Drops what was built when the entries have moved or their number has changed.
    void Check(const std::vector<CKivEmbeddedEntry>& entries);

    using Positions = std::unordered_map<std::string, std::vector<std::size_t>>;
    std::unordered_map<uint32_t, Positions> m_byField;
    std::unordered_map<std::string, std::size_t> m_byId;
    std::size_t m_count = 0;
    const void* m_storage = nullptr;
};

struct CKivEmbeddedForm
{
    std::string name;
    uint32_t type = 1;                       // the form-type code of the form list
    bool hidden = false;
    uint32_t changeTime = 0;                 // seconds since 1970
    std::vector<CKivEmbeddedField> fields{}; // in the order they were defined
    std::string defaultViewLabel{};
    std::vector<CKivEmbeddedView> views{};   // in the order they were made
    std::vector<CKivEmbeddedEntry> entries{}; // in the order they were made
    uint32_t lastEntryNumber = 0;            // entry ids are this number, counted up
    std::vector<uint32_t> groups{};          // groups whose users may read it; empty: every user
    std::vector<CKivEmbeddedProp> properties{}; // object properties, which the form list filters by

    // What a read of the whole form answers besides the views and the properties.
    CKivEmbeddedJoin join{};                          // the members of a join (type 2)
    std::vector<CKivEmbeddedListField> listFields{};  // the columns of its result list
    std::string helpText{};
    std::vector<std::string> usersWithoutSubPerm{};   // users answered warning 53

    // Answers equality on a text field without a scan; the queries keep it.
    mutable CKivEmbeddedEntryIndex entryIndex{};
};

// The forms of one server, in the order they were first made. Part of the server's model,
// used under its lock.
class CKivEmbeddedForms
{
public:
    // Makes an empty form in place of any of the same name.
    void AddForm(const std::string& name);
    // Puts a copy of the form in place of any of the same name.
    void Put(const CKivEmbeddedForm& form);
    // Copies of the forms.
    std::vector<CKivEmbeddedForm> List() const;
    // The forms themselves, in order; valid as Find's answer is.
    const std::deque<CKivEmbeddedForm>& All() const { return m_forms; }
    bool HasForm(const std::string& name) const;
    std::string GetDefaultViewLabel(const std::string& form) const;
    std::vector<CKivEmbeddedView> GetViews(const std::string& form) const;
    // The number of entries of the form, 0 when there is no such form.
    std::size_t CountEntries(const std::string& form) const;

    // The form, null when none. The form stays where it is while forms are added; its name
    // changes only by putting a form in its place. The changing Find drops the form's entry
    // index, since the caller may change its entries.
    CKivEmbeddedForm* Find(const std::string& name);
    const CKivEmbeddedForm* Find(const std::string& name) const;

private:
    std::deque<CKivEmbeddedForm> m_forms;
    std::unordered_map<std::string, std::size_t> m_byName; // positions
};
