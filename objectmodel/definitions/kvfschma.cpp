// A form: its copy, its accessors and its "begin schema" block of definition text.

#include "objectmodel/definitions/kvfschma.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "objectmodel/core/kvfcursor.h"
#include "objectmodel/core/kvfmemory.h"
#include "objectmodel/definitions/kvfdeftext.h"
#include "objectmodel/definitions/kvffield.h"
#include "objectmodel/definitions/kvffieldlist.h"
#include "objectmodel/definitions/kvffieldtext.h"
#include "objectmodel/definitions/kvfpropstore.h"
#include "objectmodel/values/kvfqual.h"
#include "platform/ncmn/gnnumber.h"

namespace {

const char kBlockStart[] = "begin schema";
const char kNameKey[] = "   name           : ";
const char kTimestampKey[] = "   timestamp      : ";
const char kTypeKey[] = "   schema-type    : ";
const char kAdminSubPermKey[] = "   admin-sub-perm : ";
const char kListFieldsKey[] = "   get-list-flds  : ";
const char kObjPropsKey[] = "   obj-props      : ";
const char kDefaultVuiKey[] = "   default-vui    : ";
const char kViewStart[] = "vui  {";
const char kFieldStart[] = "field {";

bool IsKey(const CKivTextCursor& cursor, const char* key)
{
    return cursor.StartsWith(std::string_view(key, kDefKeyWidth));
}

// The value of the line at the cursor, and the cursor on the next line.
std::string_view TakeLineValue(CKivTextCursor& cursor)
{
    const std::string_view line = cursor.ReadLine();
    return line.substr(std::min<size_t>(line.size(), kDefKeyWidth));
}

// The value read as atol reads it.
int32_t TakeLineInt(CKivTextCursor& cursor)
{
    const std::string_view value = TakeLineValue(cursor);
    return OSStrToInt32N(value.data(), value.size());
}

// The value read as strtoul reads it, for what is written unsigned.
uint32_t TakeLineUInt(CKivTextCursor& cursor)
{
    const std::string_view value = TakeLineValue(cursor);
    return OSStrToUInt32N(value.data(), value.size());
}

// A set of field ids. While they come in ascending order, as a form's fields mostly do, they are
// kept in that order in a row, which is only appended to and asks no look-up for a larger id;
// the first id out of order moves them to an open-addressed table, where a look-up or an
// insertion touches a slot or a few neighbours. Table slot value 0 marks an empty slot, so id 0
// is kept apart there. Insert may throw std::bad_alloc when the row or the table grows.
class CFieldIdSet
{
public:
    bool contains(uint32_t id) const
    {
        if (m_ascending) {
            return !m_row.empty() && id <= m_row.back() && std::binary_search(m_row.begin(), m_row.end(), id);
        }
        if (id == 0) {
            return m_zero;
        }
        if (m_slots.empty()) {
            return false;
        }
        for (std::size_t slot = SlotOf(id);; slot = (slot + 1) & (m_slots.size() - 1)) {
            if (m_slots[slot] == id) {
                return true;
            }
            if (m_slots[slot] == 0) {
                return false;
            }
        }
    }

    // True when the id was not in the set before.
    bool insert(uint32_t id)
    {
        if (m_ascending) {
            if (m_row.empty() || id > m_row.back()) {
                m_row.push_back(id);
                return true;
            }
            // The row stands until every id is in the table, which a failed growth leaves unused.
            for (const uint32_t held : m_row) {
                InsertInTable(held);
            }
            m_ascending = false;
            std::vector<uint32_t>().swap(m_row);
        }
        return InsertInTable(id);
    }

private:
    bool InsertInTable(uint32_t id)
    {
        if (id == 0) {
            const bool added = !m_zero;
            m_zero = true;
            return added;
        }
        if (2 * (m_count + 1) > m_slots.size()) {
            Grow();
        }
        std::size_t slot = SlotOf(id);
        for (; m_slots[slot] != 0; slot = (slot + 1) & (m_slots.size() - 1)) {
            if (m_slots[slot] == id) {
                return false;
            }
        }
        m_slots[slot] = id;
        ++m_count;
        return true;
    }

    std::size_t SlotOf(uint32_t id) const
    {
        // Fibonacci hashing: the ids of a form mostly follow each other, and the product spreads
        // them over the table.
        return static_cast<std::size_t>((uint64_t{id} * 0x9E3779B97F4A7C15u) >> m_shift);
    }

    void Grow()
    {
        const std::size_t size = m_slots.empty() ? 64 : 2 * m_slots.size();
        std::vector<uint32_t> held(size, 0);
        held.swap(m_slots);
        m_shift = 64;
        for (std::size_t s = size; s > 1; s /= 2) {
            --m_shift;
        }
        for (const uint32_t id : held) {
            if (id != 0) {
                std::size_t slot = SlotOf(id);
                while (m_slots[slot] != 0) {
                    slot = (slot + 1) & (m_slots.size() - 1);
                }
                m_slots[slot] = id;
            }
        }
    }

    bool m_ascending = true;
    std::vector<uint32_t> m_row;
    std::vector<uint32_t> m_slots;
    std::size_t m_count = 0;
    int m_shift = 64;
    bool m_zero = false;
};

}  // namespace

// The list that a form's fields are read into, and the ids of its fields so far (those it held
// before and those read), so that a second field of an id is found in one look-up.
struct CKivSchema::CFieldRead
{
    CKivBaseFieldList& fields;
    CKivServer* server;
    CFieldIdSet ids;
};

CKivSchema::CKivSchema()
    : m_helpTextRead(false)
    , m_compound{}
    , m_adminSubPerm(false)
    , m_timestamp(0)
    , m_hostFlag(false)
    , m_displayMode(KIV_DISPLAY_IN_FIELDS)
    , m_propStore(std::make_unique<CKivPropStore>())
    , m_pendingType(0)
    , m_pendingTypeSet(false)
    , m_adminSubPermSet(false)
{
}

CKivSchema::CKivSchema(const CKivSchema& other)
    : CKivSchema()
{
    CopyFrom(other);
}

CKivSchema& CKivSchema::operator=(const CKivSchema& other)
{
    if (this != &other) {
        CopyFrom(other);
    }
    return *this;
}

CKivSchema::~CKivSchema()
{
    ClientApiFreeCompoundSchema(&m_compound, false);
}

void CKivSchema::CopyFrom(const CKivSchema& other)
{
    m_name = other.m_name;
    m_helpText = other.m_helpText;
    m_helpTextRead = other.m_helpTextRead;
    m_vuiList = other.m_vuiList;
    m_listFields = other.m_listFields;
    m_objProps = other.m_objProps;
    ClientApiFreeCompoundSchema(&m_compound, false);
    // An assignment cannot report a failure: the join is then left empty.
    static_cast<void>(KivCopyCompoundSchema(&m_compound, &other.m_compound));
    m_adminSubPerm = other.m_adminSubPerm;
    m_vuiText = other.m_vuiText;
    m_timestamp = other.m_timestamp;
    m_objectText = other.m_objectText;
    m_hostFlag = other.m_hostFlag;
    m_displayMode = other.m_displayMode;
    *m_propStore = *other.m_propStore;
    m_pendingType = other.m_pendingType;
    m_pendingTypeSet = other.m_pendingTypeSet;
    m_adminSubPermSet = other.m_adminSubPermSet;
}

uint32_t CKivSchema::GetSchemaType() const
{
    return m_pendingTypeSet ? m_pendingType : m_compound.schemaType;
}

bool CKivSchema::IsJoin() const
{
    return GetSchemaType() == KIV_SCHEMA_JOIN;
}

bool CKivSchema::GetJoinMemberNames(CKivNameType& first, CKivNameType& second) const
{
    first.SetName("");
    second.SetName("");
    if (!IsJoin()) {
        return false;
    }
    // The names are read from the record only when the record itself is a join's.
    if (m_compound.schemaType == KIV_SCHEMA_JOIN) {
        first.SetName(std::string(m_compound.u.join.memberA, strnlen(m_compound.u.join.memberA, KIV_NAME_SIZE)).c_str());
        second.SetName(std::string(m_compound.u.join.memberB, strnlen(m_compound.u.join.memberB, KIV_NAME_SIZE)).c_str());
    }
    return true;
}

int32_t CKivSchema::GetViewId(const CGNString& label)
{
    int32_t id = m_vuiList.GetCurrentViewId();
    if (!label.IsEmpty()) {
        if (const int32_t found = m_vuiList.FindViewIdByLabel(label); found > 0) {
            id = found;
        }
    }
    return id;
}

const CGNString& CKivSchema::RefreshVuiText()
{
    m_vuiText = m_vuiList.GetDefinitionText();
    return m_vuiText;
}

// ---- definition text ----

bool CKivSchema::ReadProperties(CKivTextCursor& cursor)
{
    // The value is read from its own joined text, so the reader cannot run on past its lines.
    const CGNString value = ReadJoinedValue(cursor, kObjPropsKey);
    CKivTextCursor props(value.CStr(), static_cast<size_t>(value.GetLength()));
    return m_objProps.ReadDefinition(props);
}

bool CKivSchema::ReadDefinition(char** cursor)
{
    return KivReadAt<KivCursorEnd::kWhereStoppedIfMovedNullAtEnd>(
        cursor, [&](CKivTextCursor& text) { return ReadDefinition(text); });
}

bool CKivSchema::ReadDefinition(CKivTextCursor& cursor)
{
    CKivStatusList status;
    return ReadBlock(cursor, nullptr, status);
}

bool CKivSchema::ReadDefinition(char** cursor, CKivBaseFieldList& fields, CKivServer* server, CKivStatusList& status)
{
    return KivReadAt<KivCursorEnd::kWhereStoppedIfMovedNullAtEnd>(
        cursor, [&](CKivTextCursor& text) { return ReadDefinition(text, fields, server, status); });
}

bool CKivSchema::ReadDefinition(CKivTextCursor& cursor, CKivBaseFieldList& fields, CKivServer* server,
                                CKivStatusList& status)
{
    if (m_displayMode == KIV_DISPLAY_IN_STORE) {
        m_propStore->Clear();
    }
    const int first = fields.GetCount();
    CFieldRead read{fields, server, {}};
    const bool indexed = KivOnOutOfMemory(false, [&] {
        for (int i = 0; i < first; ++i) {
            read.ids.insert(fields.GetAt(i)->GetFieldId());
        }
        return true;
    });
    if (!indexed) {
        status.AddStatus(KIV_MSG_NO_MEMORY, CKivStatusStruct::kError);
        return cursor.Fail();
    }
    const bool done = ReadBlock(cursor, &read, status);
    if (m_displayMode == KIV_DISPLAY_IN_STORE) {
        m_propStore->Sort();
    }
    // Each field read has its form already (ReadField): only the links are left to make.
    return fields.LinkAll(nullptr) && done;
}

bool CKivSchema::ReadField(CKivTextCursor& cursor, CFieldRead& read, CKivStatusList& status)
{
    const int32_t kind = FieldKindFromDefinition(cursor);
    if (kind == 0) {
        // A block of a kind this library does not know is passed over.
        status.AddStatus(KIV_DEF_UNKNOWN_FIELD_TAG, CKivStatusStruct::kError);
        SkipPastDefBlockEnd(cursor);
        return true;
    }
    CKivTextCursor block = cursor;
    std::size_t displayStart = 0;
    // In store mode the block's display lines go to the store as the block is read.
    CKivPropStore* store = m_displayMode == KIV_DISPLAY_IN_STORE ? m_propStore.get() : nullptr;
    const CKivPropStore::CMark mark = store != nullptr ? store->GetMark() : CKivPropStore::CMark{};
    bool displayRead = false;
    std::unique_ptr<CKivBaseField> field(
        ReadFieldDefinitionOfKind(cursor, kind, read.server, 0, &status, displayStart, store, displayRead));
    if (field == nullptr) {
        return false;
    }
    // A field id names one field of a form; a second field of that id would share the first's
    // display lines and not read back the same.
    const uint32_t id = field->GetFieldId();
    if (read.ids.contains(id)) {
        if (displayRead) {
            store->Rollback(mark);
        }
        status.AddStatus(KIV_DEF_MALFORMED_VALUE, CKivStatusStruct::kError);
        return cursor.Fail();
    }
    // A field whose display lines went to the store has its own list as it was made: empty,
    // as the second pass would leave it.
    field->SetSchema(this);
    if (!displayRead && !field->ReadDisplayDefinition(block, status, false, displayStart)) {
        // The display lines not read with the block are read in a second pass over it, into
        // this form's store or the field's own list, from the first of them on.
        return cursor.Fail(block.GetError());
    }
    SkipPastDefBlockEnd(cursor);
    if (!read.fields.Adopt(field.release())) {
        return false;
    }
    if (!KivOnOutOfMemory(false, [&] { return read.ids.insert(id); })) {
        status.AddStatus(KIV_MSG_NO_MEMORY, CKivStatusStruct::kError);
        return cursor.Fail();
    }
    return true;
}

bool CKivSchema::ReadBlock(CKivTextCursor& cursor, CFieldRead* fields, CKivStatusList& status)
{
    if (!cursor.StartsWith(kBlockStart)) {
        return cursor.Fail();
    }
    cursor.ReadLine();
    CGNString defaultVui;
    while (!cursor.AtEnd()) {
        if (IsKey(cursor, kObjPropsKey)) {
            if (!ReadProperties(cursor)) {
                status.AddStatus(KIV_DEF_MALFORMED_VALUE, CKivStatusStruct::kError);
                return cursor.Fail();
            }
            continue;
        }
        if (cursor.StartsWith(kFieldStart)) {
            if (fields == nullptr) {
                // The form's own keys never come from its fields' blocks.
                SkipPastDefBlockEnd(cursor);
            } else if (!ReadField(cursor, *fields, status)) {
                return cursor.Fail();
            }
            continue;
        }
        if (cursor.StartsWith(kViewStart)) {
            const bool read = m_vuiList.ReadDefinition(cursor, &status);
            if (read) {
                // A default view that is not among them leaves the first view current.
                static_cast<void>(
                    m_vuiList.SetCurrentView(static_cast<uint32_t>(m_vuiList.FindViewIdByLabel(defaultVui)), false));
            }
            if (cursor.StartsWith("end")) {
                cursor.ReadLine();
            }
            return read;
        }
        if (cursor.StartsWith("end")) {
            cursor.ReadLine();
            return true;
        }
        if (IsKey(cursor, kNameKey)) {
            CGNString text;
            GetDefLineValue(cursor.ReadLine(), text);
            m_name.SetName(text);
        } else if (IsKey(cursor, kTimestampKey)) {
            m_timestamp = TakeLineInt(cursor);
        } else if (IsKey(cursor, kTypeKey)) {
            m_pendingType = TakeLineUInt(cursor);
            m_pendingTypeSet = true;
        } else if (IsKey(cursor, kAdminSubPermKey)) {
            m_adminSubPerm = TakeLineInt(cursor) == 1;
            m_adminSubPermSet = true;
        } else if (IsKey(cursor, kListFieldsKey)) {
            CKivTextCursor lines = cursor;
            const std::string_view line = lines.ReadLine();
            CKivTextCursor list(line.data(), line.size());
            if (!m_listFields.Parse(list)) {
                status.AddStatus(KIV_DEF_MALFORMED_VALUE, CKivStatusStruct::kError);
                return cursor.Fail();
            }
            cursor = lines;
        } else if (IsKey(cursor, kDefaultVuiKey)) {
            GetDefLineValue(cursor.ReadLine(), defaultVui);
        } else {
            cursor.ReadLine();
        }
    }
    return true;
}

void CKivSchema::WriteDefinition(CKivBaseFieldList& fields, CGNString& out)
{
    out += kBlockStart;
    out += "\n";
    out.AppendFormat("%s%s\n%s%d\n", kNameKey, m_name.GetName(), kTimestampKey, m_timestamp);
    if (m_pendingTypeSet || m_compound.schemaType != KIV_SCHEMA_NONE) {
        out.AppendFormat("%s%u\n", kTypeKey, GetSchemaType());
    }
    if (m_adminSubPermSet) {
        out.AppendFormat("%s%d\n", kAdminSubPermKey, m_adminSubPerm ? 1 : 0);
    }
    if (m_listFields.GetCount() > 0) {
        out += m_listFields.GetText();
        out += "\n";
    }
    if (m_objProps.GetCount() > 0) {
        out.AppendFormat("%s%s\n", kObjPropsKey, m_objProps.GetDefinitionText());
    }
    // The current view is named when it is not the first (which a reader makes current) and its
    // label finds it again.
    const int32_t current = m_vuiList.GetCurrentViewId();
    CGNString label;
    if (current > 0 && m_vuiList.GetViewCount() > 0 && m_vuiList.GetViewIdAt(0) != static_cast<uint32_t>(current) &&
        m_vuiList.GetLabel(static_cast<uint32_t>(current), label) && !label.IsEmpty() &&
        m_vuiList.FindViewIdByLabel(label) == current) {
        out.AppendFormat("%s%s\n", kDefaultVuiKey, label.CStr());
    }
    for (int i = 0; i < fields.GetCount(); ++i) {
        fields.GetAt(i)->WriteDefinition(out);
    }
    out += RefreshVuiText();
    out += "end\n";
}
