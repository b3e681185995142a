// Fields on a server: reading one field or many, the help text and timestamp, saving (create
// or change), saving the display instances alone, and deleting.

#include <cstdio>
#include <cstring>
#include <memory>

#include "objectmodel/core/kvfmemory.h"
#include "objectmodel/definitions/kvfatt.h"
#include "objectmodel/definitions/kvfcurr.h"
#include "objectmodel/definitions/kvffield.h"
#include "objectmodel/definitions/kvffieldlist.h"
#include "objectmodel/definitions/kvfschma.h"
#include "objectmodel/definitions/kvftable.h"
#include "objectmodel/server/kivcallbracket.h"
#include "objectmodel/server/kivserver.h"
#include "platform/kivapi/kivalloc.h"
#include "platform/kivapi/kivcalls_field.h"
#include "platform/kivapi/kivrec_container.h"
#include "platform/ncmn/gnmessages.h"
#include "platform/ncmn/osutil.h"

namespace {

// The kind of a field among the server's object values.
constexpr uint32_t kFieldObjectKind = 5;
// The fields whose permissions go together: a change of the first's is given to the second.
constexpr uint32_t kStatusHistoryFieldId = 7;
constexpr uint32_t kStatusFieldId = 15;

// Option words of the server.
constexpr uint32_t kServerRequired = 1;
constexpr uint32_t kServerOptional = 2;
constexpr uint32_t kServerSystem = 3;
constexpr uint32_t kServerDisplayOnly = 4;

// Holds the form's name as plain text of KIV_NAME_SIZE bytes for the API calls. It is a local of
// each caller, so the text outlives the call that reads it.
struct CFormBuffer
{
    explicit CFormBuffer(const CKivNameType& form) { form.CopyTo(text); }
    char text[KIV_NAME_SIZE];
};

// Mode 2 becomes 1 and every other word becomes 0, including the 0 that LoadFields passes for a
// missing entry. SaveToServer maps back: 1 goes out as 2, the rest as 1.
int32_t CreateModeFromServer(uint32_t mode)
{
    return mode == 2 ? 1 : 0;
}

// The server's words 1 to 4 lie one above the field's own options, so 3 becomes 2. The range check
// comes first because 0, used by LoadFields for a missing entry, would otherwise give -1; 0 and 5
// both become optional.
int32_t DataOptionFromServer(uint32_t option)
{
    return option >= kServerRequired && option <= kServerDisplayOnly ? static_cast<int32_t>(option) - 1
                                                                      : KIV_FIELD_OPTION_OPTIONAL;
}

// An attachment field is read as one of two options: word 4 is display only, and the others,
// required (1) among them, become optional.
int32_t AttachOptionFromServer(uint32_t option)
{
    return option == kServerDisplayOnly ? KIV_FIELD_OPTION_DISPLAY_ONLY : KIV_FIELD_OPTION_OPTIONAL;
}

// A field of the kind of the data type with its server link, name, id and kind; the option,
// create mode, field-option word, limit and default value of the definition. Null for a data
// type that no field kind has (a warning in status) or when memory runs out.
CKivBaseField* MakeField(CKivServer* server, uint32_t dataType, uint32_t fieldId, const char* name,
    uint32_t option, uint32_t createMode, uint32_t fieldOption, const KivFieldLimitStruct* limit,
    const KivValueStruct* defaultValue, int32_t timestamp, CKivStatusList* status, bool& unknownType)
{
    // The unknown type is reported apart from the null result, because LoadFields skips such a
    // field but gives up the whole load when a known kind cannot be made.
    const int32_t kind = FieldKindFromApiDataType(dataType);
    unknownType = kind == KIV_FIELD_NONE;
    if (unknownType) {
        if (status != nullptr) {
            CGNString detail;
            detail.sprintf("Field %u, data type %u", fieldId, dataType);
            status->AddStatusWithDetail(KIV_DECODE_BAD_TYPE, detail, 1);
        }
        return nullptr;
    }
    // The id can change which class is created, while the kind from the data type is kept for the
    // limits below. SetKindLimitsFromApi therefore checks both the kind and the class of the
    // object.
    CKivBaseField* field = CreateFieldOfKind(KindForFieldId(fieldId, kind));
    if (field == nullptr) {
        return nullptr;
    }
    field->SetServer(server);
    field->SetServerName(server->GetServerName());
    field->SetTimestamp(timestamp);
    field->SetName(name);
    field->SetId(fieldId);
    field->SetCreateMode(CreateModeFromServer(createMode));
    field->SetFieldOption(fieldOption);
    field->SetKindLimitsFromApi(kind, fieldId, limit);
    // Only data and attachment fields take the server's option word here, each with its own
    // mapping; for other kinds it is dropped. A null default leaves the one the new field was
    // built with.
    if (CKivDataField* data = field->AsDataField()) {
        if (defaultValue != nullptr) {
            data->GetDefaultValue().SetFromApiValue(defaultValue);
        }
        data->SetOption(DataOptionFromServer(option));
    } else if (CKivAttachField* attach = field->AsAttachField()) {
        attach->SetOption(AttachOptionFromServer(option));
    }
    return field;
}

// A null text gives an empty string, so callers that must tell "no text" from "empty text" test
// the pointer before they call this.
CGNString ClientText(const char* text)
{
    CGNString converted(text != nullptr ? text : "");
    converted.ClientFormat();
    return converted;
}

} // namespace

// Reads one field with a single call and builds the object from the answer. The caller owns the
// result. Null comes back for a null server, a code of 2 or more, a data type without a field
// kind, or an answer that could not be kept; codes 0 and 1 go on to build the field.
CKivBaseField* LoadFieldFromServer(const CKivNameType& form, uint32_t fieldId, CKivServer* server,
    CKivStatusList* status, KivFieldMappingStruct* mapping, bool withPermissions, bool withHelp, bool withInfo)
{
    if (server == nullptr) {
        return nullptr;
    }
    OSKeepAwake awake(1);
    CFormBuffer formName(form);
    char name[KIV_NAME_SIZE] = {};
    char userName1[KIV_NAME_SIZE] = {};
    char userName2[KIV_NAME_SIZE] = {};
    uint32_t dataType = 0;
    uint32_t option = 0;
    uint32_t createMode = 0;
    uint32_t fieldOption = 0;
    int32_t timestamp = 0;
    // Each holder names the API function that frees its contents, so the early returns below need
    // no clean-up for the answer, only for the field.
    CKivApiResult<KivValueStruct, ClientApiFreeValue> defaultValue;
    CKivApiResult<KivPermissionList, ClientApiFreePermissionList> permissions;
    CKivApiResult<KivFieldLimitStruct, ClientApiFreeFieldLimit> limit;
    CKivApiResult<KivDisplayInstanceList, ClientApiFreeDispInstList> display;
    CKivApiText helpText;
    CKivApiText diary;
    CKivStatusList answer;
    // Permissions, help text, user names and diary are asked for only when the caller wants them;
    // otherwise their places get null. The arguments go by position, so a null must stay in its
    // slot.
    const int32_t code = KivCallApi(&answer, [&](KivStatusList* apiStatus) {
        return ClientApiGetField(server->GetControl(), formName.text, fieldId, name, mapping, &dataType, &option,
            &createMode, &fieldOption, defaultValue.Get(), withPermissions ? permissions.Get() : nullptr, limit.Get(),
            display.Get(), withHelp ? helpText.Out() : nullptr, &timestamp, withInfo ? userName1 : nullptr,
            withInfo ? userName2 : nullptr, withInfo ? diary.Out() : nullptr, apiStatus);
    });
    // A refused read keeps the server's reasons.
    if (status != nullptr) {
        *status = answer;
    }
    if (code >= 2) {
        return nullptr;
    }
    // The flag is not read here: an unknown type and a lack of memory both end the load with null.
    // MakeField runs after status was assigned, so its warning is added to the server's answer
    // instead of being overwritten.
    bool unknownType = false;
    CKivBaseField* field = MakeField(server, dataType, fieldId, name, option, createMode, fieldOption, limit.Get(),
        defaultValue.Get(), timestamp, status, unknownType);
    if (field == nullptr) {
        return nullptr;
    }
    // The field is still a plain pointer with no owner, so this failure has to delete it before
    // returning.
    if (withPermissions && !field->SetPermissionsFromApi(*permissions)) {
        delete field;
        KivNoteAnswerNotKept(status);
        return nullptr;
    }
    if (withInfo) {
        field->SetUserName1(CKivNameType(userName1));
        field->SetUserName2(userName2);
    }
    // The loaded mark makes a later SaveToServer change the field instead of creating it. The
    // modified mark is cleared after the setters above, since a loaded field without that mark is
    // not sent at all.
    field->SetLoaded(true);
    field->SetModified(false);
    field->SetDispInstFromApi(*display);
    if (withHelp && helpText.Get() != nullptr) {
        field->SetHelpText(ClientText(helpText.Get()));
    }
    if (withInfo && diary.Get() != nullptr) {
        field->SetChangeDiary(ClientText(diary.Get()));
    }
    // The entry is the text that the next save sends for the diary, so a freshly read field starts
    // with none.
    field->SetDiaryEntry(CGNString());
    return field;
}

// Reads many fields with one call that answers in parallel lists, then builds one object per
// entry. Fields that do not exist or have an unknown type are left out of the result, while a
// field that cannot be made or stored ends the load with null. The caller owns the returned list.
CKivBaseFieldList* CKivSchema::LoadFields(CKivServer* server, const char* form, CKivStatusList* status,
    KivFieldMappingList* mappings, const KivInternalIdList* ids, bool withPermissions, bool withHelp, bool withInfo,
    CKivInternalIdList* answered)
{
    if (server == nullptr) {
        return nullptr;
    }
    OSKeepAwake awake(1);
    CFormBuffer formName(CKivNameType(form != nullptr ? form : ""));
    // Stands in when the caller gives no ids, so the call gets a list of zero entries instead of a
    // null pointer.
    const KivInternalIdList noIds{};
    CKivApiResult<KivBooleanList, ClientApiFreeBooleanList> exists;
    CKivApiResult<KivInternalIdList, ClientApiFreeInternalIdList> fieldIds;
    CKivApiResult<KivNameList, ClientApiFreeNameList> names;
    CKivApiResult<KivUnsignedIntList, ClientApiFreeUnsignedIntList> dataTypes;
    CKivApiResult<KivUnsignedIntList, ClientApiFreeUnsignedIntList> options;
    CKivApiResult<KivUnsignedIntList, ClientApiFreeUnsignedIntList> createModes;
    CKivApiResult<KivUnsignedIntList, ClientApiFreeUnsignedIntList> fieldOptions;
    CKivApiResult<KivValueList, ClientApiFreeValueList> defaults;
    CKivApiResult<KivPermissionListList, ClientApiFreePermissionListList> permissions;
    CKivApiResult<KivFieldLimitList, ClientApiFreeFieldLimitList> limits;
    CKivApiResult<KivDisplayInstanceListList, ClientApiFreeDispInstListList> displays;
    CKivApiResult<KivTextList, ClientApiFreeTextList> helpTexts;
    CKivApiResult<KivTimestampList, ClientApiFreeTimestampList> timestamps;
    CKivApiResult<KivAccessNameList, ClientApiFreeAccessNameList> userNames1;
    CKivApiResult<KivAccessNameList, ClientApiFreeAccessNameList> userNames2;
    CKivApiResult<KivTextList, ClientApiFreeTextList> diaries;
    CKivStatusList answer;
    const int32_t code = KivCallApi(&answer, [&](KivStatusList* apiStatus) {
        return ClientApiGetMultipleFields(server->GetControl(), formName.text, ids != nullptr ? ids : &noIds,
            exists.Get(), fieldIds.Get(), names.Get(), mappings, dataTypes.Get(), options.Get(), createModes.Get(),
            fieldOptions.Get(), defaults.Get(), withPermissions ? permissions.Get() : nullptr, limits.Get(),
            displays.Get(), withHelp ? helpTexts.Get() : nullptr, timestamps.Get(),
            withInfo ? userNames1.Get() : nullptr, withInfo ? userNames2.Get() : nullptr,
            withInfo ? diaries.Get() : nullptr, apiStatus);
    });
    if (status != nullptr) {
        *status = answer;
    }
    if (code >= 2) {
        return nullptr;
    }
    // Every list has one entry per field asked for; lists of another length are not read.
    const uint32_t count = exists->booleanList != nullptr ? exists->numItems : 0;
    // Gives the address of entry i, or null when the list has no array or its length differs from
    // count. With count 3 and a list of 2 names, every name is null, even the first two, because
    // the places could no longer be matched to the fields.
    const auto entry = [count](const auto& list, const auto* items, uint32_t i) {
        return items != nullptr && list.numItems == count ? &items[i] : nullptr;
    };
    auto fields = KivMakeUnique<CKivBaseFieldList>();
    if (fields == nullptr) {
        KivNoteAnswerNotKept(status);
        return nullptr;
    }
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t* id = entry(*fieldIds, fieldIds->internalIdList, i);
        const uint32_t* dataType = entry(*dataTypes, dataTypes->intList, i);
        // Noted before the checks below, so the caller also learns the ids of fields that do not
        // exist or are skipped for their type.
        if (answered != nullptr && id != nullptr && !answered->Add(CKivInternalId(id))) {
            KivNoteAnswerNotKept(status);
            return nullptr;
        }
        // Without an id or a data type no object can be made. The skip does not shift the others,
        // since i stays the index into each of the lists.
        if (exists->booleanList[i] == 0 || id == nullptr || dataType == nullptr) {
            continue;
        }
        const uint32_t* option = entry(*options, options->intList, i);
        const uint32_t* createMode = entry(*createModes, createModes->intList, i);
        const uint32_t* fieldOption = entry(*fieldOptions, fieldOptions->intList, i);
        const uint32_t* timestamp = entry(*timestamps, timestamps->timestampList, i);
        const KivNameType* name = entry(*names, names->nameList, i);
        bool unknownType = false;
        // Missing entries fall back to an empty name, 0 or null, so a list of the wrong length
        // costs only its own detail. The unique_ptr frees the field on each return before it is
        // handed to the list.
        std::unique_ptr<CKivBaseField> field(MakeField(server, *dataType, *id, name != nullptr ? *name : "",
            option != nullptr ? *option : 0, createMode != nullptr ? *createMode : 0,
            fieldOption != nullptr ? *fieldOption : 0, entry(*limits, limits->fieldLimitList, i),
            entry(*defaults, defaults->valueList, i), timestamp != nullptr ? static_cast<int32_t>(*timestamp) : 0,
            status, unknownType));
        // Must come before the null test: the field is null here as well, but MakeField has
        // already put a warning in status and the remaining fields are still wanted.
        if (unknownType) {
            continue;
        }
        if (field == nullptr) {
            return nullptr;
        }
        // A missing entry leaves the field without permissions from the server and the load goes
        // on; a list that is there but cannot be kept ends it.
        if (withPermissions) {
            const KivPermissionList* list = entry(*permissions, permissions->permissionListList, i);
            if (list != nullptr && !field->SetPermissionsFromApi(*list)) {
                KivNoteAnswerNotKept(status);
                return nullptr;
            }
        }
        if (withInfo) {
            if (const KivNameType* user = entry(*userNames1, userNames1->nameList, i)) {
                field->SetUserName1(CKivNameType(*user));
            }
            if (const KivNameType* user = entry(*userNames2, userNames2->nameList, i)) {
                field->SetUserName2(*user);
            }
            // Two nulls are possible: no entry at all, or an entry whose text is null. Either one
            // leaves the diary unset.
            if (char* const* diary = entry(*diaries, diaries->textList, i); diary != nullptr && *diary != nullptr) {
                field->SetChangeDiary(ClientText(*diary));
            }
        }
        field->SetLoaded(true);
        field->SetModified(false);
        if (const KivDisplayInstanceList* display = entry(*displays, displays->dInstanceListList, i)) {
            field->SetDispInstFromApi(*display);
        }
        if (withHelp) {
            if (char* const* help = entry(*helpTexts, helpTexts->textList, i); help != nullptr && *help != nullptr) {
                field->SetHelpText(ClientText(*help));
            }
        }
        // The pointer is released even if storing fails, because Adopt deletes a field it cannot
        // store; keeping it here would delete it twice. On the return the list's destructor
        // deletes the fields adopted so far.
        if (!fields->Adopt(field.release())) {
            return nullptr;
        }
    }
    return fields.release();
}

// Hands the definition's limit to the part of the field that can hold it. A null limit changes
// nothing, not even the limit's field id. Each branch needs the kind and the class to agree,
// because MakeField may have created a class chosen by the field's id.
void CKivBaseField::SetKindLimitsFromApi(int32_t kind, uint32_t fieldId, const KivFieldLimitStruct* limit)
{
    if (limit == nullptr) {
        return;
    }
    if (CKivTableField* table = AsTableField(); kind == KIV_FIELD_TABLE && table != nullptr) {
        // The data type tells which member of the union u is filled, so it is tested before
        // tableLimits is read. The field id below is set even if the limit is of another type.
        if (limit->dataType == KIV_DATA_TYPE_TABLE) {
            // A query part that has no qualifier form is left out; the rest of the limit stands.
            static_cast<void>(table->SetLimitFromApi(limit->u.tableLimits));
        }
        table->SetLimitFieldId(fieldId);
    } else if (CKivColumnField* column = AsColumnField(); kind == KIV_FIELD_COLUMN && column != nullptr) {
        if (limit->dataType == KIV_DATA_TYPE_COLUMN) {
            column->SetLimitFromApi(limit->u.columnLimits);
        }
        column->SetLimitFieldId(fieldId);
    } else if (CKivAttachField* attach = AsAttachField(); kind == KIV_FIELD_ATTACH && attach != nullptr) {
        if (limit->dataType == KIV_DATA_TYPE_ATTACH) {
            attach->GetAttachLimit().SetFromApi(*limit);
        }
    }
    // Stands outside the chain above, so a field that is also a data field gets its general limits
    // in addition to those of its kind.
    if (CKivDataField* data = AsDataField()) {
        data->SetLimitsFromApi(*limit);
    }
}

// Refreshes only the timestamp and the diary of a field that already exists on the server. Local
// edits stay, as neither the loaded nor the modified mark is assigned here. A failed call returns
// before the timestamp is changed.
bool CKivBaseField::LoadTimestampAndDiary(const CKivNameType& form, CKivServer* server, CKivStatusList* status)
{
    if (server == nullptr) {
        return false;
    }
    OSKeepAwake awake(1);
    CFormBuffer formName(form);
    int32_t timestamp = 0;
    CKivApiText diary;
    const int32_t code = KivCallApi(status, [&](KivStatusList* apiStatus) {
        return ClientApiGetField(server->GetControl(), formName.text, GetFieldId(), nullptr, nullptr, nullptr,
            nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &timestamp, nullptr, nullptr,
            diary.Out(), apiStatus);
    });
    if (code >= 2) {
        return false;
    }
    m_timestamp = timestamp;
    // A null answer keeps the diary held so far instead of emptying it.
    if (diary.Get() != nullptr) {
        SetChangeDiary(ClientText(diary.Get()));
    }
    return true;
}

// Looks for the help text in up to three places, in this order: the server's object values, the
// field's definition by an API call, and the text held by the field. The result is emptied first,
// so a false return never leaves an old text in it.
bool CKivBaseField::GetHelpText(const CKivNameType& form, CKivServer* server, CGNString& out,
    CKivStatusList* status, bool fetch)
{
    out.Empty();
    if (server == nullptr) {
        return false;
    }
    OSKeepAwake awake(1);
    KivObjectValueKey key;
    // Zeroes the whole key, so members not set below hold no stray bytes. The form's name is then
    // cut to fit keyText, with its ending NUL.
    std::memset(&key, 0, sizeof key);
    std::snprintf(key.keyText, sizeof key.keyText, "%s", form.GetName());
    key.kind = kFieldObjectKind;
    key.fieldId = GetFieldId();
    CKivValueStruct value;
    // A value of another type counts as not found. A text found here goes straight to the caller
    // and is not kept in the field.
    if (server->GetObjectValue(&key, value, nullptr, status, true) && value.GetDataType() == KIV_DATA_TYPE_CHAR) {
        out = value.GetTextRef();
        return true;
    }
    // The call is made only while the field has no help text set, so a text set locally is not
    // overwritten by the server's.
    if (!m_helpTextSet && fetch) {
        CFormBuffer formName(form);
        CKivApiText text;
        const int32_t code = KivCallApi(status, [&](KivStatusList* apiStatus) {
            return ClientApiGetField(server->GetControl(), formName.text, GetFieldId(), nullptr, nullptr, nullptr,
                nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, text.Out(), nullptr, nullptr, nullptr,
                nullptr, apiStatus);
        });
        if (code >= 2) {
            return false;
        }
        if (text.Get() != nullptr) {
            SetHelpText(ClientText(text.Get()));
        }
    }
    // Reached with true also when nothing was fetched or the server had no text; the result may
    // then be empty.
    out = m_helpText;
    return true;
}

// Creates the field or sends its changes. The arguments are prepared in the same way for both;
// then one of three things happens: a changed field is set, a new one is created, and a loaded
// field without changes is not sent but still counts as saved. Failures while preparing return
// before a field call is made.
bool CKivBaseField::SaveToServer(const CKivNameType& form, CKivServer* server, CKivStatusList* status,
    const KivFieldMappingStruct* mapping, bool withPermissions, uint32_t createFlag, bool withLimit)
{
    if (server == nullptr) {
        return false;
    }
    OSKeepAwake awake(1);
    CFormBuffer formName(form);
    // A loaded mark alone is not enough: with id 0 there is no field to address, so it is created.
    const bool change = m_loaded && GetFieldId() != 0;
    KivPermissionList permissions{};
    // Stands in for a field that holds no permission list, so the conversion runs on an empty one.
    // Creation passes the permissions whatever withPermissions says, so they are converted then
    // too.
    CKivPermissionList none;
    CKivPermissionList& held = m_permissions != nullptr ? *m_permissions : none;
    if ((withPermissions || !change) && !held.ToApi(&permissions)) {
        return false;
    }

    // The server's character set decides how many display instances go.
    CKivStatusList answer;
    char charset[KIV_CHARSET_SIZE] = {};
    const int32_t probe = KivCallApi(&answer, [&](KivStatusList* apiStatus) {
        return ClientApiGetCharsetInfo(server->GetControl(), charset, apiStatus);
    });
    // Only a clean 0 counts. When the probe fails or warns, the server is taken as not UTF-8 and
    // the full list of display instances goes out.
    const bool utf8 = probe == 0 && std::strstr(charset, "UTF-8") != nullptr;
    KivDisplayInstanceList display{};
    if (!DispInstList().ToApi(&display)) {
        return false;
    }
    uint32_t saveMode = KIV_FIELD_SAVE_ALL;
    // Declared outside the block because display may point at it until the field calls below are
    // done.
    KivDisplayInstance single{};
    if (utf8) {
        KivDisplayInstance* chosen = nullptr;
        // With a current id, that instance alone is sent; with id 0 the first one is. Of three
        // instances with the second one current, index is 1 and the list shrinks from 3 entries to
        // a copy of that one. The index is found in the field's own list, so ToApi has to keep its
        // order.
        if (DispInstList().GetCurrentId() != 0) {
            int index = -1;
            if (DispInstList().FindInstance(DispInstList().GetCurrentId(), &index) != nullptr && index >= 0) {
                chosen = &display.dInstanceList[index];
            }
            saveMode = KIV_FIELD_SAVE_CURRENT;
        } else {
            if (display.numItems > 0) {
                chosen = &display.dInstanceList[0];
            }
            saveMode = KIV_FIELD_SAVE_SINGLE;
        }
        // The view id is replaced in the copy, not in the converted list. If the current id is not
        // found, nothing is chosen and an empty list goes out, still with the mode for the current
        // instance.
        if (chosen != nullptr) {
            single = *chosen;
            if (saveMode == KIV_FIELD_SAVE_SINGLE) {
                single.vui = m_singleViewId;
            }
        }
        display.numItems = chosen != nullptr ? 1 : 0;
        display.dInstanceList = chosen != nullptr ? &single : nullptr;
    }

    const char* owner = GetUserName1();
    // When a change is saved and the help text was neither set nor loaded, null is passed instead
    // of an empty text, so the field does not claim that the text is empty. Creation always passes
    // the text.
    const char* helpText = change && !m_helpTextSet && m_helpText.IsEmpty() ? nullptr : m_helpText.CStr();
    const uint32_t createMode = m_createMode == 1 ? 2 : 1;
    const uint32_t fieldOption = m_fieldOption;

    // Option, default value and limit by kind; no option word means "none".
    bool hasOption = true;
    // Display only is the start value, which kinds without an option of their own keep. hasOption
    // matters only to the set call; the create call always gets the option word.
    uint32_t option = kServerDisplayOnly;
    KivValueStruct* defaultValue = nullptr;
    KivFieldLimitStruct limit{};
    switch (m_kind) {
    // These kinds send no limit data, and their option word goes only with creation.
    case KIV_FIELD_TRIM:
    case KIV_FIELD_CONTROL:
        hasOption = !change;
        break;
    case KIV_FIELD_TABLE:
        limit.dataType = KIV_DATA_TYPE_TABLE;
        // The alias name is read whether or not the information could be loaded.
        static_cast<void>(server->LoadServerInfo());
        // The alias and form names are passed in for the conversion, which can fail; the save then
        // ends with nothing sent.
        if (!AsTableField()->FillApiLimit(limit.u.tableLimits, server->GetAliasName(), CGNString(form.GetName()))) {
            return false;
        }
        // A new table is made without columns; they come as fields of their own.
        if (!change) {
            limit.u.tableLimits.numColumns = 0;
        }
        break;
    case KIV_FIELD_COLUMN:
        limit.dataType = KIV_DATA_TYPE_COLUMN;
        AsColumnField()->FillApiLimit(limit.u.columnLimits);
        break;
    case KIV_FIELD_ATTACH: {
        CKivAttachField* attach = AsAttachField();
        option = attach->GetOption() == KIV_FIELD_OPTION_OPTIONAL ? kServerOptional : kServerDisplayOnly;
        // The data type is written after the record is filled, so it holds whatever the fill puts
        // there.
        attach->GetAttachLimit().FillApiRecord(limit);
        limit.dataType = KIV_DATA_TYPE_ATTACH;
        break;
    }
    case KIV_FIELD_PAGE:
    case KIV_FIELD_PAGE_HOLDER:
    case KIV_FIELD_ATTACH_POOL:
        break;
    default:
        if (CKivDataField* data = AsDataField()) {
            defaultValue = data->GetDefaultValue().GetApiValue();
            data->GetLimits().FillApiRecord(limit);
            // View and display fields keep the display-only word whatever option they hold, and
            // replace only the data type of the filled limit.
            if (m_kind == KIV_FIELD_VIEW || m_kind == KIV_FIELD_DISPLAY) {
                limit.dataType = m_kind == KIV_FIELD_VIEW ? KIV_DATA_TYPE_VIEW : KIV_DATA_TYPE_DISPLAY;
            } else {
                switch (data->GetOption()) {
                case KIV_FIELD_OPTION_REQUIRED:
                    option = kServerRequired;
                    break;
                // The system word is passed when the field is created but left out of a change.
                case KIV_FIELD_OPTION_SYSTEM:
                    hasOption = !change;
                    option = kServerSystem;
                    break;
                case KIV_FIELD_OPTION_DISPLAY_ONLY:
                    option = kServerDisplayOnly;
                    break;
                default:
                    option = kServerOptional;
                    break;
                }
            }
        }
        break;
    }

    int32_t code = 0;
    if (change && m_modified) {
        // The name and its mapping travel together and only if the name differs from the saved
        // one; otherwise both are null.
        const bool renamed = std::strcmp(m_name.GetName(), GetSavedName()) != 0;
        code = KivCallApi(&answer, [&](KivStatusList* apiStatus) {
            return ClientApiSetField(server->GetControl(), formName.text, GetFieldId(),
                renamed ? m_name.GetName() : nullptr, renamed ? mapping : nullptr, hasOption ? &option : nullptr,
                &createMode, &fieldOption, defaultValue, withPermissions ? &permissions : nullptr,
                withLimit ? &limit : nullptr, &display, helpText, owner, GetDiaryEntry().CStr(), saveMode, apiStatus);
        });
        // The status field's permissions follow those of the status history field; a
        // refusal there fails the save, so that the two never silently differ.
        if (code < 2 && GetFieldId() == kStatusHistoryFieldId && withPermissions) {
            // The result replaces that of the first call. If this one is refused, the modified
            // mark stays set and the next save sends both again.
            code = KivCallApi(&answer, [&](KivStatusList* apiStatus) {
                return ClientApiSetField(server->GetControl(), formName.text, kStatusFieldId, nullptr, nullptr,
                    nullptr, &createMode, &fieldOption, nullptr, &permissions, nullptr, nullptr, nullptr, nullptr,
                    nullptr, KIV_FIELD_SAVE_ALL, apiStatus);
            });
        }
    } else if (!change) {
        // Passed by address so the server can write the id it gave, for instance when the field
        // had 0. It is taken over only on success, so a failed creation leaves the old id.
        uint32_t id = GetFieldId();
        code = KivCallApi(&answer, [&](KivStatusList* apiStatus) {
            return ClientApiCreateField(server->GetControl(), formName.text, &id, createFlag, m_name.GetName(),
                mapping, GetApiDataType(), option, createMode, fieldOption, defaultValue, &permissions, &limit,
                &display, helpText, owner, GetDiaryEntry().CStr(), apiStatus);
        });
        if (code < 2) {
            SetId(id);
        }
    }
    if (status != nullptr) {
        *status = answer;
    }
    if (code >= 2) {
        return false;
    }
    // Also reached when nothing had to be sent, as code is then still 0. After a failure the marks
    // and the diary entry stay as they were, so a retry sends the same change; after success the
    // entry is emptied so it is not sent twice.
    m_loaded = true;
    m_modified = false;
    SetDiaryEntry(CGNString());
    return true;
}

// Sends the complete list of display instances in one set call with the other parts null, and
// without the character set probe of SaveToServer. The modified mark stays, so other pending
// changes still go with the next full save.
bool CKivBaseField::SaveDisplayInstances(const CKivNameType& form, CKivServer* server, CKivStatusList* status)
{
    if (server == nullptr) {
        return false;
    }
    OSKeepAwake awake(1);
    CFormBuffer formName(form);
    KivDisplayInstanceList display{};
    if (!DispInstList().ToApi(&display)) {
        return false;
    }
    return KivCallApi(status, [&](KivStatusList* apiStatus) {
        return ClientApiSetField(server->GetControl(), formName.text, GetFieldId(), nullptr, nullptr, nullptr,
            nullptr, nullptr, nullptr, nullptr, nullptr, &display, nullptr, nullptr, nullptr, KIV_FIELD_SAVE_ALL,
            apiStatus);
    }) < 2;
}

// Only the server's field is removed. This object keeps its id, its marks and its contents, and
// its owner still has to delete it.
bool CKivBaseField::DeleteFromServer(const CKivNameType& form, CKivServer* server, uint32_t deleteOption,
    CKivStatusList* status)
{
    if (server == nullptr) {
        return false;
    }
    OSKeepAwake awake(1);
    CFormBuffer formName(form);
    return KivCallApi(status, [&](KivStatusList* apiStatus) {
        return ClientApiDeleteField(server->GetControl(), formName.text, GetFieldId(), deleteOption, apiStatus);
    }) < 2;
}

// Without a server, out keeps what the caller had in it, so a caller that needs an empty list must
// clear it first.
void CKivCurrencyField::TakeServerCurrencies(CKivCurrencyDetailList& out) const
{
    if (m_server != nullptr) {
        out = *m_server->GetCurrencyDetails();
    }
}
