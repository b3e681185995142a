// The server connection's reads of the field definitions of a form, and the calls that
// address an object of a form by code and ids.

#include "objectmodel/server/kivserver_fields.h"

#include <memory>

#include "objectmodel/definitions/kvffield.h"
#include "objectmodel/definitions/kvffieldlist.h"
#include "objectmodel/server/kivcallbracket.h"
#include "objectmodel/server/kivserver.h"
#include "platform/kivapi/kivcalls_field.h"
#include "platform/ncmn/gnmessages.h"
#include "platform/ncmn/osutil.h"

namespace {

// A form name in the 255-byte buffer that the calls take.
struct CFormBuffer
{
    // Copies the name once into storage of its own. The calls take text by pointer, so the buffer
    // has to be a local of the method that outlives the lambda using it.
    explicit CFormBuffer(const CKivNameType& form) { form.CopyTo(text); }
    char text[KIV_NAME_SIZE];
};

// Only kFailed ends a read and empties the result. After kSkipped the caller's loop goes on with
// the next field and the read can still succeed.
enum class CMade { kAdded, kSkipped, kFailed };

// Makes the field of a definition and adds a copy of it to out. A data type that no field
// kind has is skipped with a warning in status; a field that cannot be made or stored fails.
CMade AddFieldFromDefinition(uint32_t dataType, uint32_t fieldId, const char* name, const KivFieldLimitStruct* limit,
    const KivValueStruct* defaultValue, CKivBaseFieldList& out, CKivStatusList* status)
{
    // Tested before the field is made, so that a null from CreateFieldFromApiDefinition below can
    // only mean a failure. Without this test a single field of an unknown type would fail the
    // whole form.
    if (FieldKindFromApiDataType(dataType) == KIV_FIELD_NONE) {
        if (status != nullptr) {
            CGNString detail;
            detail.sprintf("Field %u, data type %u", fieldId, dataType);
            status->AddStatusWithDetail(KIV_DECODE_BAD_TYPE, detail, 1);
        }
        return CMade::kSkipped;
    }
    // The unique_ptr keeps the made field until return and then destroys it, since out holds a
    // copy. A null field never reaches AddItem, because && stops at the first test.
    std::unique_ptr<CKivBaseField> field(CreateFieldFromApiDefinition(dataType, fieldId, name, limit, defaultValue));
    return field != nullptr && out.AddItem(field.get()) ? CMade::kAdded : CMade::kFailed;
}

} // namespace

bool CKivServerFieldsPart::GetFormFields(const CKivNameType& form, CKivInternalIdList* fieldIds, uint32_t parts,
    CKivBaseFieldList& out, CKivStatusList* status)
{
    CKivServer& server = KivServerOf(*this);
    // Emptied before the first step that can fail, so each early return leaves out empty.
    out.Free();
    // Old messages go first; otherwise the warnings that AddFieldFromDefinition adds would stand
    // among those of an earlier call.
    if (status != nullptr) {
        status->Free(true);
    }
    CFormBuffer name(form);
    const bool multiple = server.IsVersionAbove44();
    // Stays all zero when fieldIds is null. Its address is still passed to the multiple read,
    // where an empty id list asks for every field.
    KivInternalIdList ids{};
    if (fieldIds != nullptr && !fieldIds->GetApiList(&ids)) {
        return false;
    }
    // The single read takes one id at a time and cannot ask for every field, so a null fieldIds
    // ends here with false and without a message in status.
    if (!multiple) {
        return fieldIds != nullptr && GetFormFieldsOneByOne(form, &ids, parts, out, status);
    }
    // Each holder names the free function of its list type, so the returns below need no release
    // code. Add a further list in the same way, with its matching function.
    CKivApiResult<KivBooleanList, ClientApiFreeBooleanList> exists;
    CKivApiResult<KivInternalIdList, ClientApiFreeInternalIdList> readIds;
    CKivApiResult<KivNameList, ClientApiFreeNameList> names;
    CKivApiResult<KivUnsignedIntList, ClientApiFreeUnsignedIntList> dataTypes;
    CKivApiResult<KivValueList, ClientApiFreeValueList> defaults;
    CKivApiResult<KivFieldLimitList, ClientApiFreeFieldLimitList> limits;
    // Example: parts = 5 is 1 + 4, so names and limits are read while the defaults list is passed
    // as null. A list that was not asked for stays empty, so its length is not checked and its
    // entries are not touched.
    const bool wantNames = (parts & KIV_FIELD_PART_NAME) != 0;
    const bool wantDefaults = (parts & KIV_FIELD_PART_DEFAULT) != 0;
    const bool wantLimits = (parts & KIV_FIELD_PART_LIMIT) != 0;
    const int32_t code = KivCallApi(CKivStatusTarget(status, KivStatusRule::kOnFailure), [&](KivStatusList* apiStatus) {
        return ClientApiGetMultipleFields(&server.m_control, name.text, &ids, exists.Get(), readIds.Get(),
            wantNames ? names.Get() : nullptr, nullptr, dataTypes.Get(), nullptr, nullptr, nullptr,
            wantDefaults ? defaults.Get() : nullptr, nullptr, wantLimits ? limits.Get() : nullptr, nullptr, nullptr,
            nullptr, nullptr, nullptr, nullptr, apiStatus);
    });
    // 0 and 1 both go on: a warning does not discard the lists that came with it.
    if (code >= 2) {
        return false;
    }
    // Every list has one entry per field asked for; a shorter list is not trusted.
    const uint32_t count = exists->numItems;
    // The measure is the length of the exists list. Example: with 3 entries there and only 2
    // names, complete is false if names were wanted, and true if they were not and the other lists
    // fit. The loop below indexes all lists with the same i and relies on this.
    const bool complete = exists->booleanList != nullptr && readIds->numItems == count &&
                          dataTypes->numItems == count && (!wantNames || names->numItems == count) &&
                          (!wantDefaults || defaults->numItems == count) && (!wantLimits || limits->numItems == count);
    // Must come before complete is used: an empty answer may have a null booleanList, which makes
    // complete false although there is simply nothing to add.
    if (count == 0) {
        return true;
    }
    bool result = complete;
    for (uint32_t i = 0; result && i < count; ++i) {
        // A field the server does not have still takes up its place in every list, so it is passed
        // over by index and is not an error.
        if (exists->booleanList[i] == 0) {
            continue;
        }
        const CMade made = AddFieldFromDefinition(dataTypes->intList[i], readIds->internalIdList[i],
            wantNames ? names->nameList[i] : nullptr, wantLimits ? &limits->fieldLimitList[i] : nullptr,
            wantDefaults ? &defaults->valueList[i] : nullptr, out, status);
        result = made != CMade::kFailed;
    }
    // Fields added before the failure are dropped too, so a caller never gets part of a form
    // together with false.
    if (!result) {
        out.Free();
    }
    return result;
}

bool CKivServerFieldsPart::GetFormFieldsOneByOne(const CKivNameType& form, const KivInternalIdList* fieldIds, uint32_t parts,
    CKivBaseFieldList& out, CKivStatusList* status)
{
    CKivServer& server = KivServerOf(*this);
    out.Free();
    if (status != nullptr) {
        status->Free(true);
    }
    CFormBuffer name(form);
    // A null list counts as no ids: the loop does not run and the method returns true with out
    // empty.
    const uint32_t count = fieldIds != nullptr && fieldIds->internalIdList != nullptr ? fieldIds->numItems : 0;
    const bool wantDefault = (parts & KIV_FIELD_PART_DEFAULT) != 0;
    const bool wantLimit = (parts & KIV_FIELD_PART_LIMIT) != 0;
    uint32_t refused = 0;
    bool result = true;
    for (uint32_t i = 0; result && i < count; ++i) {
        const uint32_t id = fieldIds->internalIdList[i];
        // Name, type and results are declared inside the loop, so each read starts from empty
        // values and what it allocated is released before the next id.
        char fieldName[KIV_NAME_SIZE] = {};
        uint32_t dataType = 0;
        CKivApiResult<KivValueStruct, ClientApiFreeValue> defaultValue;
        CKivApiResult<KivFieldLimitStruct, ClientApiFreeFieldLimit> limit;
        // Each read gets a list of its own. Passing the caller's status instead would let a later
        // answer replace the refusals gathered so far.
        CKivStatusList answer;
        const int32_t code = KivCallApi(&answer, [&](KivStatusList* apiStatus) {
            return ClientApiGetField(&server.m_control, name.text, id, fieldName, nullptr, &dataType, nullptr, nullptr,
                nullptr, wantDefault ? defaultValue.Get() : nullptr, nullptr, wantLimit ? limit.Get() : nullptr,
                nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, apiStatus);
        });
        if (code >= 2) {
            ++refused;
            if (status != nullptr) {
                status->Append(answer);
            }
            continue;
        }
        // Code 1 leaves the field out but does not count as refused. Example: of 3 ids, 1 refused
        // and 2 with warnings give refused = 1, so the method returns true with out empty.
        if (code != 0) {
            continue;
        }
        const CMade made = AddFieldFromDefinition(dataType, id, (parts & KIV_FIELD_PART_NAME) != 0 ? fieldName : nullptr,
            wantLimit ? limit.Get() : nullptr, wantDefault ? defaultValue.Get() : nullptr, out, status);
        result = made != CMade::kFailed;
    }
    // Nothing read at all is a failure, not an empty form.
    if (count > 0 && refused == count) {
        // Example: 2 of 2 refused gives false, 1 of 2 gives true with the refusal's messages in
        // status. The test of count keeps an empty id list, where 0 equals 0, from failing.
        result = false;
    }
    if (!result) {
        out.Free();
    }
    return result;
}

// True covers a plain success and a warning, so a caller that cares about warnings has to look
// into status. The keep-awake object lives to the end of the method and so spans the call.
bool CKivServerFieldsPart::CallEntryFieldA(int32_t code, const CKivNameType& form, const CKivInternalId& id1,
    const CKivInternalId& id2, int32_t value, CKivStatusList* status)
{
    CKivServer& server = KivServerOf(*this);
    OSKeepAwake awake(1);
    CFormBuffer name(form);
    return KivCallApi(status, [&](KivStatusList* apiStatus) {
        return ClientApiEntryFieldCallA(&server.m_control, code, name.text, id1.GetId(), id2.GetId(), value, apiStatus);
    }) < 2;
}

// Works as CallEntryFieldA does, with a second value. The ids share one type and so do the values,
// so swapping two of them at a call site still compiles.
bool CKivServerFieldsPart::CallEntryFieldB(int32_t code, const CKivNameType& form, const CKivInternalId& id1,
    const CKivInternalId& id2, int32_t value1, int32_t value2, CKivStatusList* status)
{
    CKivServer& server = KivServerOf(*this);
    OSKeepAwake awake(1);
    CFormBuffer name(form);
    return KivCallApi(status, [&](KivStatusList* apiStatus) {
        return ClientApiEntryFieldCallB(&server.m_control, code, name.text, id1.GetId(), id2.GetId(), value1, value2,
            apiStatus);
    }) < 2;
}

// The variant without a value; code, form and both ids go to the server as given, and code 0 or 1
// gives true.
bool CKivServerFieldsPart::CallEntryFieldC(int32_t code, const CKivNameType& form, const CKivInternalId& id1,
    const CKivInternalId& id2, CKivStatusList* status)
{
    CKivServer& server = KivServerOf(*this);
    OSKeepAwake awake(1);
    CFormBuffer name(form);
    return KivCallApi(status, [&](KivStatusList* apiStatus) {
        return ClientApiEntryFieldCallC(&server.m_control, code, name.text, id1.GetId(), id2.GetId(), apiStatus);
    }) < 2;
}

bool CKivServerFieldsPart::CallEntryFieldD(int32_t code, const CKivNameType& form, const CKivInternalId& id1,
    const int32_t* value, CKivInternalIdList& out, CKivStatusList* status)
{
    CKivServer& server = KivServerOf(*this);
    OSKeepAwake awake(1);
    CFormBuffer name(form);
    CKivApiResult<KivInternalIdList, ClientApiFreeInternalIdList> ids;
    const int32_t result = KivCallApi(status, [&](KivStatusList* apiStatus) {
        // A null value is sent as 0, so the server cannot tell it from a pointer to 0.
        return ClientApiEntryFieldCallD(&server.m_control, code, name.text, id1.GetId(), value != nullptr ? *value : 0,
            ids.Get(), apiStatus);
    });
    // The ids come whatever the outcome; a failed call stays failed.
    if (!out.SetFromApi(*ids)) {
        return KivAnswerNotKept(status);
    }
    return result < 2;
}
