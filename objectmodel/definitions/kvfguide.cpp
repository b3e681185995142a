/*
 * Reads the payloads of guide and service actions from definition text and converts them to and
 * from API records. The char** readers wrap the cursor readers, which do the parsing. Goto-label,
 * exit and wait payloads are one line that must be followed by the block's end; a guide call takes
 * its lines in any order up to that end, and a service call demands a fixed order. The records
 * filled here partly point into the payload objects, so an object must outlive the use of its
 * record.
 */
#include "objectmodel/definitions/kvfguide.h"

#include <cstring>

#include "objectmodel/definitions/kvfactnline.h"
#include "objectmodel/definitions/kvfdeftext.h"
#include "objectmodel/core/kvfcursor.h"
#include "platform/ncmn/gnnumber.h"

namespace {

constexpr char kCallGuideKey[] = "      call-guide  : ";
constexpr char kCallModeKey[] = "      call-mode   : ";
constexpr char kCallTableIdKey[] = "      call-tableid: ";
constexpr char kCallInputKey[] = "      call-input  : ";
constexpr char kCallOutputKey[] = "      call-output : ";
constexpr char kServiceSchemaKey[] = "   service-schema : ";
constexpr char kServiceRequestKey[] = "   svc-rqstId-map : ";
constexpr char kServiceInputKey[] = "   svc-InFld-map  : ";
constexpr char kServiceOutputKey[] = "   svc-OutFld-map : ";

// Texts of guide labels and wait titles keep at most this many bytes.
constexpr int kMaxGuideText = 254;

// The value of a one-line guide key, then whether the next line closes the block; the cursor
// moves to that line.
bool ReadLastLine(CKivTextCursor& cursor, CGNString& value)
{
    if (!ReadDefKeyValue(cursor, value, true)) {
        return cursor.Fail();
    }
    // Text that ends here, or any line other than the block's end, marks the cursor as failed, so
    // the caller sees one kind of failure for a bad value and for a block with extra lines.
    return (!cursor.AtEnd() && cursor.StartsWith(kDefActionBlockEnd)) || cursor.Fail();
}

// The number at the value of the line at the cursor; the cursor moves to the next line.
int32_t ReadLineNumber(CKivTextCursor& cursor)
{
    // The value's result is dropped on purpose: "call-mode   : 2" gives 2, and an empty value
    // stays empty and is converted as such.
    CGNString value;
    // A line without a value reads as 0.
    static_cast<void>(ReadDefKeyValue(cursor, value));
    return OSAtoi32(value);
}

} // namespace

// ---- CKivGotoGuideLabelStruct ----

CKivGotoGuideLabelStruct::CKivGotoGuideLabelStruct()
    : CKivListItemStruct(sizeof(KivGotoGuideLabelStruct))
{
}

CKivGotoGuideLabelStruct::CKivGotoGuideLabelStruct(const KivGotoGuideLabelStruct& record)
    : CKivGotoGuideLabelStruct()
{
    *this = record;
}

CKivGotoGuideLabelStruct& CKivGotoGuideLabelStruct::operator=(const KivGotoGuideLabelStruct& record)
{
    m_label = record.label;
    return *this;
}

bool CKivGotoGuideLabelStruct::ReadDefinition(char** cursor)
{
    // The cursor form does the reading; KivReadAt carries the position between it and the caller's
    // pointer.
    return KivReadAt<KivCursorEnd::kPastOnSuccessNullAtEnd>(cursor, [this](CKivTextCursor& text) { return ReadDefinition(text); });
}

bool CKivGotoGuideLabelStruct::ReadDefinition(CKivTextCursor& cursor)
{
    CGNString value;
    const bool closed = ReadLastLine(cursor, value);
    // The limit counts bytes, not characters, so a label in a multibyte character set may keep
    // fewer than 254 characters. The label is stored even when the block does not close, so after
    // a false result the object may already have changed.
    value.LeftStringInBytes(kMaxGuideText);
    m_label = value;
    return closed;
}

bool CKivGotoGuideLabelStruct::IsDefinitionKey(const char* line)
{
    return DefLineStartsWith(line, kKey);
}

// The copy is made from source, not from this object, which supplies only the type.
CKivListItemStruct* CKivGotoGuideLabelStruct::Clone(const CKivListItemStruct* source) const
{
    return KivCloneItem<CKivGotoGuideLabelStruct>(source);
}

bool CKivGotoGuideLabelStruct::CopyTo(void* target) const
{
    if (target == nullptr) {
        return false;
    }
    auto* record = static_cast<KivGotoGuideLabelStruct*>(target);
    // m_size is the record size given to the base class in the constructor; target must have room
    // for that many bytes.
    std::memset(record, 0, m_size);
    // The record borrows the label's buffer, so it is valid only while this object is unchanged.
    // The const_cast merely fits the API's field type: the text must not be written to or freed
    // through the record.
    record->label = m_label.IsEmpty() ? nullptr : const_cast<char*>(m_label.CStr());
    return true;
}

// ---- CKivExitGuideStruct ----

CKivExitGuideStruct::CKivExitGuideStruct()
    : CKivExitGuideStruct(0)
{
}

CKivExitGuideStruct::CKivExitGuideStruct(unsigned char closeAll)
    : CKivListItemStruct(sizeof(KivExitGuideStruct))
    , m_closeAll(closeAll)
{
}

bool CKivExitGuideStruct::ReadDefinition(char** cursor)
{
    return KivReadAt<KivCursorEnd::kPastOnSuccessNullAtEnd>(cursor, [this](CKivTextCursor& text) { return ReadDefinition(text); });
}

// The flag is set from the value before the result is returned, so it changes even when the block
// does not close.
bool CKivExitGuideStruct::ReadDefinition(CKivTextCursor& cursor)
{
    CGNString value;
    const bool closed = ReadLastLine(cursor, value);
    // Only the first character counts: "0" gives 0 and "1" gives 1. An empty value has the
    // terminator there, which is not '0', so it gives 1 as well.
    m_closeAll = value.CStr()[0] == '0' ? 0 : 1;
    return closed;
}

bool CKivExitGuideStruct::IsDefinitionKey(const char* line)
{
    return DefLineStartsWith(line, kKey);
}

CKivListItemStruct* CKivExitGuideStruct::Clone(const CKivListItemStruct* source) const
{
    return KivCloneItem<CKivExitGuideStruct>(source);
}

// False tells the caller that target was left as it was, so it must not be used as a filled
// record.
bool CKivExitGuideStruct::CopyTo(void*) const
{
    return false;
}

// ---- CKivWaitStruct ----

CKivWaitStruct::CKivWaitStruct()
    : CKivListItemStruct(sizeof(KivWaitStruct))
{
}

CKivWaitStruct::CKivWaitStruct(const KivWaitStruct& record)
    : CKivWaitStruct()
{
    *this = record;
}

CKivWaitStruct& CKivWaitStruct::operator=(const KivWaitStruct& record)
{
    m_title = record.continueButtonTitle;
    return *this;
}

bool CKivWaitStruct::ReadDefinition(char** cursor)
{
    return KivReadAt<KivCursorEnd::kPastOnSuccessNullAtEnd>(cursor, [this](CKivTextCursor& text) { return ReadDefinition(text); });
}

bool CKivWaitStruct::ReadDefinition(CKivTextCursor& cursor)
{
    CGNString value;
    // Title and block end are read together; the title is stored even if the end is missing, so a
    // false result does not mean that the object is unchanged.
    const bool closed = ReadLastLine(cursor, value);
    value.LeftStringInBytes(kMaxGuideText);
    m_title = value;
    return closed;
}

bool CKivWaitStruct::IsDefinitionKey(const char* line)
{
    return DefLineStartsWith(line, kKey);
}

CKivListItemStruct* CKivWaitStruct::Clone(const CKivListItemStruct* source) const
{
    return KivCloneItem<CKivWaitStruct>(source);
}

bool CKivWaitStruct::CopyTo(void*) const
{
    return false;
}

// ---- CKivCallGuideStruct ----

CKivCallGuideStruct::CKivCallGuideStruct()
    : CKivListItemStruct(sizeof(KivCallGuideStruct))
    , m_mode(0)
    , m_tableId(0)
{
}

CKivCallGuideStruct::CKivCallGuideStruct(const KivCallGuideStruct& record)
    : CKivCallGuideStruct()
{
    *this = record;
}

// Both mappings are taken over separately, so a failure in the input list does not keep the output
// list from being read.
CKivCallGuideStruct& CKivCallGuideStruct::operator=(const KivCallGuideStruct& record)
{
    m_server.SetName(record.serverName);
    m_guide.SetName(record.guideName);
    m_mode = record.guideMode;
    m_tableId = record.guideTableId;
    // An assignment cannot report a failure: a list that cannot be copied is left empty.
    static_cast<void>(m_input.SetFromApi(record.inputValueFieldPairs));
    static_cast<void>(m_output.SetFromApi(record.outputValueFieldPairs));
    return *this;
}

bool CKivCallGuideStruct::ReadDefinition(char** cursor, CKivStatusList* status, unsigned definitionVersion)
{
    return KivReadAt<KivCursorEnd::kPastOnSuccessNullAtEnd>(cursor, [&](CKivTextCursor& text) { return ReadDefinition(text, status, definitionVersion); });
}

// The first line must hold the server; the others may come in any order, and a repeated name, mode
// or table id line replaces the earlier one. Keys that the block lacks leave their members as they
// were, so a new object keeps mode 0 and table id 0. A failure part of the way leaves what was
// read so far in the object.
bool CKivCallGuideStruct::ReadDefinition(CKivTextCursor& cursor, CKivStatusList* status, unsigned definitionVersion)
{
    CGNString value;
    if (!ReadDefKeyValue(cursor, value, true)) {
        return cursor.Fail();
    }
    m_server.SetName(value);
    // The mapping reader needs a list to report into, so a caller without one gets a local list
    // that is thrown away.
    CKivStatusList scratch;
    CKivStatusList& errors = status != nullptr ? *status : scratch;
    // Every branch has to move the cursor on, or the loop would not end. Text that runs out also
    // ends it, and the cursor's state then decides the result.
    while (!cursor.AtEnd() && !cursor.StartsWith(kDefActionBlockEnd)) {
        if (cursor.StartsWith(kCallGuideKey)) {
            if (!ReadDefKeyValue(cursor, value, true)) {
                return cursor.Fail();
            }
            m_guide.SetName(value);
        } else if (cursor.StartsWith(kCallModeKey)) {
            m_mode = static_cast<uint32_t>(ReadLineNumber(cursor));
        } else if (cursor.StartsWith(kCallTableIdKey)) {
            m_tableId = static_cast<uint32_t>(ReadLineNumber(cursor));
        } else if (cursor.StartsWith(kCallInputKey)) {
            if (!ReadDefMappingList(cursor, kCallInputKey, m_input, errors, definitionVersion)) {
                return false;
            }
        } else if (cursor.StartsWith(kCallOutputKey)) {
            if (!ReadDefMappingList(cursor, kCallOutputKey, m_output, errors, definitionVersion)) {
                return false;
            }
        } else {
            // Lines with an unknown key are skipped, not reported.
            cursor.ReadLine();
        }
    }
    return cursor.IsOk();
}

bool CKivCallGuideStruct::IsDefinitionKey(const char* line)
{
    return DefLineStartsWith(line, kKey);
}

bool CKivCallGuideStruct::ToApi(KivCallGuideStruct* record)
{
    // CopyTo has to run first because it clears the whole record, which would wipe mappings
    // already set. If a mapping then fails, the names, mode and table id have been written all the
    // same, so the record is usable only after true.
    if (record == nullptr || !CopyTo(record)) {
        return false;
    }
    return m_input.ToApi(&record->inputValueFieldPairs) && m_output.ToApi(&record->outputValueFieldPairs);
}

CKivListItemStruct* CKivCallGuideStruct::Clone(const CKivListItemStruct* source) const
{
    return KivCloneItem<CKivCallGuideStruct>(source);
}

bool CKivCallGuideStruct::CopyTo(void* target) const
{
    if (target == nullptr) {
        return false;
    }
    auto* record = static_cast<KivCallGuideStruct*>(target);
    // Clearing the record is what leaves both mapping fields empty; ToApi fills them afterwards.
    std::memset(record, 0, m_size);
    m_server.CopyTo(record->serverName);
    m_guide.CopyTo(record->guideName);
    record->guideMode = m_mode;
    record->guideTableId = m_tableId;
    return true;
}

// ---- CKivServiceStruct ----

CKivServiceStruct::CKivServiceStruct() = default;

CKivServiceStruct::CKivServiceStruct(const KivServiceStruct& record)
{
    *this = record;
}

CKivServiceStruct& CKivServiceStruct::operator=(const KivServiceStruct& record)
{
    m_server.SetName(record.serverName);
    m_schema.SetName(record.schemaName);
    m_requestId.SetId(record.requestId);
    // An assignment cannot report a failure: a list that cannot be copied is left empty.
    static_cast<void>(m_input.SetFromApi(record.inputFieldMapping));
    static_cast<void>(m_output.SetFromApi(record.outputFieldMapping));
    return *this;
}

bool CKivServiceStruct::ReadDefinition(const char* value, CKivStatusList* status, unsigned definitionVersion)
{
    // Null stands for a server line that is not there, so it is reported like any other missing
    // line.
    if (value == nullptr) {
        AddDefError(status, KIV_DEF_MISSING_LINE);
        return false;
    }
    CKivTextCursor text(value);
    return ReadDefinition(text, status, definitionVersion);
}

// Unlike the guide call's reader, this one skips nothing: an unknown line between two keys counts
// as a missing line. Members read before a failure keep their new values.
bool CKivServiceStruct::ReadDefinition(CKivTextCursor& cursor, CKivStatusList* status, unsigned definitionVersion)
{
    std::string_view line;
    // The cursor already stands behind the server key, so the rest of this line is the server name
    // itself.
    if (!ReadDefLine(cursor, line)) {
        return cursor.Fail();
    }
    CGNString text;
    // The line is a view without a terminator, so it is copied by length before SetName gets it.
    text.CopyNBytes(line.data(), static_cast<int>(line.size()));
    m_server.SetName(text);
    // Each line must begin with its key: a missing one is reported.
    auto expect = [&](const char* key) {
        if (!cursor.AtEnd() && cursor.StartsWith(key)) {
            return true;
        }
        // The error goes into the caller's status list and the cursor fails with the same code, so
        // both ways of checking agree.
        AddDefError(status, KIV_DEF_MISSING_LINE);
        return cursor.Fail(KIV_DEF_MISSING_LINE);
    };
    if (!expect(kServiceSchemaKey)) {
        return false;
    }
    if (!ReadDefKeyValue(cursor, text, true)) {
        return cursor.Fail();
    }
    m_schema.SetName(text);
    if (!expect(kServiceRequestKey)) {
        return false;
    }
    m_requestId.SetId(static_cast<uint32_t>(ReadLineNumber(cursor)));
    CKivStatusList scratch;
    CKivStatusList& errors = status != nullptr ? *status : scratch;
    // The chain stops at the first failure, and each key is checked before its list is read, so
    // the output mapping is reached only after a good input mapping.
    return expect(kServiceInputKey) &&
           ReadDefMappingList(cursor, kServiceInputKey, m_input, errors, definitionVersion) &&
           expect(kServiceOutputKey) &&
           ReadDefMappingList(cursor, kServiceOutputKey, m_output, errors, definitionVersion);
}

bool CKivServiceStruct::ToApi(KivServiceStruct* record)
{
    if (record == nullptr) {
        return false;
    }
    // This type has no list item base and so no m_size; the record's own size is used. The
    // clearing must come before the names and mappings are written.
    std::memset(record, 0, sizeof *record);
    m_server.CopyTo(record->serverName);
    m_schema.CopyTo(record->schemaName);
    record->requestId = m_requestId.GetId();
    return m_input.ToApi(&record->inputFieldMapping) && m_output.ToApi(&record->outputFieldMapping);
}
