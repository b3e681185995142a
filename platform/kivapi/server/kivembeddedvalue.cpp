/*
 * Converts values between the client API's C records and the model's standard containers. Reading
 * copies a record's payload out and takes no ownership of its blocks. Writing picks the union
 * member by data type, allocates API blocks and hangs each on the record before filling it, so
 * that a failure at any depth only returns false and the outermost function frees what was built.
 * Property lists are built on the same two value converters.
 */
#include "platform/kivapi/server/kivembeddedvalue.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include "platform/kivapi/kivalloc.h"
#include "platform/kivapi/kivcopy_util.h"
#include "platform/kivapi/kivdatatype.h"

namespace {

// A location type whose path holds the attachment's bytes, their count in reserved.
constexpr int32_t kInlineBytes = 2;

// Keeps a null text apart from an empty one, so that each can go back out as it came in.
std::optional<std::string> TextOf(const char* text)
{
    return text != nullptr ? std::optional<std::string>(text) : std::nullopt;
}

void ReadAttachment(const KivAttachStruct& record, CKivEmbeddedAttachment& out)
{
    out.name = TextOf(record.name);
    out.origSize = record.origSize;
    out.compSize = record.compSize;
    out.locType = record.locType;
    out.reserved = record.reserved;
    // Inline bytes may contain zeros, so their length comes from reserved and not from a
    // terminator.
    if (record.locType == kInlineBytes && record.reserved != 0 && record.filePath != nullptr) {
        out.filePath = std::string(record.filePath, record.reserved);
    } else {
        out.filePath = TextOf(record.filePath);
    }
}

// Spreads the currency over the general fields of the value: the amount goes to text and the
// conversion date to number. A null amount becomes an empty text.
void ReadCurrency(const KivCurrencyStruct& record, CKivEmbeddedValue& out)
{
    out.text = record.value != nullptr ? record.value : "";
    // The code is a fixed field that may be filled to its last byte without a terminator, so
    // strnlen bounds the read.
    out.currencyCode = std::string(record.currencyCode, strnlen(record.currencyCode, sizeof record.currencyCode));
    out.number = record.conversionDate;
    const KivFuncCurrencyList& list = record.funcList;
    for (uint32_t i = 0; list.funcCurrencyList != nullptr && i < list.numItems; ++i) {
        const KivFuncCurrencyStruct& item = list.funcCurrencyList[i];
        out.functional.emplace_back(item.value != nullptr ? item.value : "",
            std::string(item.currencyCode, strnlen(item.currencyCode, sizeof item.currencyCode)));
    }
}

// A text of API blocks; an absent text stays null.
bool PutText(const std::optional<std::string>& text, char*& out)
{
    return !text || (out = KivPoolStrNDup(KivPool::Api, text->data(), text->size())) != nullptr;
}

// A currency code into its fixed field, terminated.
void PutCode(const std::string& code, char (&out)[KIV_CURRENCY_CODE_SIZE])
{
    // Clearing the field first and copying at most one byte less than its size keeps the last byte
    // zero. In a field of 4 bytes, a code of 5 characters would be cut to 3.
    std::memset(out, 0, sizeof out);
    std::memcpy(out, code.data(), std::min(code.size(), sizeof out - 1));
}

bool PutCurrency(const CKivEmbeddedValue& value, KivCurrencyStruct& out)
{
    PutCode(value.currencyCode, out.currencyCode);
    out.conversionDate = value.number;
    // An empty amount is left without a block, and ReadCurrency turns a null amount back into an
    // empty text.
    if (!value.text.empty() && (out.value = KivApiStrDup(value.text.c_str())) == nullptr) {
        return false;
    }
    if (value.functional.empty()) {
        return true;
    }
    KivFuncCurrencyList& list = out.funcList;
    if ((list.funcCurrencyList = KivApiNewArray<KivFuncCurrencyStruct>(value.functional.size())) == nullptr) {
        return false;
    }
    // The count is set before the amounts are filled, so a list given up midway already carries it
    // when KivEmbeddedPutValue frees the record.
    list.numItems = static_cast<uint32_t>(value.functional.size());
    for (std::size_t i = 0; i < value.functional.size(); ++i) {
        const auto& [amount, code] = value.functional[i];
        PutCode(code, list.funcCurrencyList[i].currencyCode);
        if (!amount.empty() && (list.funcCurrencyList[i].value = KivApiStrDup(amount.c_str())) == nullptr) {
            return false;
        }
    }
    return true;
}

// Fills the union member that belongs to the data type. It frees nothing itself: on false, the
// blocks made so far hang on the record for KivEmbeddedPutValue to free. The record must come in
// zeroed with its data type set.
bool PutParts(const CKivEmbeddedValue& value, KivValueStruct& out)
{
    switch (value.dataType) {
    case KIV_DATA_TYPE_NULL:
        return true;
    case KIV_DATA_TYPE_REAL:
        out.u.realVal = value.real;
        return true;
    case KIV_DATA_TYPE_COORDS: {
        // The new block goes into the record at once, so that it is not lost if copying the items
        // fails.
        KivCoordList* list = out.u.coordListVal = KivApiNew<KivCoordList>();
        return list != nullptr
            && KivCopyItems(list->coords, list->numItems, value.coords.data(), static_cast<uint32_t>(value.coords.size()),
                KivPool::Api);
    }
    case KIV_DATA_TYPE_BYTES: {
        KivByteList* list = out.u.byteListVal = KivApiNew<KivByteList>();
        if (list == nullptr) {
            return false;
        }
        list->type = value.byteType;
        return KivCopyItems(list->bytes, list->numItems, value.bytes.data(), static_cast<uint32_t>(value.bytes.size()),
            KivPool::Api);
    }
    case KIV_DATA_TYPE_ATTACH: {
        KivAttachStruct* record = out.u.attachVal = KivApiNew<KivAttachStruct>();
        if (record == nullptr) {
            return false;
        }
        const CKivEmbeddedAttachment& attachment = value.attachment;
        record->origSize = attachment.origSize;
        record->compSize = attachment.compSize;
        record->locType = attachment.locType;
        record->reserved = attachment.reserved;
        return PutText(attachment.name, record->name) && PutText(attachment.filePath, record->filePath);
    }
    case KIV_DATA_TYPE_CURRENCY:
        return (out.u.currencyVal = KivApiNew<KivCurrencyStruct>()) != nullptr && PutCurrency(value, *out.u.currencyVal);
    default:
        if (KivValueHoldsText(value.dataType)) {
            // An empty text still asks for a block, because a null pointer here means failure and
            // would be read back as the null value.
            return (out.u.charVal = KivApiStrDup(value.text.c_str())) != nullptr;
        }
        // The remaining kinds use only the first four bytes of the union; the rest stay zero from
        // the clearing in KivEmbeddedPutValue.
        std::memcpy(&out.u, &value.number, sizeof value.number);
        return true;
    }
}

} // namespace

CKivEmbeddedValue CKivEmbeddedValue::Integer(int32_t value)
{
    CKivEmbeddedValue made;
    made.dataType = KIV_DATA_TYPE_INTEGER;
    made.number = value;
    return made;
}

CKivEmbeddedValue CKivEmbeddedValue::Text(std::string value)
{
    CKivEmbeddedValue made;
    made.dataType = KIV_DATA_TYPE_CHAR;
    made.text = std::move(value);
    return made;
}

// Starts from a fresh value, so nothing of an earlier payload survives. A null payload pointer
// leaves the data type with an empty payload, except for the text kinds, which become the null
// value.
void KivEmbeddedReadValue(const KivValueStruct& record, CKivEmbeddedValue& out)
{
    out = CKivEmbeddedValue{};
    out.dataType = record.dataType;
    switch (record.dataType) {
    case KIV_DATA_TYPE_NULL:
        break;
    case KIV_DATA_TYPE_REAL:
        out.real = record.u.realVal;
        break;
    case KIV_DATA_TYPE_COORDS:
        if (const KivCoordList* list = record.u.coordListVal; list != nullptr && list->coords != nullptr) {
            out.coords.assign(list->coords, list->coords + list->numItems);
        }
        break;
    case KIV_DATA_TYPE_BYTES:
        if (const KivByteList* list = record.u.byteListVal; list != nullptr) {
            out.byteType = list->type;
            if (list->bytes != nullptr) {
                out.bytes.assign(list->bytes, list->bytes + list->numItems);
            }
        }
        break;
    case KIV_DATA_TYPE_ATTACH:
        if (record.u.attachVal != nullptr) {
            ReadAttachment(*record.u.attachVal, out.attachment);
        }
        break;
    case KIV_DATA_TYPE_CURRENCY:
        if (record.u.currencyVal != nullptr) {
            ReadCurrency(*record.u.currencyVal, out);
        }
        break;
    default:
        if (!KivValueHoldsText(record.dataType)) {
            // A byte copy takes the word as it is stored, whichever 32-bit member of the union the
            // kind uses.
            std::memcpy(&out.number, &record.u, sizeof out.number);
        } else if (record.u.charVal == nullptr) {
            // A null text is the null value, not an empty text.
            out.dataType = KIV_DATA_TYPE_NULL;
        } else {
            out.text = record.u.charVal;
        }
        break;
    }
}

// Overwrites the record without freeing what it held, so it must not own any blocks on entry. On
// success the new blocks belong to the holder of the record.
bool KivEmbeddedPutValue(const CKivEmbeddedValue& value, KivValueStruct& out)
{
    std::memset(&out, 0, sizeof out);
    out.dataType = value.dataType;
    if (!PutParts(value, out)) {
        ClientApiFreeValue(&out, false);
        return false;
    }
    return true;
}

// Reads each entry through the value part of the property; the reset in KivEmbeddedReadValue
// touches only that part, and the id is set separately.
std::vector<CKivEmbeddedProp> KivEmbeddedReadProps(const KivPropList* list)
{
    std::vector<CKivEmbeddedProp> props;
    for (uint32_t i = 0; list != nullptr && list->props != nullptr && i < list->numItems; ++i) {
        CKivEmbeddedProp prop;
        KivEmbeddedReadValue(list->props[i].value, prop);
        prop.id = list->props[i].prop;
        props.push_back(std::move(prop));
    }
    return props;
}

bool KivEmbeddedPutProps(const std::vector<CKivEmbeddedProp>& props, KivPropList& out)
{
    // An empty list goes out as a null array with a count of zero, with no block to free.
    std::memset(&out, 0, sizeof out);
    if (props.empty()) {
        return true;
    }
    if ((out.props = KivApiNewArray<KivPropStruct>(props.size())) == nullptr) {
        return false;
    }
    for (const CKivEmbeddedProp& prop : props) {
        // The count rises one entry at a time, so it covers only the entries reached. If the
        // second of three values fails, it stands at 2 and the free does not look at the third.
        KivPropStruct& entry = out.props[out.numItems++];
        entry.prop = prop.id;
        if (!KivEmbeddedPutValue(prop, entry.value)) {
            ClientApiFreePropList(&out, false);
            return false;
        }
    }
    return true;
}
