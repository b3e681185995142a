/*
 * Builds API field values from texts and numbers, and reads numbers and texts back out of them.
 * The Add methods append records to CKivDistValues, which owns the blocks behind them until MoveTo
 * hands them to the caller's list; the destructor frees whatever was not handed over. A failed
 * copy is only remembered while adding and is reported once, by MoveTo.
 */
#include "objectmodel/objects/kivdistentry.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/kivapi/kivalloc.h"
#include "platform/kivapi/kivcopy_util.h"
#include "platform/kivapi/kivdatatype.h"
#include "platform/ncmn/gnnumber.h"

bool KivDistSetValueFromText(KivValueStruct& value, const char* text)
{
    switch (value.dataType) {
    case KIV_DATA_TYPE_INTEGER:
        value.u.intVal = text != nullptr ? OSStrToInt32(text) : 0;
        return true;
    case KIV_DATA_TYPE_CHAR:
    case KIV_DATA_TYPE_DIARY:
        return KivDupText(value.u.charVal, text);
    case KIV_DATA_TYPE_ENUM:
        value.u.enumVal = text != nullptr ? OSStrToUInt32(text) : 0;
        return true;
    case KIV_DATA_TYPE_ATTACH: {
        // Set before anything can fail, so that an early return leaves the value owning nothing.
        value.u.attachVal = nullptr;
        if (text == nullptr) {
            return true;
        }
        auto* attach = KivHeapNew<KivAttachStruct>();
        if (attach == nullptr || !KivDupText(attach->name, text)) {
            KivApiRelease(attach);
            return false;
        }
        value.u.attachVal = attach;
        return true;
    }
    default:
        return true;
    }
}

// Signed values are cast, so an integer of -1 comes back as 4294967295.
uint32_t KivDistNumber(const KivValueStruct& value, uint32_t fallback)
{
    switch (value.dataType) {
    case KIV_DATA_TYPE_INTEGER:
        return static_cast<uint32_t>(value.u.intVal);
    case KIV_DATA_TYPE_ENUM:
        return value.u.enumVal;
    case KIV_DATA_TYPE_TIME:
        return static_cast<uint32_t>(value.u.timeVal);
    case KIV_DATA_TYPE_ULONG:
        return value.u.ulongVal;
    default:
        return fallback;
    }
}

const char* KivDistText(const KivValueStruct& value)
{
    return KivIsCharValueType(value.dataType) ? value.u.charVal : nullptr;
}

CKivDistValues::~CKivDistValues()
{
    KivFieldValueList list{static_cast<uint32_t>(m_items.size()), m_items.data()};
    for (uint32_t i = 0; i < list.numItems; ++i) {
        // The records sit in the vector's own storage, so only what each value points to is freed.
        ClientApiFreeValue(&list.fieldValueList[i].value, false);
    }
}

void CKivDistValues::Add(uint32_t fieldId, uint32_t dataType, const char* text)
{
    KivFieldValueStruct item{};
    item.fieldId = fieldId;
    item.value.dataType = dataType;
    if (!KivDistSetValueFromText(item.value, text)) {
        // The record is still appended, owning nothing, and the flag makes MoveTo refuse the whole
        // list.
        m_failed = true;
    }
    m_items.push_back(item);
}

void CKivDistValues::AddNumber(uint32_t fieldId, uint32_t dataType, int32_t number)
{
    // The longest result, -2147483648, takes 11 characters and a null byte, so it fits.
    char text[16];
    std::snprintf(text, sizeof text, "%d", number);
    Add(fieldId, dataType, text);
}

void CKivDistValues::AddNull(uint32_t fieldId)
{
    KivFieldValueStruct item{};
    item.fieldId = fieldId;
    item.value.dataType = KIV_DATA_TYPE_NULL;
    m_items.push_back(item);
}

bool CKivDistValues::MoveTo(KivFieldValueList& out)
{
    // Frees the old contents even when the move then fails, so out must be a valid or zeroed list
    // on entry.
    ClientApiFreeFieldValueList(&out, false);
    if (m_failed) {
        return false;
    }
    // The extra record keeps the size above zero for an empty list, so null can only mean that
    // memory ran out.
    auto* items = KivHeapNewArray<KivFieldValueStruct>(m_items.size() + 1);
    if (items == nullptr) {
        return false;
    }
    std::memcpy(items, m_items.data(), m_items.size() * sizeof(KivFieldValueStruct));
    out.numItems = static_cast<uint32_t>(m_items.size());
    out.fieldValueList = items;
    // The byte copy passed the pointers on. Clearing drops the records without freeing their
    // blocks, which the destructor would otherwise free a second time.
    m_items.clear();
    return true;
}

CKivDistObject::CKivDistObject(CKivServer* server, const char* formName)
    : m_server(server), m_formName(formName)
{
}

// The memberwise copy takes the server pointer and the entry id too, so both objects refer to the
// same entry.
CKivDistObject::CKivDistObject(const CKivDistObject& other) = default;
CKivDistObject& CKivDistObject::operator=(const CKivDistObject& other) = default;
CKivDistObject::~CKivDistObject() = default;
