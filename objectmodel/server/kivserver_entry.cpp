// The server connection's calls on the entries of forms and on the server's named texts.

#include "objectmodel/server/kivserver_entry.h"

#include <cstdlib>
#include <cstring>

#include "objectmodel/server/kivcallbracket.h"
#include "objectmodel/server/kivserver.h"
#include "objectmodel/values/kiventryid.h"
#include "objectmodel/values/kiventrylist.h"
#include "objectmodel/values/kivfieldvalue.h"
#include "objectmodel/values/kivsortlist.h"
#include "objectmodel/values/kvfqual.h"
#include "platform/kivapi/kivalloc.h"
#include "platform/kivapi/kivcalls_entry.h"
#include "platform/ncmn/mbstring.h"
#include "platform/ncmn/osutil.h"

namespace {

// The larger buffer serves the two list calls that use it below and the named texts. CNameBuffer
// copies at most KIV_NAME_SIZE - 1 bytes whatever its size.
constexpr std::size_t kNameBufferSize = 256;

// A form or object name in a zeroed buffer of the API's size.
template <std::size_t Size>
struct CNameBuffer
{
    explicit CNameBuffer(const char* name)
    {
        // The array is zeroed before this body runs, and the copy stops one short of
        // KIV_NAME_SIZE, so a zero byte remains behind the longest name.
        mbstrncpy(text, name, KIV_NAME_SIZE - 1);
    }
    char text[Size] = {};
};

// The entry-list fields in API form, null when none are given; false when they are given
// and their API form cannot be made.
bool ApiFields(CKivEntryListFieldList* fields, KivEntryListFieldList*& out)
{
    out = fields != nullptr ? fields->ToApi() : nullptr;
    // A null result of ToApi has to be told apart from fields that were never given. No fields
    // gives null and true, which lets the call go ahead without columns; fields whose ToApi
    // returns null give false, and the callers stop before asking the server.
    return fields == nullptr || out != nullptr;
}

// The caller's values as they go to the server: a copy in the server's text form, so that
// the caller's list keeps its form and a second call sends the same values.
class CSentValues
{
public:
    // The API form is made from the member copy, so the object has to live until the server call
    // that uses Get has returned. CreateEntry and SetEntry hold it as a local for that reason.
    explicit CSentValues(const CKivFieldValueList& values)
        : m_values(values)
    {
        // The conversion must come before ToApi, or the API form would be made from texts still in
        // the client's form.
        m_values.ToServerFormat();
        m_api = m_values.ToApi();
    }
    // False when the copy lost values on the way.
    bool IsComplete(const CKivFieldValueList& values) const
    {
        // Values can be lost in two places, the copy and its API form, so both counts are compared
        // with the caller's. With 5 values given, 5 copied and 4 in the API form the answer is
        // false, and nothing is sent.
        return m_values.GetCount() == values.GetCount() && m_api->numItems == static_cast<uint32_t>(values.GetCount());
    }
    const KivFieldValueList* Get() const { return m_api; }

private:
    CKivFieldValueList m_values;
    KivFieldValueList* m_api;
};

// The ids of the rows in a list of their own (each with parts of its own); false when memory
// runs out (the list is then released).
bool CopyRowIds(const KivEntryListList& rows, KivEntryIdList& out)
{
    // The ids are copied, not borrowed, because GetEntryListWithFieldsByIds releases the rows
    // before it uses them. It also returns early when there are no rows, so numItems is above 0
    // here.
    out.entryIdList = KivHeapNewArray<KivEntryIdStruct>(rows.numItems);
    if (out.entryIdList == nullptr) {
        return false;
    }
    // Set before the loop, so that the release after a failed copy covers the ids already made.
    out.numItems = rows.numItems;
    for (uint32_t i = 0; i < rows.numItems; ++i) {
        if (!CopyApiEntryId(&out.entryIdList[i], &rows.entryList[i].entryId)) {
            ClientApiFreeEntryIdList(&out, false);
            return false;
        }
    }
    return true;
}

// The field ids of the entry-list fields, or null for all fields.
bool ColumnIds(CKivEntryListFieldList* fields, KivInternalIdList& out)
{
    if (fields == nullptr || fields->GetCount() == 0) {
        // True with out untouched: its count stays 0, which the caller turns into a null pointer
        // to ask for all fields.
        return true;
    }
    out.internalIdList = KivHeapNewArray<uint32_t>(static_cast<std::size_t>(fields->GetCount()));
    if (out.internalIdList == nullptr) {
        return false;
    }
    out.numItems = static_cast<uint32_t>(fields->GetCount());
    for (int i = 0; i < fields->GetCount(); ++i) {
        out.internalIdList[i] = fields->GetAt(i)->GetFieldId();
    }
    return true;
}

// The rows of the result: the ids and the read values, which the rows take over. False when
// memory runs out (out is then empty and the values stay where they were).
bool BuildRows(const KivEntryIdList& ids, KivFieldValueListList& values, KivEntryListFieldValueList& out)
{
    // Built in a local list and handed to out only when complete, so that no failure shows the
    // caller half-made rows.
    KivEntryListFieldValueList rows{};
    rows.entryList = KivHeapNewArray<KivEntryListFieldValueStruct>(ids.numItems);
    if (rows.entryList == nullptr) {
        return false;
    }
    rows.numItems = ids.numItems;
    for (uint32_t i = 0; i < ids.numItems; ++i) {
        KivEntryListFieldValueStruct& row = rows.entryList[i];
        row.entryValues = KivHeapNew<KivFieldValueList>();
        // Everything that can fail happens in this first loop. The values are moved only
        // afterwards, so on failure they still have a single owner, the list they were read into.
        if (row.entryValues == nullptr || !CopyApiEntryId(&row.entryId, &ids.entryIdList[i])) {
            ClientApiFreeEntryListFieldValueList(&rows, false);
            return false;
        }
    }
    for (uint32_t i = 0; i < ids.numItems; ++i) {
        *rows.entryList[i].entryValues = values.valueListList[i];
        // The assignment above copies only the record, so both lists would now point to the same
        // values. Clearing the source leaves the new row as the only owner; without it the
        // caller's wrapper would release values that out still uses.
        values.valueListList[i] = KivFieldValueList{};
    }
    out = rows;
    return true;
}

} // namespace

bool CKivServerEntryPart::GetEntryList(const CKivNameType& form, CKivQualifierStruct& qualifier, CKivEntryListList& out,
    CKivStatusList* status, const KivSortList* sort, uint32_t maxEntries, CKivEntryListFieldList* fields,
    uint32_t* matchCount, uint32_t firstEntry, bool option)
{
    CKivServer& server = KivServerOf(*this);
    OSKeepAwake awake(1);
    const CNameBuffer<KIV_NAME_SIZE> name(form.GetName());
    KivQualifierStruct* apiQualifier = qualifier.GetApiQualifier();
    KivEntryListFieldList* apiFields = nullptr;
    // The qualifier and the fields are put into API form before the call. If either fails, the
    // server is not asked and the status list is not touched.
    if (apiQualifier == nullptr || !ApiFields(fields, apiFields)) {
        return false;
    }
    CKivApiResult<KivEntryListList, ClientApiFreeEntryList> rows;
    const int32_t code = KivCallApi(status, [&](KivStatusList* apiStatus) {
        return ClientApiGetListEntry(&server.m_control, name.text, apiQualifier, apiFields, sort, firstEntry, maxEntries,
            option, rows.Get(), matchCount, apiStatus);
    });
    // The rows come whatever the outcome; a failed call stays failed.
    if (!out.FromApiList(*rows)) {
        return KivAnswerNotKept(status);
    }
    // False here does not mean that out is empty: with code 2 and three rows in the answer, out
    // holds the three rows and the result is false.
    return code < 2;
}

bool CKivServerEntryPart::GetEntryListWithFields(const CKivNameType& form, CKivQualifierStruct& qualifier,
    uint32_t* matchCount, KivEntryListFieldValueList* out, CKivSortList& sort, CKivStatusList* status,
    CKivEntryListFieldList* fields, uint32_t maxEntries, bool option)
{
    // Starts at match 0. The result list and the match count stand in the opposite order in the
    // two methods, so take care when changing either signature.
    return GetEntryListWithFieldsEx(form, qualifier, out, matchCount, sort, status, 0, fields, maxEntries, option);
}

bool CKivServerEntryPart::GetEntryListWithFieldsEx(const CKivNameType& form, CKivQualifierStruct& qualifier,
    KivEntryListFieldValueList* out, uint32_t* matches, CKivSortList& sort, CKivStatusList* status,
    uint32_t first, CKivEntryListFieldList* fields, uint32_t maximum, bool flag)
{
    CKivServer& server = KivServerOf(*this);
    OSKeepAwake awake(1);
    const CNameBuffer<kNameBufferSize> name(form.GetName());
    KivSortList apiSort{};
    KivEntryListFieldList* apiFields = nullptr;
    KivQualifierStruct* apiQualifier = qualifier.GetApiQualifier();
    // The sort list, the fields and the qualifier must all have an API form before the server is
    // asked; one failure ends the call with out and the status list untouched.
    if (!sort.GetApiList(&apiSort) || !ApiFields(fields, apiFields) || apiQualifier == nullptr) {
        return false;
    }
    const int32_t code = KivCallApi(status, [&](KivStatusList* apiStatus) {
        // The server call writes straight into the caller's list, with no wrapper here to release
        // it.
        return ClientApiGetListEntryWithFields(&server.m_control, name.text, apiQualifier, apiFields, &apiSort, first,
            maximum, flag, out, matches, apiStatus);
    });
    return code < 2;
}

// Works in two server calls: the first finds the matching entries in sort order, the second reads
// their values by id. The two answers are then joined by position. An entry can be deleted between
// the calls, which is why the existence flags are checked before any rows are built.
bool CKivServerEntryPart::GetEntryListWithFieldsByIds(const CKivNameType& form, CKivQualifierStruct& qualifier,
    uint32_t* matchCount, KivEntryListFieldValueList* out, CKivSortList& sort, CKivStatusList* status,
    CKivEntryListFieldList* fields, uint32_t maxEntries)
{
    CKivServer& server = KivServerOf(*this);
    OSKeepAwake awake(1);
    const CNameBuffer<KIV_NAME_SIZE> name(form.GetName());
    KivSortList apiSort{};
    KivQualifierStruct* apiQualifier = qualifier.GetApiQualifier();
    // out is tested up front because it is zeroed after the first call and filled at the end.
    if (out == nullptr || !sort.GetApiList(&apiSort) || apiQualifier == nullptr) {
        return false;
    }
    CKivApiResult<KivEntryListList, ClientApiFreeEntryList> rows;
    int32_t code = KivCallApi(status, [&](KivStatusList* apiStatus) {
        // No fields are asked for here, since only the ids of these rows are used; the caller's
        // fields go into the second call.
        return ClientApiGetListEntry(&server.m_control, name.text, apiQualifier, nullptr, &apiSort, 0, maxEntries, 0,
            rows.Get(), matchCount, apiStatus);
    });
    if (code >= 2) {
        return false;
    }
    // No match: an empty answer, never what out held before.
    std::memset(out, 0, sizeof *out);
    // Returning here also keeps an empty id list from being built and sent in the second call.
    if (rows->numItems == 0 || rows->entryList == nullptr) {
        return true;
    }

    CKivApiResult<KivEntryIdList, ClientApiFreeEntryIdList> ids;
    CKivApiResult<KivInternalIdList, ClientApiFreeInternalIdList> columns;
    // Both lists sit in wrappers that release them on every return below, including this one.
    if (!CopyRowIds(*rows, *ids) || !ColumnIds(fields, *columns)) {
        return false;
    }
    // The ids now have their own copies, so the rows can go before the second answer arrives and
    // the two need not be held together.
    rows.Release();
    CKivApiResult<KivBooleanList, ClientApiFreeBooleanList> exists;
    CKivApiResult<KivFieldValueListList, ClientApiFreeFieldValueListList> values;
    code = KivCallApi(status, [&](KivStatusList* apiStatus) {
        // An empty column list is sent as null, which asks for all fields.
        return ClientApiGetMultipleEntries(&server.m_control, name.text, ids.Get(),
            columns->numItems > 0 ? columns.Get() : nullptr, exists.Get(), values.Get(), apiStatus);
    });
    // Ids, flags and values are matched by index alone, so the three counts must agree. For 3 ids,
    // an answer with 3 flags but 2 value lists is refused, as the loops would otherwise read past
    // the shorter list.
    if (code >= 2 || exists->numItems != ids->numItems || values->numItems != ids->numItems) {
        return false;
    }
    for (uint32_t i = 0; i < exists->numItems; ++i) {
        // One missing entry fails the whole call, not just its row: flags 1, 0, 1 give false. out
        // was zeroed above, so the caller sees an empty list, though matchCount may already be set
        // by the first query.
        if (exists->booleanList[i] == 0) {
            return false;
        }
    }
    // The rows take the values out of their list, and the wrappers then release the ids and
    // whatever is left.
    return BuildRows(*ids, *values, *out);
}

bool CKivServerEntryPart::GetListEntryB(const CKivNameType& form, CKivQualifierStruct& qualifier, KivEntryListList* out,
    CKivStatusList* status, uint32_t word5, CKivEntryListFieldList* fields, uint32_t word7, bool flag)
{
    CKivServer& server = KivServerOf(*this);
    OSKeepAwake awake(1);
    const CNameBuffer<kNameBufferSize> name(form.GetName());
    KivEntryListFieldList* apiFields = nullptr;
    KivQualifierStruct* apiQualifier = qualifier.GetApiQualifier();
    // As in the other list calls, a failed conversion returns before the server is asked and
    // leaves out as it was.
    if (!ApiFields(fields, apiFields) || apiQualifier == nullptr) {
        return false;
    }
    const int32_t code = KivCallApi(status, [&](KivStatusList* apiStatus) {
        return ClientApiGetListEntryB(&server.m_control, name.text, apiQualifier, apiFields, word5, flag, out, word7,
            apiStatus);
    });
    return code < 2;
}

bool CKivServerEntryPart::GetEntry(const CKivNameType& form, CKivEntryId& id, CKivInternalIdList& fieldIds,
    CKivFieldValueList& out, CKivStatusList* status)
{
    CKivServer& server = KivServerOf(*this);
    OSKeepAwake awake(1);
    // The old values and the old status go first, so that an early return, such as field ids that
    // cannot be converted, does not leave the answer of a previous call in place.
    out.Free();
    if (status != nullptr) {
        status->Free(true);
    }
    const CNameBuffer<KIV_NAME_SIZE> name(form.GetName());
    KivInternalIdList apiIds{};
    if (!fieldIds.ToApi(&apiIds)) {
        return false;
    }
    CKivApiResult<KivFieldValueList, ClientApiFreeFieldValueList> values;
    const int32_t code = KivCallApi(status, [&](KivStatusList* apiStatus) {
        // The pointer is null when no ids were given, so the count decides between the named
        // fields and all of them.
        return ClientApiGetEntry(&server.m_control, name.text, id.GetApi(), apiIds.numItems > 0 ? &apiIds : nullptr,
            values.Get(), apiStatus);
    });
    if (code >= 2) {
        return false;
    }
    if (!out.FromApiList(*values)) {
        // A copy that stopped halfway is emptied, so that a caller does not take some of the
        // fields for the whole entry.
        out.Free();
        return KivAnswerNotKept(status);
    }
    // Converted only after the copy succeeded, and in the caller's list; the server's answer
    // itself is not changed.
    out.ToClientFormat();
    return true;
}

bool CKivServerEntryPart::GetEntryByValues(const CKivNameType& form, KivEntryIdStruct id, CKivFieldValueList& values,
    CKivInternalIdList& fieldIds, CKivFieldValueList& out, CKivStatusList* status)
{
    CKivServer& server = KivServerOf(*this);
    OSKeepAwake awake(1);
    // Cleared before anything can fail, for the same reason as in GetEntry. values must therefore
    // be a different list from out, or the values to send would be gone before they are read.
    out.Free();
    if (status != nullptr) {
        status->Free(true);
    }
    const CNameBuffer<KIV_NAME_SIZE> name(form.GetName());
    KivInternalIdList apiIds{};
    if (!fieldIds.ToApi(&apiIds)) {
        return false;
    }
    CKivApiResult<KivFieldValueList, ClientApiFreeFieldValueList> read;
    const KivFieldValueList* given = values.ToApi();
    // A shorter API list would send the server fewer values than the caller gave. With 3 values in
    // the list and 2 in the API form the call ends here.
    if (given->numItems != static_cast<uint32_t>(values.GetCount())) {
        return false;
    }
    const int32_t code = KivCallApi(status, [&](KivStatusList* apiStatus) {
        return ClientApiGetEntryByValues(&server.m_control, name.text, &id, given, apiIds.numItems > 0 ? &apiIds : nullptr,
            read.Get(), apiStatus);
    });
    if (code >= 2) {
        return false;
    }
    if (!out.FromApiList(*read)) {
        out.Free();
        return KivAnswerNotKept(status);
    }
    out.ToClientFormat();
    return true;
}

// out has to point to a KivValueStruct: it is cast without a check and handed to the server call,
// which fills it. No copy is made and no text form is converted here, unlike in GetEntry.
int CKivServerEntryPart::GetEntryField(const CKivNameType& form, CKivEntryId& id, void* out, CKivStatusList* status,
    CKivInternalId fieldId)
{
    CKivServer& server = KivServerOf(*this);
    OSKeepAwake awake(1);
    if (status != nullptr) {
        status->Free(true);
    }
    const CNameBuffer<KIV_NAME_SIZE> name(form.GetName());
    const int32_t code = KivCallApi(status, [&](KivStatusList* apiStatus) {
        return ClientApiGetEntryFields(&server.m_control, name.text, id.GetApi(), fieldId.GetId(),
            static_cast<KivValueStruct*>(out), apiStatus);
    });
    // The outcome is turned into 1 or 0, so the API code itself does not reach the caller; details
    // are in the status list.
    return code < 2 ? 1 : 0;
}

bool CKivServerEntryPart::CreateEntry(const CKivNameType& form, const CKivFieldValueList& values, CKivEntryId& newId,
    CKivStatusList* status)
{
    CKivServer& server = KivServerOf(*this);
    OSKeepAwake awake(1);
    const CNameBuffer<KIV_NAME_SIZE> name(form.GetName());
    // The values are copied and converted here, and the caller's list stays unchanged. An
    // incomplete copy stops the call before the server makes an entry with values missing.
    const CSentValues sent(values);
    if (!sent.IsComplete(values)) {
        return false;
    }
    // The wrapper owns the id the server returns and releases it on return, so newId has to take
    // its copy before then.
    CKivApiResult<KivEntryIdStruct, ClientApiFreeEntryId> made;
    const int32_t code = KivCallApi(status, [&](KivStatusList* apiStatus) {
        return ClientApiCreateEntry(&server.m_control, name.text, sent.Get(), made.Get(), apiStatus);
    });
    if (code >= 2) {
        return false;
    }
    newId = *made;
    // An id can have several parts, and one that lost some would not name the new entry: 3 parts
    // answered and 2 kept gives false. The entry exists on the server by then, so this false does
    // not mean that nothing was made.
    return newId.GetPartCount() == made->numItems;
}

bool CKivServerEntryPart::SetEntry(const CKivNameType& form, CKivEntryId& id, const CKivFieldValueList& values,
    int32_t option, CKivStatusList* status)
{
    CKivServer& server = KivServerOf(*this);
    OSKeepAwake awake(1);
    const CNameBuffer<KIV_NAME_SIZE> name(form.GetName());
    const CSentValues sent(values);
    if (!sent.IsComplete(values)) {
        return false;
    }
    // The append rule keeps what the status list already holds, so a caller that sets several
    // entries in a row can gather the statuses in one list. A caller that wants only this call's
    // status empties the list first.
    const int32_t code = KivCallApi({status, KivStatusRule::kAppend}, [&](KivStatusList* apiStatus) {
        return ClientApiSetEntry(&server.m_control, name.text, id.GetApi(), sent.Get(), option, 1, apiStatus);
    });
    return code < 2;
}

bool CKivServerEntryPart::DeleteEntry(const CKivNameType& form, CKivEntryId& id, CKivStatusList* status)
{
    CKivServer& server = KivServerOf(*this);
    OSKeepAwake awake(1);
    const CNameBuffer<KIV_NAME_SIZE> name(form.GetName());
    const int32_t code = KivCallApi(status, [&](KivStatusList* apiStatus) {
        // The option word is fixed at 0; callers of this method cannot choose another.
        return ClientApiDeleteEntry(&server.m_control, name.text, id.GetApi(), 0, apiStatus);
    });
    return code < 2;
}

bool CKivServerEntryPart::GetNameList172(CKivNameList& out, CKivStatusList* status)
{
    CKivServer& server = KivServerOf(*this);
    OSKeepAwake awake(1);
    CKivApiResult<KivNameList, ClientApiFreeNameList> names;
    // With the failure rule a successful call leaves the caller's status list alone, so an earlier
    // status can still be in it. Callers should go by the result, not by an empty list.
    if (KivCallApi({status, KivStatusRule::kOnFailure},
            [&](KivStatusList* apiStatus) { return ClientApiServerCall172(&server.m_control, names.Get(), apiStatus); }) >= 2) {
        return false;
    }
    if (!out.SetFromApi(*names)) {
        // Part of a name list is not returned: out is emptied when the copy fails.
        out.Free(true);
        return KivAnswerNotKept(status);
    }
    return true;
}

bool CKivServerEntryPart::GetNameForName(const CKivNameType* name, CKivNameType& out, CKivStatusList* status)
{
    CKivServer& server = KivServerOf(*this);
    // A null name is refused before the server is asked, and the status list then says nothing
    // about it.
    if (name == nullptr) {
        return false;
    }
    OSKeepAwake awake(1);
    char given[kNameBufferSize] = {};
    // Zeroed, so it reads as an empty text wherever the call writes nothing.
    char answer[kNameBufferSize] = {};
    name->CopyTo(given);
    if (KivCallApi({status, KivStatusRule::kOnFailure},
            [&](KivStatusList* apiStatus) { return ClientApiServerCall173(&server.m_control, given, answer, apiStatus); }) >= 2) {
        return false;
    }
    // out changes only on success; after a refused call it keeps its former name.
    out.SetName(answer);
    return true;
}

bool CKivServerEntryPart::SetNameForName(const CKivNameType* name, const CKivNameType* value, CKivStatusList* status)
{
    CKivServer& server = KivServerOf(*this);
    // Both the name and the value are required. A null value is refused and is not a way to remove
    // a text.
    if (name == nullptr || value == nullptr) {
        return false;
    }
    OSKeepAwake awake(1);
    // Both texts are copied into zeroed local buffers, which stay in place until the call in the
    // return statement has finished.
    char given[kNameBufferSize] = {};
    char text[kNameBufferSize] = {};
    name->CopyTo(given);
    value->CopyTo(text);
    return KivCallApi({status, KivStatusRule::kOnFailure},
               [&](KivStatusList* apiStatus) { return ClientApiServerCall174(&server.m_control, given, text, apiStatus); }) < 2;
}
