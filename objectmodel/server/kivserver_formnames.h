#pragma once

#include <cstdint>

class CKivError;
class CKivInternalIdList;
class CKivNameList;
class CKivNameType;
class CKivStatusList;
struct KivInternalIdList;

// Form names by form type, and field ids. A part of the connection (kivserver_formnames.cpp):
// CKivServer derives from it, and it holds no data, so that the connection still begins with its
// control record.
class CKivServerFormNamesPart
{
public:
    // The connection keeps, per form type 1, 2, 6, 8 and 3, the form names and the second
    // name list of the property variant of the list, filled together by
    // RefreshFormNameCaches for one query (hidden forms, pruning, changedSince, extra, the
    // login). A kept pair answers only that query. The error object, when given, is pointed
    // at the last-status list and told of a failure.

    // The names of the forms of the selection (0 to 6, see GetFormTypeSelection), sorted;
    // out is emptied first. With pruneA and pruneB, forms the user cannot read are left out;
    // propText and propValue (when given, and not 0) keep only forms holding those values
    // of KIV_PROPERTY_NAME_TEXT and KIV_PROPERTY_NUMBER_FILTER. Answered from the kept lists only for an unfiltered
    // query like theirs; never changes them.
    [[nodiscard]] bool GetFormNames(CKivNameList& out, unsigned selection, CKivError* error, bool hidden, bool pruneA,
        bool pruneB, uint32_t changedSince, bool force, const char* propText, int32_t propValue);
    // The kept pairs of the selection, the first lists into out and the second into out2 (not
    // sorted), refreshed first unless they answer this query.
    [[nodiscard]] bool GetCachedFormNames(CKivNameList& out, unsigned selection, int32_t extra, CKivNameList& out2,
        CKivError* error, bool hidden, bool pruneA, bool pruneB, uint32_t changedSince, bool force);
    // Reads every form type that the server's version knows into the kept pairs; false, with
    // the pairs marked invalid, when a read fails.
    [[nodiscard]] bool RefreshFormNameCaches(CKivError* error, bool hidden, bool pruneA, bool pruneB, uint32_t changedSince,
        bool withProp, int32_t extra);
    // The forms of one type in the server's order, and with withProp the second name list
    // entry for entry; on failure both lists stay as they were.
    [[nodiscard]] bool GetFormNamesOfType(uint32_t typeCode, CKivNameList& names, CKivError* error, bool hidden, bool pruneA,
        bool pruneB, uint32_t changedSince, bool withProp, int32_t extra, CKivNameList& names2);
    // Removes each form that the server does not answer a read of without a message (a
    // warning counts), and with parallel the entry of the same place of names2. True.
    [[nodiscard]] bool RemoveUnreadableForms(CKivNameList& names, bool parallel, CKivNameList* names2);
    // The forms that hold all the fields, in the server's order; out unchanged on failure.
    [[nodiscard]] bool GetFormNamesByFieldIds(KivInternalIdList* fieldIds, CKivNameList& out, CKivError* error,
        uint32_t changedSince);
    // The ids of the form's fields, in the server's order; the filter words pass unchanged.
    // The status goes to the last-status list.
    [[nodiscard]] bool GetFormFieldIds(const CKivNameType& form, CKivInternalIdList& out, uint32_t filter1, uint32_t filter2);
    // Whether the server answers a read of the form (a warning counts); the call's status
    // replaces the caller's list. A quick question: no keep-awake and no timing.
    [[nodiscard]] bool CheckFormExists(const char* form, CKivStatusList* status);

protected:
    // Made, copied and destroyed only as a base of CKivServer (KivServerOf needs one).
    CKivServerFormNamesPart() = default;
    CKivServerFormNamesPart(const CKivServerFormNamesPart&) = default;
    CKivServerFormNamesPart& operator=(const CKivServerFormNamesPart&) = default;
    ~CKivServerFormNamesPart() = default;
};
