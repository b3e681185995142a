/*
 * Holds properties, each an id with a typed value, and lists of them that fall back on defaults. A
 * table of id ranges gives an id its data type; the typed setters check it before they replace the
 * old value, and the getters compare it with the type held. The list finds a property by id,
 * changes it in place or adds it, and reads a missing one from a temporary property filled with
 * the default. Byte and coordinate lists belong to members that the value points into, while texts
 * and attachments are heap copies freed by ReleaseValue.
 */
#include "objectmodel/core/kvfprop.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "objectmodel/core/kvfbytes.h"
#include "objectmodel/core/kvfcoord.h"
#include "objectmodel/core/kvfcursor.h"
#include "objectmodel/core/kvfdecode.h"
#include "objectmodel/core/kvfmemory.h"
#include "objectmodel/core/kvfpropids.h"
#include "objectmodel/core/kvfproptable.h"
#include "platform/kivapi/kivalloc.h"
#include "platform/kivapi/kivcopy_util.h"
#include "platform/kivapi/kivdatatype.h"
#include "platform/kivapi/kivtext.h"
#include "platform/ncmn/gnassert.h"
#include "platform/ncmn/gnnumber.h"
#include "platform/ncmn/mbstring.h"
#include "platform/ncmn/osutil.h"

namespace {

// Reports of both halves name the property file.
const char* const kSource = "kvfstrct";

// A property's value that is a text of its own (character, diary, decimal).
bool HoldsPropText(uint32_t type)
{
    // Both tests are needed: the type must carry a text and must also be one that a property may
    // have.
    return KivValueHoldsText(type) && KivPropertyTakesType(type);
}

// KIV_PROPERTY_MASK, read as an enumeration by older writers, is a bitmask.
void FixBitmaskType(KivPropStruct& prop)
{
    // Only the type changes. Both types keep their number in ulongVal, so the value itself needs
    // no conversion.
    if (prop.prop == KIV_PROPERTY_MASK && prop.value.dataType == KIV_DATA_TYPE_ENUM) {
        prop.value.dataType = KIV_DATA_TYPE_BITMASK;
    }
}

} // namespace

namespace {

// One id range of a table row, both ends included, with the data type of that row.
struct KivTypedRange
{
    uint32_t first;
    uint32_t last;
    uint32_t dataType;
};

// The ranges of the type table sorted by their first id, for a bisection: every property of
// every display instance read is looked up here.
const std::vector<KivTypedRange>& SortedTypeRanges()
{
    static const std::vector<KivTypedRange> ranges = [] {
        std::vector<KivTypedRange> sorted;
        // A row may name several ranges for one data type. Each becomes an entry of its own, so
        // that the search works on a single flat array.
        for (const KivPropTypeRanges& row : KivGetPropTypeTable()) {
            for (const KivPropIdRange& range : row.ids) {
                sorted.push_back({range.first, range.last, row.dataType});
            }
        }
        // The bisection in TypeFromRanges depends on this order. It examines a single range per
        // id, so the ranges must not overlap.
        std::sort(sorted.begin(), sorted.end(),
                  [](const KivTypedRange& a, const KivTypedRange& b) { return a.first < b.first; });
        return sorted;
    }();
    return ranges;
}

// The data types of the ids below kDirectIds, one byte each.
constexpr uint32_t kDirectIds = KIV_DIRECT_PROP_IDS;

// Declared ahead because DirectTypes fills its array with it, while KivGetPropDataType calls it
// for the ids from kDirectIds up.
uint32_t TypeFromRanges(uint32_t propId);

const std::vector<uint8_t>& DirectTypes()
{
    // Filled on the first call and kept until the program ends. C++ runs the initializer of a
    // local static once, even when several threads arrive together.
    static const std::vector<uint8_t> types = [] {
        std::vector<uint8_t> direct(kDirectIds);
        for (uint32_t id = 0; id < kDirectIds; ++id) {
            // The cast keeps the low byte alone, so the data types of these ids must be below 256.
            direct[id] = static_cast<uint8_t>(TypeFromRanges(id));
        }
        return direct;
    }();
    return types;
}

// Finds the last range that starts at or before the id, then checks its end. With ranges 10 to 19
// and 30 to 39, id 25 makes the search stop at the range starting with 30; one step back gives 10
// to 19, and as 25 is above 19 the id has no type. Id 15 takes the same step back and lies inside.
uint32_t TypeFromRanges(uint32_t propId)
{
    const std::vector<KivTypedRange>& ranges = SortedTypeRanges();
    auto after = std::upper_bound(ranges.begin(), ranges.end(), propId,
                                  [](uint32_t id, const KivTypedRange& range) { return id < range.first; });
    // The id lies before the first range, or the table is empty: there is no range to step back
    // to.
    if (after == ranges.begin()) {
        return KIV_DATA_TYPE_NULL;
    }
    --after;
    return propId <= after->last ? after->dataType : KIV_DATA_TYPE_NULL;
}

} // namespace

uint32_t KivGetPropDataType(uint32_t propId)
{
    return propId < kDirectIds ? DirectTypes()[propId] : TypeFromRanges(propId);
}

// Gives out the array itself, one byte per id below KIV_DIRECT_PROP_IDS; callers must keep to that
// bound. The vector does not change once built, so the pointer stays valid.
const uint8_t* KivDirectPropTypes()
{
    return DirectTypes().data();
}

// ---- CKivPropStruct: construction and copies ----

CKivPropStruct::CKivPropStruct()
    : CKivListItemStruct(sizeof(KivPropStruct))
    , m_prop{}
{
}

// Delegates to the default constructor first, because SetFrom calls ReleaseValue, which must find
// a cleared value and not random pointers.
CKivPropStruct::CKivPropStruct(const CKivPropStruct& other)
    : CKivPropStruct()
{
    // Id 0 marks a property that was not filled, so there is no value to copy.
    if (other.m_prop.prop != 0 && !SetFrom(other)) {
        CGN_REPORT(kSource);
    }
    if (other.m_text) {
        m_text = std::make_unique<CGNString>(*other.m_text);
    }
}

CKivPropStruct::CKivPropStruct(const KivPropStruct& entry)
    : CKivPropStruct()
{
    if (entry.prop != 0 && !SetFromApi(&entry)) {
        CGN_REPORT(kSource);
    }
    FixBitmaskType(m_prop);
}

CKivPropStruct::~CKivPropStruct()
{
    ReleaseValue();
}

// The old value is dropped before the copy is made. If the copy fails, this property is left
// without the new value and the failure shows only as a report; Clone is the way to copy that
// returns it.
CKivPropStruct& CKivPropStruct::operator=(const CKivPropStruct& other)
{
    // Without this test ReleaseValue would free the very value that is to be copied.
    if (this == &other) {
        return *this;
    }
    ReleaseValue();
    m_prop = KivPropStruct{};
    if (other.m_prop.prop != 0 && !SetFrom(other)) {
        CGN_REPORT(kSource);
    }
    return *this;
}

CKivListItemStruct* CKivPropStruct::Clone(const CKivListItemStruct* source) const
{
    if (source == nullptr) {
        return KivNew<CKivPropStruct>();
    }
    // Copied through SetFrom rather than the copy constructor, which can only report a value
    // that it could not copy: a list must not take a property without its value.
    const auto& prop = *static_cast<const CKivPropStruct*>(source);
    std::unique_ptr<CKivPropStruct> copy(KivNew<CKivPropStruct>());
    // On failure the unique_ptr deletes the partly filled copy, and null tells the caller that
    // there is no item.
    if (copy == nullptr || (prop.m_prop.prop != 0 && !copy->SetFrom(prop))) {
        return nullptr;
    }
    if (prop.m_text) {
        copy->m_text = std::make_unique<CGNString>(*prop.m_text);
    }
    return copy.release();
}

// Frees what the value owns and makes it a null value; the id stays as it is. The data type
// decides what is freed, so it must agree with the pointer stored whenever this runs.
void CKivPropStruct::ReleaseValue()
{
    KivValueStruct& value = m_prop.value;
    if (HoldsPropText(value.dataType)) {
        KivApiRelease(value.u.charVal);
    } else if (value.dataType == KIV_DATA_TYPE_ATTACH) {
        KivFreeAttach(value.u.attachVal, true);
    }
    // The value merely points into these two lists. It is cleared together with them so that no
    // pointer to a deleted list remains.
    m_bytes.reset();
    m_coords.reset();
    value = KivValueStruct{};
}

// Replaces this property with a copy of the record: texts are duplicated, byte and coordinate
// lists rebuilt, numbers taken over. The type comes from the record and is not compared with the
// id table here; the getters do that later. When a copy fails, the new id is already set and the
// old value is gone.
bool CKivPropStruct::SetFromApi(const KivPropStruct* entry)
{
    if (entry == nullptr) {
        return false;
    }
    // The record is this property's own, so there is nothing to do, and releasing it first would
    // destroy the source.
    if (entry == &m_prop) {
        return true;
    }
    ReleaseValue();
    m_prop.prop = entry->prop;
    const KivValueStruct& from = entry->value;
    KivValueStruct& value = m_prop.value;
    value.dataType = from.dataType;
    switch (from.dataType) {
    case KIV_DATA_TYPE_NULL:
        break;
    case KIV_DATA_TYPE_REAL:
        value.u.realVal = from.u.realVal;
        break;
    case KIV_DATA_TYPE_CHAR:
    case KIV_DATA_TYPE_DIARY:
    case KIV_DATA_TYPE_DECIMAL:
        value.u.charVal = KivHeapStrDup(from.u.charVal);
        // A null source text is no failure; only a real text that could not be duplicated is.
        if (from.u.charVal != nullptr && value.u.charVal == nullptr) {
            return false;
        }
        break;
    case KIV_DATA_TYPE_BYTES:
        // The list is made even when the record has none, so a null source becomes an empty byte
        // list with an API view of its own.
        m_bytes.reset(KivNew<CKivByteList>());
        if (!m_bytes || (from.u.byteListVal != nullptr && !m_bytes->SetFromApi(*from.u.byteListVal))) {
            // Back to the null type, so that no reader takes the unset pointer for a byte list.
            value.dataType = KIV_DATA_TYPE_NULL;
            m_bytes.reset();
            return false;
        }
        value.u.byteListVal = m_bytes->GetApiList();
        break;
    case KIV_DATA_TYPE_COORDS:
        m_coords.reset(KivNew<CKivCoordList>());
        if (!m_coords || (from.u.coordListVal != nullptr && !m_coords->SetFromApi(*from.u.coordListVal))) {
            value.dataType = KIV_DATA_TYPE_NULL;
            m_coords.reset();
            return false;
        }
        value.u.coordListVal = m_coords->GetApiList();
        break;
    case KIV_DATA_TYPE_ATTACH: {
        // Only the name of an attachment is carried over. A null source still gets a record,
        // without a name.
        auto* record = KivHeapNew<KivAttachStruct>();
        if (record == nullptr) {
            value.dataType = KIV_DATA_TYPE_NULL;
            return false;
        }
        // Stored before the name is copied, so that ReleaseValue finds the record and frees it
        // when that copy fails.
        value.u.attachVal = record;
        if (from.u.attachVal != nullptr && !KivDupText(record->name, from.u.attachVal->name)) {
            ReleaseValue();
            return false;
        }
        break;
    }
    default:
        if (KivValueHoldsWord(from.dataType)) {
            value.u.ulongVal = from.u.ulongVal;
        } else {
            // Held without a value.
            CGN_REPORT(kSource);
        }
        break;
    }
    return true;
}

bool CKivPropStruct::SetFrom(const CKivPropStruct& other)
{
    // The other's lists are its members; the API view of them is all SetFromApi needs.
    return SetFromApi(&other.m_prop);
}

// Writes a flat copy: the target's texts and lists are still the ones this property owns. The
// target must not free them, nor be used after this value changes. CopyDeep makes separate ones.
bool CKivPropStruct::CopyTo(void* target) const
{
    if (target == nullptr) {
        return false;
    }
    std::memset(target, 0, m_size);
    if (!KivPropertyTakesType(m_prop.value.dataType)) {
        CGN_REPORT(kSource);
        return false;
    }
    std::memcpy(target, &m_prop, sizeof m_prop);
    return true;
}

bool CKivPropStruct::CopyDeep(KivPropStruct* target) const
{
    if (target == nullptr) {
        return false;
    }
    *target = KivPropStruct{};
    if (!KivPropertyTakesType(m_prop.value.dataType)) {
        CGN_REPORT(kSource);
        return false;
    }
    // Built in a local record, so that the target stays empty unless the whole value was copied.
    KivPropStruct copy{};
    copy.prop = m_prop.prop;
    if (!KivCopyValue(&copy.value, &m_prop.value)) {
        CGN_REPORT(kSource);
        return false;
    }
    *target = copy;
    return true;
}

// ---- typed setters ----

bool CKivPropStruct::CheckSet(uint32_t id, uint32_t typeA, uint32_t typeB, uint32_t typeC,
                              uint32_t typeD) const
{
    const uint32_t type = KivGetPropDataType(id);
    // The null type is ruled out first. An id that the table does not know therefore fails, even
    // if one of the type arguments is the null type.
    if (type != KIV_DATA_TYPE_NULL && (type == typeA || type == typeB || type == typeC || type == typeD)) {
        return true;
    }
    CGN_REPORT(kSource);
    return false;
}

// The point of no return of a typed setter: it frees the old value and sets the new id and type.
// Whatever can fail, and any copy of the caller's data, has to come before it.
void CKivPropStruct::Store(uint32_t id)
{
    ReleaseValue();
    m_prop.prop = id;
    m_prop.value.dataType = KivGetPropDataType(id);
}

// Takes character and diary ids. A decimal id is refused here, although SetFromApi and GetText
// handle that type.
int CKivPropStruct::SetText(uint32_t id, const char* text)
{
    if (!CheckSet(id, KIV_DATA_TYPE_CHAR, KIV_DATA_TYPE_DIARY)) {
        return KIV_PROP_FAILED;
    }
    // Copied before Store, so the old value survives a failed copy and the text passed in may be
    // that old value itself.
    char* copy = KivHeapStrDup(text);
    if (text != nullptr && copy == nullptr) {
        CGN_REPORT(kSource);
        return KIV_PROP_FAILED;
    }
    Store(id);
    m_prop.value.u.charVal = copy;
    return KIV_PROP_STORED;
}

int CKivPropStruct::SetLong(uint32_t id, int32_t value)
{
    if (!CheckSet(id, KIV_DATA_TYPE_KEYWORD, KIV_DATA_TYPE_INTEGER)) {
        return KIV_PROP_FAILED;
    }
    Store(id);
    m_prop.value.u.intVal = value;
    return KIV_PROP_STORED;
}

int CKivPropStruct::SetULong(uint32_t id, uint32_t value)
{
    if (!CheckSet(id, KIV_DATA_TYPE_ENUM, KIV_DATA_TYPE_BITMASK, KIV_DATA_TYPE_ULONG)) {
        return KIV_PROP_FAILED;
    }
    Store(id);
    m_prop.value.u.ulongVal = value;
    return KIV_PROP_STORED;
}

// Integer ids are accepted here as well as in SetLong, so a time can be stored under an id that
// the table lists as a plain integer.
int CKivPropStruct::SetTime(uint32_t id, int32_t value)
{
    if (!CheckSet(id, KIV_DATA_TYPE_INTEGER, KIV_DATA_TYPE_TIME, KIV_DATA_TYPE_DATE, KIV_DATA_TYPE_TIME_OF_DAY)) {
        return KIV_PROP_FAILED;
    }
    Store(id);
    m_prop.value.u.timeVal = value;
    return KIV_PROP_STORED;
}

int CKivPropStruct::SetReal(uint32_t id, double value)
{
    if (!CheckSet(id, KIV_DATA_TYPE_REAL)) {
        return KIV_PROP_FAILED;
    }
    Store(id);
    m_prop.value.u.realVal = value;
    return KIV_PROP_STORED;
}

int CKivPropStruct::SetCoords(uint32_t id, const KivCoordList* coords)
{
    if (!CheckSet(id, KIV_DATA_TYPE_COORDS)) {
        return KIV_PROP_FAILED;
    }
    // Filled apart from the property: a failure leaves the old value alone, and coords may be the
    // list the property holds now. Null coords give an empty list.
    auto list = std::unique_ptr<CKivCoordList>(KivNew<CKivCoordList>());
    if (!list || (coords != nullptr && !list->SetFromApi(*coords))) {
        CGN_REPORT(kSource);
        return KIV_PROP_FAILED;
    }
    Store(id);
    m_coords = std::move(list);
    // Points into the list now owned by m_coords, so the pointer and the member must be replaced
    // together.
    m_prop.value.u.coordListVal = m_coords->GetApiList();
    return KIV_PROP_STORED;
}

int CKivPropStruct::SetBytes(uint32_t id, const KivByteList* bytes)
{
    if (!CheckSet(id, KIV_DATA_TYPE_BYTES)) {
        return KIV_PROP_FAILED;
    }
    // Same order as in SetCoords: the new list is complete before Store deletes the old one, and
    // null bytes give an empty list.
    auto list = std::unique_ptr<CKivByteList>(KivNew<CKivByteList>());
    if (!list || (bytes != nullptr && !list->SetFromApi(*bytes))) {
        CGN_REPORT(kSource);
        return KIV_PROP_FAILED;
    }
    Store(id);
    m_bytes = std::move(list);
    m_prop.value.u.byteListVal = m_bytes->GetApiList();
    return KIV_PROP_STORED;
}

// Does not call CheckSet, so it accepts an id of whatever type. The null type that ReleaseValue
// leaves is refused by CheckGet, so afterwards only the two ids that GetLong exempts from that
// check can be read.
int CKivPropStruct::SetNull(uint32_t id)
{
    ReleaseValue();
    m_prop.prop = id;
    return KIV_PROP_STORED;
}

// ---- typed getters ----

bool CKivPropStruct::CheckGet(uint32_t id) const
{
    // Compares the table type of the requested id with the type of the value held. The id held is
    // not compared, so the caller must ask the right property.
    const uint32_t type = KivGetPropDataType(id);
    if (type != KIV_DATA_TYPE_NULL && type == m_prop.value.dataType) {
        return true;
    }
    CGN_REPORT(kSource);
    return false;
}

// Clears the whole buffer, then copies at most size - 1 bytes. With size 4, the text abcdef gives
// abc and KIV_PROP_CUT, because 3 is less than 6, while abc fits and gives KIV_PROP_READ. A null
// text reads as an empty one.
int CKivPropStruct::GetText(uint32_t id, char* buffer, int size) const
{
    if (buffer == nullptr || size < 1 || !CheckGet(id)) {
        return KIV_PROP_FAILED;
    }
    if (!HoldsPropText(m_prop.value.dataType)) {
        CGN_REPORT(kSource);
        return KIV_PROP_FAILED;
    }
    std::memset(buffer, 0, static_cast<size_t>(size));
    const char* text = m_prop.value.u.charVal;
    if (text == nullptr) {
        return KIV_PROP_READ;
    }
    mbstrncpy(buffer, text, static_cast<size_t>(size) - 1);
    buffer[size - 1] = '\0';
    return std::strlen(buffer) < std::strlen(text) ? KIV_PROP_CUT : KIV_PROP_READ;
}

int CKivPropStruct::GetTextCopy(uint32_t id, char** out) const
{
    if (out == nullptr || !CheckGet(id)) {
        return KIV_PROP_FAILED;
    }
    *out = nullptr;
    if (!HoldsPropText(m_prop.value.dataType)) {
        CGN_REPORT(kSource);
        return KIV_PROP_FAILED;
    }
    const char* text = m_prop.value.u.charVal;
    // A null text is a successful read with a null result, so KIV_PROP_READ alone does not promise
    // a string.
    if (text == nullptr) {
        return KIV_PROP_READ;
    }
    // The caller releases the copy with the C run-time's free.
    *out = KivRuntimeStrDup(text);
    return *out != nullptr ? KIV_PROP_READ : KIV_PROP_FAILED;
}

int CKivPropStruct::GetLong(uint32_t id, int32_t& out) const
{
    // These two are read whatever they hold; their default is a null value.
    const bool anyType = id == KIV_PROPERTY_ANY_LONG_FIRST || id == KIV_PROPERTY_ANY_LONG_SECOND;
    if (!anyType && (!CheckGet(id) || !KivValueHoldsWord(m_prop.value.dataType))) {
        return KIV_PROP_FAILED;
    }
    out = m_prop.value.u.intVal;
    return KIV_PROP_READ;
}

int CKivPropStruct::GetULong(uint32_t id, uint32_t& out) const
{
    if (!CheckGet(id) || !KivValueHoldsWord(m_prop.value.dataType)) {
        return KIV_PROP_FAILED;
    }
    out = m_prop.value.u.ulongVal;
    if (id == KIV_PROPERTY_SHORT_FIRST || id == KIV_PROPERTY_SHORT_SECOND) {
        // Keeps the low 16 bits for these two ids: a stored 65537 is read as 1. The stored value
        // does not change.
        out %= 65536;
    }
    return KIV_PROP_READ;
}

int CKivPropStruct::GetTime(uint32_t id, int32_t& out) const
{
    if (!CheckGet(id) || !KivValueHoldsWord(m_prop.value.dataType)) {
        return KIV_PROP_FAILED;
    }
    out = m_prop.value.u.timeVal;
    return KIV_PROP_READ;
}

int CKivPropStruct::GetReal(uint32_t id, double& out) const
{
    if (!CheckGet(id) || m_prop.value.dataType != KIV_DATA_TYPE_REAL) {
        return KIV_PROP_FAILED;
    }
    out = m_prop.value.u.realVal;
    return KIV_PROP_READ;
}

int CKivPropStruct::GetCoords(uint32_t id, CKivCoordList& out) const
{
    if (!CheckGet(id)) {
        return KIV_PROP_FAILED;
    }
    if (m_coords && !out.SetFrom(*m_coords)) {
        return KIV_PROP_FAILED;
    }
    return KIV_PROP_READ;
}

int CKivPropStruct::GetBytes(uint32_t id, CKivByteList& out) const
{
    if (!CheckGet(id)) {
        return KIV_PROP_FAILED;
    }
    if (m_bytes && !out.SetFrom(*m_bytes)) {
        return KIV_PROP_FAILED;
    }
    return KIV_PROP_READ;
}

// ---- defaults ----

int CKivPropStruct::SetDefault(uint32_t id)
{
    // The kind of the default picks the setter. That setter still checks the id, so a default
    // whose kind does not suit the id's table type fails there.
    const KivPropDefault value = KivGetPropDefault(id);
    switch (value.kind) {
    case KivPropDefaultKind::ULong:
        return SetULong(id, static_cast<uint32_t>(value.number));
    case KivPropDefaultKind::Long:
        return SetLong(id, value.number);
    case KivPropDefaultKind::Time:
        return SetTime(id, value.number);
    case KivPropDefaultKind::Text:
        return SetText(id, value.text);
    case KivPropDefaultKind::Null:
        return SetNull(id);
    // Null asks for an empty byte list, which has the type of the id; this differs from SetNull,
    // which leaves a value without a type.
    case KivPropDefaultKind::EmptyBytes:
        return SetBytes(id, nullptr);
    case KivPropDefaultKind::Rect: {
        CKivCoordList rect;
        if (!rect.SetRect(value.rect[0], value.rect[1], value.rect[2], value.rect[3])) {
            return KIV_PROP_FAILED;
        }
        // SetCoords makes its own copy from this view, which is needed because rect is destroyed
        // at the end of the case.
        return SetCoords(id, rect.GetApiList());
    }
    case KivPropDefaultKind::EmptyCoords:
        return SetCoords(id, nullptr);
    // An id without a default ends as KIV_PROP_FAILED, and reading its default fails in the same
    // way.
    case KivPropDefaultKind::None:
        break;
    }
    return KIV_PROP_FAILED;
}

namespace {

// Fills a temporary property with the default and reads it through the ordinary getter, so
// defaults pass the same type checks and text cuts as stored values. The getter must copy its
// result out, because the property is destroyed on return.
template <class Getter>
int ReadDefault(uint32_t id, Getter getter)
{
    CKivPropStruct prop;
    if (prop.SetDefault(id) != KIV_PROP_STORED) {
        return KIV_PROP_FAILED;
    }
    return getter(prop);
}

} // namespace

int CKivPropStruct::GetDefaultText(uint32_t id, char* buffer, int size)
{
    return ReadDefault(id, [&](const CKivPropStruct& p) { return p.GetText(id, buffer, size); });
}

int CKivPropStruct::GetDefaultTextCopy(uint32_t id, char** out)
{
    // The text handed out is a separate copy, so it outlives the temporary property and is the
    // caller's to free.
    return ReadDefault(id, [&](const CKivPropStruct& p) { return p.GetTextCopy(id, out); });
}

int CKivPropStruct::GetDefaultLong(uint32_t id, int32_t& out)
{
    return ReadDefault(id, [&](const CKivPropStruct& p) { return p.GetLong(id, out); });
}

int CKivPropStruct::GetDefaultULong(uint32_t id, uint32_t& out)
{
    return ReadDefault(id, [&](const CKivPropStruct& p) { return p.GetULong(id, out); });
}

int CKivPropStruct::GetDefaultTime(uint32_t id, int32_t& out)
{
    return ReadDefault(id, [&](const CKivPropStruct& p) { return p.GetTime(id, out); });
}

int CKivPropStruct::GetDefaultReal(uint32_t id, double& out)
{
    return ReadDefault(id, [&](const CKivPropStruct& p) { return p.GetReal(id, out); });
}

int CKivPropStruct::GetDefaultCoords(uint32_t id, CKivCoordList& out)
{
    return ReadDefault(id, [&](const CKivPropStruct& p) { return p.GetCoords(id, out); });
}

int CKivPropStruct::GetDefaultBytes(uint32_t id, CKivByteList& out)
{
    return ReadDefault(id, [&](const CKivPropStruct& p) { return p.GetBytes(id, out); });
}

// Equal means the same id, the same type and the same value. Two null values do not count as equal
// here; the comparison of whole lists deals with that pair before it calls this.
bool CKivPropStruct::IsEqualContent(const CKivListItemStruct& other) const
{
    const auto& prop = static_cast<const CKivPropStruct&>(other);
    const KivValueStruct& a = m_prop.value;
    const KivValueStruct& b = prop.m_prop.value;
    if (m_prop.prop != prop.m_prop.prop || a.dataType != b.dataType) {
        return false;
    }
    // One comparison serves the signed, unsigned and time values alike, just as SetFromApi copies
    // them all through ulongVal.
    if (KivValueHoldsWord(a.dataType)) {
        return a.u.ulongVal == b.u.ulongVal;
    }
    switch (a.dataType) {
    case KIV_DATA_TYPE_REAL:
        return a.u.realVal == b.u.realVal;
    case KIV_DATA_TYPE_CHAR:
    case KIV_DATA_TYPE_DIARY:
    case KIV_DATA_TYPE_DECIMAL:
        // A null text and an empty text count as equal.
        return std::strcmp(a.u.charVal ? a.u.charVal : "", b.u.charVal ? b.u.charVal : "") == 0;
    case KIV_DATA_TYPE_ATTACH: {
        const char* nameA = a.u.attachVal && a.u.attachVal->name ? a.u.attachVal->name : "";
        const char* nameB = b.u.attachVal && b.u.attachVal->name ? b.u.attachVal->name : "";
        return std::strcmp(nameA, nameB) == 0;
    }
    case KIV_DATA_TYPE_BYTES:
        return m_bytes && prop.m_bytes && *m_bytes == *prop.m_bytes;
    case KIV_DATA_TYPE_COORDS:
        return m_coords && prop.m_coords && *m_coords == *prop.m_coords;
    default:
        CGN_REPORT(kSource);
        return false;
    }
}

// ---- CKivPropList ----

CKivPropList::CKivPropList() = default;

CKivPropList::CKivPropList(const CKivPropList& other)
    : CKivCoreList(other)
{
    DeleteIdlessItems();
}

CKivPropList::CKivPropList(const KivPropList& list)
{
    SetFromApi(list);
}

CKivPropList::~CKivPropList() = default;

// Returns a pointer so that a failed assignment can be told by null. Items without an id are
// removed in either case.
CKivPropList* CKivPropList::operator=(const CKivPropList& other)
{
    if (this == &other) {
        return this;
    }
    CKivCoreList* assigned = CKivCoreList::operator=(other);
    DeleteIdlessItems();
    return assigned != nullptr ? this : nullptr;
}

// Keeps copied lists free of empty nodes and of properties with id 0. It runs from the last index
// down, so that a deletion does not shift the items still to be visited.
void CKivPropList::DeleteIdlessItems()
{
    for (int i = GetCount() - 1; i >= 0; --i) {
        const CKivPropStruct* prop = GetAt(i);
        if (prop == nullptr || prop->GetId() == 0) {
            Delete(i);
        }
    }
}

// Rebuilds the list from the record. Null means that at least one entry was lost, but the loop
// goes on after a failure, so the other entries are still added. Entries with id 0 are skipped and
// do not count as failures.
CKivPropList* CKivPropList::SetFromApi(const KivPropList& list)
{
    Free(true);
    CKivPropList* result = this;
    for (uint32_t i = 0; list.props != nullptr && i < list.numItems; ++i) {
        if (list.props[i].prop == 0) {
            continue;
        }
        // The record's own copy, with its type fixed as the constructor fixes it; the copy made
        // from it fails here when memory runs out, where the constructor could only report.
        KivPropStruct entry = list.props[i];
        FixBitmaskType(entry);
        CKivPropStruct prop;
        if (!prop.SetFromApi(&entry) || !Add(&prop)) {
            CGN_REPORT(kSource);
            result = nullptr;
        }
    }
    return result;
}

// Follows the nodes from m_head, and the first match wins. The index counts empty nodes too, so
// that it names the right position for Delete.
CKivPropStruct* CKivPropList::FindProp(uint32_t id, int* index) const
{
    int i = 0;
    for (const CKivListItem* node = m_head; node != nullptr; node = node->GetNext(), ++i) {
        auto* prop = static_cast<CKivPropStruct*>(node->GetItem());
        if (prop != nullptr && prop->GetId() == id) {
            if (index != nullptr) {
                *index = i;
            }
            return prop;
        }
    }
    return nullptr;
}

// A property already in the list is overwritten where it stands, which keeps its position and
// gives KIV_PROP_STORED; KIV_PROP_ADDED means that the list grew.
int CKivPropList::SetProp(const CKivPropStruct& prop)
{
    if (CKivPropStruct* existing = FindProp(prop.GetId())) {
        *existing = prop;
        return KIV_PROP_STORED;
    }
    return Add(&prop) ? KIV_PROP_ADDED : KIV_PROP_FAILED;
}

// Runs a typed setter on the property with this id. One that exists is changed in place and the
// setter's result returned. A missing one is built outside the list and enters it only after the
// setter has succeeded, so a value of the wrong type leaves no empty entry behind. Adopt is given
// the object itself, so the value is not copied again.
template <class Setter>
int CKivPropList::SetPropWith(uint32_t id, Setter setter)
{
    if (CKivPropStruct* existing = FindProp(id)) {
        return setter(*existing);
    }
    auto prop = KivMakeUnique<CKivPropStruct>();
    if (prop == nullptr || setter(*prop) != KIV_PROP_STORED || !Adopt(prop.release())) {
        return KIV_PROP_FAILED;
    }
    return KIV_PROP_ADDED;
}

int CKivPropList::SetPropText(uint32_t id, const char* text)
{
    return SetPropWith(id, [&](CKivPropStruct& p) { return p.SetText(id, text); });
}

int CKivPropList::SetPropLong(uint32_t id, int32_t value)
{
    return SetPropWith(id, [&](CKivPropStruct& p) { return p.SetLong(id, value); });
}

int CKivPropList::SetPropULong(uint32_t id, uint32_t value)
{
    return SetPropWith(id, [&](CKivPropStruct& p) { return p.SetULong(id, value); });
}

int CKivPropList::SetPropTime(uint32_t id, int32_t value)
{
    return SetPropWith(id, [&](CKivPropStruct& p) { return p.SetTime(id, value); });
}

int CKivPropList::SetPropReal(uint32_t id, double value)
{
    return SetPropWith(id, [&](CKivPropStruct& p) { return p.SetReal(id, value); });
}

int CKivPropList::SetPropCoords(uint32_t id, const KivCoordList* coords)
{
    return SetPropWith(id, [&](CKivPropStruct& p) { return p.SetCoords(id, coords); });
}

int CKivPropList::SetPropBytes(uint32_t id, const KivByteList* bytes)
{
    return SetPropWith(id, [&](CKivPropStruct& p) { return p.SetBytes(id, bytes); });
}

int CKivPropList::SetPropDefault(uint32_t id)
{
    return SetPropWith(id, [&](CKivPropStruct& p) { return p.SetDefault(id); });
}

namespace {

// The property's own result, or the default's: a read default counts as KIV_PROP_DEFAULT.
template <class Own, class Default>
int ReadOrDefault(const CKivPropStruct* prop, Own own, Default fallback)
{
    if (prop != nullptr) {
        // The stored property's result stands even when it is a failure; the default does not
        // cover up a value of the wrong type.
        return own(*prop);
    }
    const int result = fallback();
    // Other results pass unchanged: a default text too long for the buffer gives KIV_PROP_CUT, not
    // KIV_PROP_DEFAULT.
    return result == KIV_PROP_READ ? KIV_PROP_DEFAULT : result;
}

} // namespace

int CKivPropList::GetPropText(uint32_t id, char* buffer, int size) const
{
    if (buffer == nullptr) {
        return KIV_PROP_FAILED;
    }
    return ReadOrDefault(
        FindProp(id), [&](const CKivPropStruct& p) { return p.GetText(id, buffer, size); },
        [&] { return CKivPropStruct::GetDefaultText(id, buffer, size); });
}

int CKivPropList::GetPropTextCopy(uint32_t id, char** out) const
{
    return ReadOrDefault(
        FindProp(id), [&](const CKivPropStruct& p) { return p.GetTextCopy(id, out); },
        [&] { return CKivPropStruct::GetDefaultTextCopy(id, out); });
}

int CKivPropList::GetPropLong(uint32_t id, int32_t& out) const
{
    return ReadOrDefault(
        FindProp(id), [&](const CKivPropStruct& p) { return p.GetLong(id, out); },
        [&] { return CKivPropStruct::GetDefaultLong(id, out); });
}

int CKivPropList::GetPropULong(uint32_t id, uint32_t& out) const
{
    return ReadOrDefault(
        FindProp(id), [&](const CKivPropStruct& p) { return p.GetULong(id, out); },
        [&] { return CKivPropStruct::GetDefaultULong(id, out); });
}

int CKivPropList::GetPropTime(uint32_t id, int32_t& out) const
{
    return ReadOrDefault(
        FindProp(id), [&](const CKivPropStruct& p) { return p.GetTime(id, out); },
        [&] { return CKivPropStruct::GetDefaultTime(id, out); });
}

int CKivPropList::GetPropReal(uint32_t id, double& out) const
{
    return ReadOrDefault(
        FindProp(id), [&](const CKivPropStruct& p) { return p.GetReal(id, out); },
        [&] { return CKivPropStruct::GetDefaultReal(id, out); });
}

int CKivPropList::GetPropCoords(uint32_t id, CKivCoordList& out) const
{
    return ReadOrDefault(
        FindProp(id), [&](const CKivPropStruct& p) { return p.GetCoords(id, out); },
        [&] { return CKivPropStruct::GetDefaultCoords(id, out); });
}

int CKivPropList::GetPropBytes(uint32_t id, CKivByteList& out) const
{
    return ReadOrDefault(
        FindProp(id), [&](const CKivPropStruct& p) { return p.GetBytes(id, out); },
        [&] { return CKivPropStruct::GetDefaultBytes(id, out); });
}

// Gives 0 when the property was deleted, 1 when the list has none with this id, and -1 when the
// deletion failed.
int CKivPropList::RemoveProp(uint32_t id)
{
    int index = -1;
    if (FindProp(id, &index) == nullptr) {
        return 1;
    }
    return Delete(index) ? 0 : -1;
}

// Builds an array of deep copies that does not depend on this list afterwards. An empty list gives
// an empty record and true, without an array.
bool CKivPropList::ToApiCopy(KivPropList* list) const
{
    if (list == nullptr) {
        return false;
    }
    *list = KivPropList{};
    if (m_count == 0) {
        return true;
    }
    auto* entries = KivHeapNewArray<KivPropStruct>(static_cast<size_t>(m_count));
    if (entries == nullptr) {
        CGN_REPORT(kSource);
        return false;
    }
    list->props = entries;
    for (const CKivListItem* node = m_head; node != nullptr; node = node->GetNext()) {
        const auto* prop = static_cast<const CKivPropStruct*>(node->GetItem());
        // numItems is also the index of the next free entry. It grows only after a copy has
        // succeeded, so on failure the release call sees just the finished entries.
        if (prop == nullptr || !prop->CopyDeep(&entries[list->numItems])) {
            ClientApiFreePropList(list, false);
            return false;
        }
        ++list->numItems;
    }
    return true;
}

// Order does not matter: a list with ids 5 and 9 equals one with 9 and 5 if the values agree. The
// counts are compared first because the loop only looks up this list's ids in the other one. A
// node without an item makes the lists unequal.
bool CKivPropList::operator==(const CKivPropList& other) const
{
    if (m_count != other.m_count) {
        return false;
    }
    for (const CKivListItem* node = m_head; node != nullptr; node = node->GetNext()) {
        const auto* prop = static_cast<const CKivPropStruct*>(node->GetItem());
        const CKivPropStruct* match = prop != nullptr ? other.FindProp(prop->GetId()) : nullptr;
        if (match == nullptr) {
            return false;
        }
        // Two null values of one id are the same; the value comparison refuses null.
        const bool bothNull = prop->GetDataType() == KIV_DATA_TYPE_NULL && match->GetDataType() == KIV_DATA_TYPE_NULL;
        if (!bothNull && !(*prop == *match)) {
            return false;
        }
    }
    return true;
}
