#pragma once

#include <cstdint>

class CKivEntryId;
class CKivEntryListFieldList;
class CKivEntryListList;
class CKivFieldValueList;
class CKivInternalId;
class CKivInternalIdList;
class CKivNameList;
class CKivNameType;
class CKivQualifierStruct;
class CKivSortList;
class CKivStatusList;
struct KivEntryIdStruct;
struct KivEntryListFieldValueList;
struct KivEntryListList;
struct KivSortList;

// Entries of forms and the server's named texts. A part of the connection (kivserver_entry.cpp):
// CKivServer derives from it, and it holds no data, so that the connection still begins with its
// control record.
class CKivServerEntryPart
{
public:
    // Each replaces the caller's status list with the call's, except SetEntry, which appends
    // it. Values are converted to the server's text form in a copy before they are sent, and
    // read values to the client's form.

    // The ids and row texts of the entries that match; out is filled from whatever the
    // server answered, also on failure. Without fields the rows hold the server's default
    // text.
    [[nodiscard]] bool GetEntryList(const CKivNameType& form, CKivQualifierStruct& qualifier, CKivEntryListList& out,
        CKivStatusList* status, const KivSortList* sort, uint32_t maxEntries, CKivEntryListFieldList* fields,
        uint32_t* matchCount, uint32_t firstEntry, bool option);
    // The ids and field values of the entries that match, from the first match on, into the
    // caller's list, which the caller releases with ClientApiFreeEntryListFieldValueList.
    [[nodiscard]] bool GetEntryListWithFields(const CKivNameType& form, CKivQualifierStruct& qualifier,
        uint32_t* matchCount, KivEntryListFieldValueList* out, CKivSortList& sort, CKivStatusList* status,
        CKivEntryListFieldList* fields, uint32_t maxEntries, bool option);
    // The same answer built from an entry-list query and a read of the entries found; false
    // when an entry found is gone by the read. No match leaves out empty.
    [[nodiscard]] bool GetEntryListWithFieldsByIds(const CKivNameType& form, CKivQualifierStruct& qualifier,
        uint32_t* matchCount, KivEntryListFieldValueList* out, CKivSortList& sort, CKivStatusList* status,
        CKivEntryListFieldList* fields, uint32_t maxEntries);
    // As GetEntryListWithFields from the given first match on.
    [[nodiscard]] bool GetEntryListWithFieldsEx(const CKivNameType& form, CKivQualifierStruct& qualifier,
        KivEntryListFieldValueList* out, uint32_t* matches, CKivSortList& sort, CKivStatusList* status,
        uint32_t first, CKivEntryListFieldList* fields, uint32_t maximum, bool flag);
    // The entry-list query of the second kind; the words and the flag pass unchanged. The
    // caller releases out with ClientApiFreeEntryList.
    [[nodiscard]] bool GetListEntryB(const CKivNameType& form, CKivQualifierStruct& qualifier, KivEntryListList* out,
        CKivStatusList* status, uint32_t word5, CKivEntryListFieldList* fields, uint32_t word7, bool flag);
    // The values of the given fields of an entry (an empty list: all).
    [[nodiscard]] bool GetEntry(const CKivNameType& form, CKivEntryId& id, CKivInternalIdList& fieldIds,
        CKivFieldValueList& out, CKivStatusList* status);
    // As GetEntry; the values go in the text form they hold.
    [[nodiscard]] bool GetEntryByValues(const CKivNameType& form, KivEntryIdStruct id, CKivFieldValueList& values,
        CKivInternalIdList& fieldIds, CKivFieldValueList& out, CKivStatusList* status);
    // The value of one field of an entry into the caller's value record; 1 on success, else 0.
    [[nodiscard]] int GetEntryField(const CKivNameType& form, CKivEntryId& id, void* out, CKivStatusList* status,
        CKivInternalId fieldId);
    [[nodiscard]] bool CreateEntry(const CKivNameType& form, const CKivFieldValueList& values, CKivEntryId& newId,
        CKivStatusList* status);
    [[nodiscard]] bool SetEntry(const CKivNameType& form, CKivEntryId& id, const CKivFieldValueList& values, int32_t option,
        CKivStatusList* status);
    [[nodiscard]] bool DeleteEntry(const CKivNameType& form, CKivEntryId& id, CKivStatusList* status);

    // Named texts of the server. Each fills the caller's status list only on failure.
    [[nodiscard]] bool GetNameList172(CKivNameList& out, CKivStatusList* status);
    [[nodiscard]] bool GetNameForName(const CKivNameType* name, CKivNameType& out, CKivStatusList* status);
    [[nodiscard]] bool SetNameForName(const CKivNameType* name, const CKivNameType* value, CKivStatusList* status);

protected:
    // Made, copied and destroyed only as a base of CKivServer (KivServerOf needs one).
    CKivServerEntryPart() = default;
    CKivServerEntryPart(const CKivServerEntryPart&) = default;
    CKivServerEntryPart& operator=(const CKivServerEntryPart&) = default;
    ~CKivServerEntryPart() = default;
};
