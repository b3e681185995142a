#pragma once

#include <cstdint>

class CKivBaseFieldList;
class CKivInternalId;
class CKivInternalIdList;
class CKivNameType;
class CKivStatusList;
struct KivInternalIdList;

// Parts of a field definition that GetFormFields asks for.
enum : uint32_t {
    KIV_FIELD_PART_NAME = 1,
    KIV_FIELD_PART_DEFAULT = 2,
    KIV_FIELD_PART_LIMIT = 4,
};

// Field definitions of a form and the form-and-field calls. A part of the connection
// (kivserver_fields.cpp): CKivServer derives from it, and it holds no data, so that the connection
// still begins with its control record.
class CKivServerFieldsPart
{
public:
    // The fields of the ids (null: every field) into out, each with the parts that the word
    // asks for (KIV_FIELD_PART_*); data type and id always come. Servers from version 4.5 on
    // answer one multiple read, whose refusal replaces the caller's status; older servers are
    // read one by one, which needs ids. A field of a data type that no field kind has is left
    // out with a warning (KIV_DECODE_BAD_TYPE) in status. False leaves out empty.
    [[nodiscard]] bool GetFormFields(const CKivNameType& form, CKivInternalIdList* fieldIds, uint32_t parts,
        CKivBaseFieldList& out, CKivStatusList* status);
    // One read per id; a field whose read answers a warning or a refusal is left out, and the
    // refusals' messages are added to status. False when every read was refused (or a field
    // could not be made); out is then empty.
    [[nodiscard]] bool GetFormFieldsOneByOne(const CKivNameType& form, const KivInternalIdList* fieldIds, uint32_t parts,
        CKivBaseFieldList& out, CKivStatusList* status);
    // Calls that address an object of the form by a code and ids; the call's status replaces
    // the caller's list. D fills out from the ids the server answers, also on a refusal.
    [[nodiscard]] bool CallEntryFieldA(int32_t code, const CKivNameType& form, const CKivInternalId& id1, const CKivInternalId& id2,
        int32_t value, CKivStatusList* status);
    [[nodiscard]] bool CallEntryFieldB(int32_t code, const CKivNameType& form, const CKivInternalId& id1, const CKivInternalId& id2,
        int32_t value1, int32_t value2, CKivStatusList* status);
    [[nodiscard]] bool CallEntryFieldC(int32_t code, const CKivNameType& form, const CKivInternalId& id1, const CKivInternalId& id2,
        CKivStatusList* status);
    [[nodiscard]] bool CallEntryFieldD(int32_t code, const CKivNameType& form, const CKivInternalId& id1, const int32_t* value,
        CKivInternalIdList& out, CKivStatusList* status);

protected:
    // Made, copied and destroyed only as a base of CKivServer (KivServerOf needs one).
    CKivServerFieldsPart() = default;
    CKivServerFieldsPart(const CKivServerFieldsPart&) = default;
    CKivServerFieldsPart& operator=(const CKivServerFieldsPart&) = default;
    ~CKivServerFieldsPart() = default;
};
