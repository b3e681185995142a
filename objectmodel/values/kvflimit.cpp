/*
 * Holds the limits of a field, one part per data type, and converts them to and from the C API's
 * record. SetFromApi takes a deep copy of a record, keeping it whole or moving its pieces into
 * m_part; FillRecord builds a record back from them whose pointers still belong to the limit.
 * GetApiLimit caches such a record, and setters follow one order: MakeType, write the field, then
 * Changed to refresh the cache. The list classes carry currency details and enumeration names with
 * their numbers in and out of the limit.
 */
#include "objectmodel/values/kvflimit.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "objectmodel/core/kvfmemory.h"
#include "objectmodel/values/kvfdecimal.h"
#include "objectmodel/values/kvffunccurr.h"
#include "objectmodel/values/kvfqual.h"
#include "platform/kivapi/kivalloc.h"
#include "platform/ncmn/gnassert.h"
#include "platform/ncmn/gndecimal.h"
#include "platform/ncmn/osutil.h"
#include "platform/ncmn/utf8text.h"
#include "platform/utf8.h"

namespace {

constexpr std::size_t kCodeBytes = KIV_CURRENCY_CODE_SIZE - 1;

void Report(int line)
{
    CGNAssert::Instance()->cgnassert(0, "kvflimit", line);
}

// A text that cannot be copied leaves the held one: false then.
bool ReplaceText(char*& slot, const char* text)
{
    char* copy = KivHeapStrDup(text);
    if (text != nullptr && copy == nullptr) {
        Report(__LINE__);
        return false;
    }
    KivApiRelease(slot);
    slot = copy;
    return true;
}

// Gives the bytes one item takes in the block that SetEnumItems allocates; a style that is neither
// of the two gives 0.
std::size_t EnumItemSize(uint32_t style)
{
    switch (style) {
    case KIV_ENUM_STYLE_NAMES:
        return sizeof(KivNameType);
    case KIV_ENUM_STYLE_NUMBERED:
        return sizeof(KivEnumItemStruct);
    default:
        return 0;
    }
}

// Any style other than KIV_ENUM_STYLE_NAMES is read as numbered items. The index is not checked,
// so callers keep it below numItems.
const char* EnumNameAt(const KivEnumLimitsStruct& part, uint32_t index)
{
    return part.listStyle == KIV_ENUM_STYLE_NAMES ? part.u.names[index] : part.u.items[index].itemName;
}

bool IsSet(const char* text)
{
    return text != nullptr && text[0] != '\0';
}

} // namespace

// ---- CKivCurrencyDetail ----

CKivCurrencyDetail::CKivCurrencyDetail()
    : m_detail{}
{
}

CKivCurrencyDetail::CKivCurrencyDetail(const char* code, uint32_t precision)
    : m_detail{}
{
    SetCode(code);
    m_detail.precision = precision;
}

CKivCurrencyDetail::CKivCurrencyDetail(const KivCurrencyDetailStruct& item)
    : m_detail(item)
{
    // A record's code may fill its buffer without a terminator; ending it at the last byte keeps
    // the later strcmp calls inside the buffer.
    m_detail.currencyCode[kCodeBytes] = '\0';
}

void CKivCurrencyDetail::Clear()
{
    m_detail = KivCurrencyDetailStruct{};
}

void CKivCurrencyDetail::SetCode(const char* code)
{
    // A null code is copied as an empty text, so it clears the code.
    KivCopyCurrencyCode(m_detail.currencyCode, code != nullptr ? code : "");
}

// ---- CKivCurrencyDetailList ----

CKivCurrencyDetailList::CKivCurrencyDetailList(const KivCurrencyDetailList& list)
{
    // A null array counts as an empty list whatever numItems says. When an item cannot be added,
    // the list keeps those added before it.
    for (uint32_t i = 0; list.currencyDetailList != nullptr && i < list.numItems; ++i) {
        if (!AddItem(CKivCurrencyDetail(list.currencyDetailList[i]))) {
            Report(__LINE__);
            return;
        }
    }
}

// The comparison is exact, upper and lower case included, and the first match wins. Without a
// match, out keeps its earlier content.
bool CKivCurrencyDetailList::FindCurrencyDetail(const char* code, CKivCurrencyDetail& out) const
{
    if (code == nullptr) {
        return false;
    }
    for (int i = 0; i < GetCount(); ++i) {
        const CKivCurrencyDetail* detail = GetAt(i);
        if (detail != nullptr && std::strcmp(detail->GetCode(), code) == 0) {
            out = *detail;
            return true;
        }
    }
    return false;
}

// ---- CKivEnumValueList ----

CKivEnumValueList::CKivEnumValueList(const CKivNameList& names, uint32_t* values)
    : m_values(values)
    , m_positionsAreValues(false)
{
    m_names.CopyFrom(names);
    const int count = m_names.GetCount();
    // Names without numbers are numbered by position, so three names get 0, 1 and 2. A values
    // array passed in is owned by the list from here on and needs one entry for each name.
    if (m_values == nullptr && count > 0) {
        m_values.reset(KivNewArray<uint32_t>(count));
        if (m_values == nullptr) {
            // Without memory for the array, the flag makes NumberAt and IndexOfValue work out the
            // same numbers from the positions.
            m_positionsAreValues = true;
            return;
        }
        for (int i = 0; i < count; ++i) {
            m_values[i] = static_cast<uint32_t>(i);
        }
    }
}

CKivEnumValueList::CKivEnumValueList(const CKivEnumValueList& other)
    : m_positionsAreValues(other.m_positionsAreValues)
{
    m_names.CopyFrom(other.m_names);
    const int count = m_names.GetCount();
    if (other.m_values != nullptr && count > 0) {
        m_values.reset(KivNewArray<uint32_t>(count));
        if (m_values == nullptr) {
            m_positionsAreValues = true;
        } else {
            std::memcpy(m_values.get(), other.m_values.get(), count * sizeof(uint32_t));
        }
    }
}

CKivEnumValueList& CKivEnumValueList::operator=(const CKivEnumValueList& other)
{
    if (this != &other) {
        // The numbers are duplicated through a temporary and then moved over, so the two lists
        // never own the same array.
        CKivEnumValueList copy(other);
        m_names.CopyFrom(copy.m_names);
        m_values = std::move(copy.m_values);
        m_positionsAreValues = copy.m_positionsAreValues;
    }
    return *this;
}

CKivEnumValueList::~CKivEnumValueList() = default;

// Precondition: index lies within the list, as only the callers check it. With no array, the
// position itself is the number.
uint32_t CKivEnumValueList::NumberAt(int index) const
{
    return m_positionsAreValues || m_values == nullptr ? static_cast<uint32_t>(index) : m_values[index];
}

const char* CKivEnumValueList::GetNameByValue(uint32_t value, bool* found) const
{
    // An unknown value gives index -1, which GetNameAt turns into an empty text, so the result is
    // never null. Where several names share a value, the first one is returned.
    const int index = IndexOfValue(value);
    if (found != nullptr) {
        *found = index >= 0;
    }
    return GetNameAt(index);
}

// The 0 returned for an unknown name can also be a real value, so callers that must tell them
// apart need found. A null name is never found.
uint32_t CKivEnumValueList::GetValueByName(const char* name, bool* found) const
{
    for (int i = 0; name != nullptr && i < GetCount(); ++i) {
        if (std::strcmp(GetNameAt(i), name) == 0) {
            if (found != nullptr) {
                *found = true;
            }
            return NumberAt(i);
        }
    }
    if (found != nullptr) {
        *found = false;
    }
    return 0;
}

bool CKivEnumValueList::HasName(const char* name) const
{
    bool found = false;
    GetValueByName(name, &found);
    return found;
}

const char* CKivEnumValueList::GetNameAt(int index) const
{
    if (index < 0 || index >= GetCount()) {
        return "";
    }
    const CKivNameType* name = m_names.GetAt(index);
    return name != nullptr ? name->GetName() : "";
}

uint32_t CKivEnumValueList::GetValueAt(int index, bool* found) const
{
    const bool inside = index >= 0 && index < GetCount();
    if (found != nullptr) {
        *found = inside;
    }
    return inside ? NumberAt(index) : 0;
}

int CKivEnumValueList::IndexOfValue(uint32_t value) const
{
    if (m_positionsAreValues) {
        // Here the value is its own index if it is below the count: among three names 2 gives 2,
        // while 3 gives -1. The unsigned comparison keeps huge values from turning into negative
        // indexes.
        return value < static_cast<uint32_t>(GetCount()) ? static_cast<int>(value) : -1;
    }
    for (int i = 0; i < GetCount(); ++i) {
        if (NumberAt(i) == value) {
            return i;
        }
    }
    return -1;
}

// ---- CKivFieldLimit ----

namespace {

// The types whose part the limit holds in a form of its own.
bool HasOwnPart(uint32_t dataType)
{
    switch (dataType) {
    case KIV_DATA_TYPE_CHAR:
    case KIV_DATA_TYPE_ENUM:
    case KIV_DATA_TYPE_INTEGER:
    case KIV_DATA_TYPE_REAL:
    case KIV_DATA_TYPE_DECIMAL:
    case KIV_DATA_TYPE_ATTACH:
    case KIV_DATA_TYPE_CURRENCY:
    case KIV_DATA_TYPE_COLUMN:
        return true;
    default:
        return false;
    }
}

// A table's record is kept whole, and so is one of a type without a part that carries bytes
// in its part anyway, so that the record handed out shows them as they came.
bool IsKeptWhole(const KivFieldLimitStruct& record)
{
    if (record.dataType == KIV_DATA_TYPE_TABLE) {
        return true;
    }
    if (HasOwnPart(record.dataType)) {
        return false;
    }
    // The part is scanned as raw bytes because its layout is unknown for such types. If every byte
    // is zero, the data type alone is enough to rebuild the record.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&record.u);
    return std::any_of(bytes, bytes + sizeof record.u, [](unsigned char byte) { return byte != 0; });
}

// The menu name that a copy of the record's buffer holds (as KivCopyFixedText leaves it).
std::string RecordMenuName(const char (&buffer)[KIV_NAME_SIZE])
{
    return std::string(buffer, utf8::BoundaryAtOrBelow(buffer, strnlen(buffer, KIV_NAME_SIZE), KIV_NAME_SIZE - 1));
}

} // namespace

CKivFieldLimit::CKivFieldLimit()
    : m_dataType(0)
    , m_part{}
{
}

CKivFieldLimit::CKivFieldLimit(const KivFieldLimitStruct& record)
    : CKivFieldLimit()
{
    SetFromApi(record);
}

CKivFieldLimit::CKivFieldLimit(const CKivFieldLimit& other)
    : CKivFieldLimit()
{
    KivFieldLimitStruct record;
    // FillRecord only lends the other limit's pointers; SetFromApi then duplicates what they point
    // to, so each limit releases its own memory. If that copy fails, the new limit stays as the
    // default constructor left it.
    other.FillRecord(record);
    SetFromApi(record);
}

CKivFieldLimit& CKivFieldLimit::operator=(const CKivFieldLimit& other)
{
    if (this != &other) {
        KivFieldLimitStruct record;
        other.FillRecord(record);
        SetFromApi(record);
    }
    return *this;
}

CKivFieldLimit::~CKivFieldLimit()
{
    ReleaseParts();
    // The cached record only borrows its pointers from the parts, so the structure alone is
    // deleted here, without freeing what it points to.
    delete m_record.load(std::memory_order_relaxed);
}

// Everything that can fail comes before Free, and after it pieces are only moved. The local copy
// is never released on success, because ownership of its texts and arrays passes to m_whole or
// m_part.
void CKivFieldLimit::SetFromApi(const KivFieldLimitStruct& record)
{
    // The record may be part of this limit's own tree, so copy before releasing; a copy that
    // cannot be made leaves the limit as it was.
    std::string menu = record.dataType == KIV_DATA_TYPE_CHAR ? RecordMenuName(record.u.charLimits.charMenu) : std::string();
    KivFieldLimitStruct copy{};
    if (!KivCopyFieldLimit(&copy, &record)) {
        Report(__LINE__);
        return;
    }
    std::unique_ptr<KivFieldLimitStruct> whole;
    if (IsKeptWhole(copy)) {
        // This is a plain structure copy, so both structures now point to the same contents. Just
        // one of them may release these: m_whole later on, or the failure path below through copy.
        whole.reset(KivNew<KivFieldLimitStruct>(copy));
        if (whole == nullptr) {
            ClientApiFreeFieldLimit(&copy, false);
            Report(__LINE__);
            return;
        }
    }
    Free();
    m_dataType = copy.dataType;
    if (whole != nullptr) {
        m_whole = std::move(whole);
    } else {
        switch (copy.dataType) {
        case KIV_DATA_TYPE_CHAR: {
            const KivCharLimitsStruct& part = copy.u.charLimits;
            // The values are assigned by position, so their order must match the order of the
            // fields in the character part. The menu name is kept apart in m_charMenu.
            m_part.charLimits = {part.maxLength, part.menuStyle, part.qbeMatchOperation, part.fullTextOptions, part.pattern};
            m_charMenu = std::move(menu);
            break;
        }
        case KIV_DATA_TYPE_ENUM:
            m_part.enumLimits = copy.u.enumLimits;
            break;
        case KIV_DATA_TYPE_INTEGER:
            m_part.intLimits = copy.u.intLimits;
            break;
        case KIV_DATA_TYPE_REAL:
            m_part.realLimits = copy.u.realLimits;
            break;
        case KIV_DATA_TYPE_DECIMAL:
            m_part.decimalLimits = copy.u.decimalLimits;
            break;
        case KIV_DATA_TYPE_ATTACH:
            m_part.attachLimits = copy.u.attachLimits;
            break;
        case KIV_DATA_TYPE_CURRENCY:
            m_part.currencyLimits = copy.u.currencyLimits;
            break;
        case KIV_DATA_TYPE_COLUMN:
            m_part.columnLimits = copy.u.columnLimits;
            break;
        default:
            break;
        }
    }
    // Free has already refreshed the cached record with an empty limit, so it needs a second
    // refresh to show the new content.
    Changed();
}

void CKivFieldLimit::Free()
{
    // The release has to come first, since it reads m_dataType to learn which pointers the part
    // owns. Resetting both afterwards keeps released memory out of reach of later calls and of the
    // cached record.
    ReleaseParts();
    m_dataType = 0;
    m_part = Part{};
    Changed();
}

// Releases what the limit owns but leaves m_dataType and m_part standing, so a caller must reset
// them, as Free does, or be the destructor. A type whose part gains an owned pointer needs a case
// here.
void CKivFieldLimit::ReleaseParts()
{
    OSKeepAwake guard(1);
    if (m_whole != nullptr) {
        // This frees what the kept record points to; the structure itself belongs to m_whole and
        // goes with the reset, which must therefore come second.
        ClientApiFreeFieldLimit(m_whole.get(), false);
        m_whole.reset();
    } else {
        switch (m_dataType) {
        case KIV_DATA_TYPE_CHAR:
            KivApiRelease(m_part.charLimits.pattern);
            m_charMenu.clear();
            break;
        case KIV_DATA_TYPE_ENUM:
            // Both styles keep their items in one block.
            KivApiRelease(m_part.enumLimits.u.names);
            break;
        case KIV_DATA_TYPE_DECIMAL:
            KivApiRelease(m_part.decimalLimits.rangeLow);
            KivApiRelease(m_part.decimalLimits.rangeHigh);
            break;
        case KIV_DATA_TYPE_CURRENCY:
            KivApiRelease(m_part.currencyLimits.rangeLow);
            KivApiRelease(m_part.currencyLimits.rangeHigh);
            // The details own nothing of their own.
            KivApiRelease(m_part.currencyLimits.functionalCurrencies.currencyDetailList);
            KivApiRelease(m_part.currencyLimits.allowableCurrencies.currencyDetailList);
            break;
        default:
            break;
        }
    }
}

// Builds the record on the first call and hands out the same address from then on. The record and
// everything it points to belong to the limit: callers must not free them, and a later setter
// changes them in place. Const readers may race here, but a setter must not run beside them,
// because Changed writes without a lock.
const KivFieldLimitStruct* CKivFieldLimit::GetApiLimit() const
{
    KivFieldLimitStruct* record = m_record.load(std::memory_order_acquire);
    if (record != nullptr) {
        return record;
    }
    KivFieldLimitStruct* made = KivNew<KivFieldLimitStruct>();
    if (made == nullptr) {
        Report(__LINE__);
        // The shared empty record is not stored in m_record, so the next call tries to allocate
        // again.
        static const KivFieldLimitStruct kEmpty{};
        return &kEmpty;
    }
    FillRecord(*made);
    // A reader on another thread that made one first keeps its record; this one goes.
    if (!m_record.compare_exchange_strong(record, made, std::memory_order_acq_rel, std::memory_order_acquire)) {
        delete made;
        // The failed exchange has loaded the winner's pointer into record, which was null until
        // then, so all threads return the same address.
        return record;
    }
    return made;
}

void CKivFieldLimit::FillApiRecord(KivFieldLimitStruct& out) const
{
    FillRecord(out);
}

// Writes every field of out, so callers may pass an uninitialised record. Texts and arrays are
// lent and not duplicated: out is valid only until the limit changes, and must be deep-copied
// before it is given away.
void CKivFieldLimit::FillRecord(KivFieldLimitStruct& out) const
{
    if (m_whole != nullptr) {
        out = *m_whole;
        return;
    }
    out = KivFieldLimitStruct{};
    out.dataType = m_dataType;
    switch (m_dataType) {
    case KIV_DATA_TYPE_CHAR: {
        KivCharLimitsStruct& part = out.u.charLimits;
        const CharPart& own = m_part.charLimits;
        part.maxLength = own.maxLength;
        part.menuStyle = own.menuStyle;
        part.qbeMatchOperation = own.qbeMatchOperation;
        part.fullTextOptions = own.fullTextOptions;
        part.pattern = own.pattern;
        // No terminator is copied, because out was cleared above and the menu name has at most
        // KIV_NAME_SIZE - 1 bytes. Both places that set m_charMenu cut it to that length.
        std::memcpy(part.charMenu, m_charMenu.data(), m_charMenu.size());
        break;
    }
    case KIV_DATA_TYPE_ENUM:
        out.u.enumLimits = m_part.enumLimits;
        break;
    case KIV_DATA_TYPE_INTEGER:
        out.u.intLimits = m_part.intLimits;
        break;
    case KIV_DATA_TYPE_REAL:
        out.u.realLimits = m_part.realLimits;
        break;
    case KIV_DATA_TYPE_DECIMAL:
        out.u.decimalLimits = m_part.decimalLimits;
        break;
    case KIV_DATA_TYPE_ATTACH:
        out.u.attachLimits = m_part.attachLimits;
        break;
    case KIV_DATA_TYPE_CURRENCY:
        out.u.currencyLimits = m_part.currencyLimits;
        break;
    case KIV_DATA_TYPE_COLUMN:
        out.u.columnLimits = m_part.columnLimits;
        break;
    default:
        break;
    }
}

// Refreshes the cached record in place instead of dropping it, so a pointer that GetApiLimit gave
// out stays valid. Before the first GetApiLimit call there is no record and nothing to do. Each
// setter calls this last; otherwise the record could keep pointing to a text just released.
void CKivFieldLimit::Changed()
{
    if (KivFieldLimitStruct* record = m_record.load(std::memory_order_relaxed)) {
        FillRecord(*record);
    }
}

// Keeps the part if the type already fits, so setters can be called one after another. Any other
// type is freed with all its content: SetMaxLength on an enumeration limit drops its items. The
// type and defaults set here reach the cached record only when the caller runs Changed.
void CKivFieldLimit::MakeType(uint32_t dataType)
{
    if (m_dataType == dataType && m_whole == nullptr) {
        return;
    }
    Free();
    m_dataType = dataType;
    switch (dataType) {
    case KIV_DATA_TYPE_CHAR:
        m_part.charLimits.menuStyle = 1;
        m_part.charLimits.qbeMatchOperation = 1;
        break;
    case KIV_DATA_TYPE_CURRENCY:
        m_part.currencyLimits.precision = 10;
        break;
    default:
        break;
    }
}

// A type without a kind of its own, such as a column or a table, gives 0.
int CKivFieldLimit::GetLimitKind() const
{
    switch (m_dataType) {
    case KIV_DATA_TYPE_CHAR:
        return 1;
    case KIV_DATA_TYPE_DIARY:
        return 2;
    case KIV_DATA_TYPE_INTEGER:
        return 3;
    case KIV_DATA_TYPE_REAL:
        return 4;
    case KIV_DATA_TYPE_ENUM:
        return 5;
    case KIV_DATA_TYPE_DECIMAL:
        return 6;
    case KIV_DATA_TYPE_ATTACH:
        return 7;
    case KIV_DATA_TYPE_CURRENCY:
        return 8;
    default:
        return 0;
    }
}

// Equal bounds mean that there is no range. Decimal and currency bounds must both be set and are
// compared as texts, so "1" and "1.0" count as different.
bool CKivFieldLimit::HasRange() const
{
    const char* low = nullptr;
    const char* high = nullptr;
    switch (m_dataType) {
    case KIV_DATA_TYPE_INTEGER:
        return m_part.intLimits.rangeLow != m_part.intLimits.rangeHigh;
    case KIV_DATA_TYPE_REAL:
        return m_part.realLimits.rangeLow != m_part.realLimits.rangeHigh;
    case KIV_DATA_TYPE_DECIMAL:
        low = m_part.decimalLimits.rangeLow;
        high = m_part.decimalLimits.rangeHigh;
        break;
    case KIV_DATA_TYPE_CURRENCY:
        low = m_part.currencyLimits.rangeLow;
        high = m_part.currencyLimits.rangeHigh;
        break;
    default:
        return false;
    }
    return IsSet(low) && IsSet(high) && std::strcmp(low, high) != 0;
}

// ---- character ----

int32_t CKivFieldLimit::GetMaxLength() const
{
    return m_dataType == KIV_DATA_TYPE_CHAR ? static_cast<int32_t>(m_part.charLimits.maxLength) : -1;
}

bool CKivFieldLimit::GetCharMenuName(CKivNameType& out) const
{
    if (m_dataType != KIV_DATA_TYPE_CHAR) {
        return false;
    }
    out.SetName(m_charMenu.c_str());
    return true;
}

bool CKivFieldLimit::GetCharLimit(KivCharLimitsStruct& out) const
{
    if (m_dataType != KIV_DATA_TYPE_CHAR) {
        return false;
    }
    // Going through a full record fills the fixed charMenu buffer, which the limit's own part
    // lacks. The pattern is then set to null, because it is only lent by the limit and the caller
    // gets no copy to own.
    KivFieldLimitStruct record;
    FillRecord(record);
    out = record.u.charLimits;
    out.pattern = nullptr;
    return true;
}

uint32_t CKivFieldLimit::GetMenuStyle() const
{
    // Any stored style other than 2 reads as 1, and so does a limit of another type.
    return m_dataType == KIV_DATA_TYPE_CHAR && m_part.charLimits.menuStyle == 2 ? 2 : 1;
}

uint32_t CKivFieldLimit::GetQbeMatchOp() const
{
    if (m_dataType != KIV_DATA_TYPE_CHAR) {
        return 2;
    }
    // The stored operation is one higher than the one callers see: 1 reads as 0 and 2 as 1.
    // Everything else reads as 2, the answer also given for other types.
    switch (m_part.charLimits.qbeMatchOperation) {
    case 1:
        return 0;
    case 2:
        return 1;
    default:
        return 2;
    }
}

void CKivFieldLimit::SetMaxLength(uint32_t length)
{
    MakeType(KIV_DATA_TYPE_CHAR);
    m_part.charLimits.maxLength = length;
    Changed();
}

void CKivFieldLimit::SetMenuStyle(uint32_t style)
{
    MakeType(KIV_DATA_TYPE_CHAR);
    m_part.charLimits.menuStyle = style == 2 ? 2 : 1;
    Changed();
}

void CKivFieldLimit::SetQbeMatchOp(uint32_t operation)
{
    MakeType(KIV_DATA_TYPE_CHAR);
    // The inverse of GetQbeMatchOp: 0 is stored as 1 and 1 as 2, while 2 or more becomes 3. A call
    // with 7 therefore stores 3 and reads back as 2.
    m_part.charLimits.qbeMatchOperation = operation <= 1 ? operation + 1 : 3;
    Changed();
}

void CKivFieldLimit::SetCharMenuName(const char* name)
{
    MakeType(KIV_DATA_TYPE_CHAR);
    // Cut as the record's buffer of KIV_NAME_SIZE bytes would cut it.
    std::size_t length = name != nullptr ? strnlen(name, KIV_NAME_SIZE) : 0;
    if (length > KIV_NAME_SIZE - 1) {
        length = ncmn::WholeCharPrefix(name, KIV_NAME_SIZE - 1);
    }
    m_charMenu.assign(name != nullptr ? name : "", length);
    Changed();
}

bool CKivFieldLimit::SetPattern(const char* pattern)
{
    // MakeType must run before the text is stored, since it may free the part that holds it.
    // Changed follows even after a failed copy, because the type may have changed.
    MakeType(KIV_DATA_TYPE_CHAR);
    const bool replaced = ReplaceText(m_part.charLimits.pattern, pattern);
    Changed();
    return replaced;
}

// ---- integer and real ----

void CKivFieldLimit::SetIntegerLow(int32_t low)
{
    // On an integer limit this keeps the high bound; on any other type the whole part is cleared
    // first. The same holds for the setters of real and attachment limits.
    MakeType(KIV_DATA_TYPE_INTEGER);
    m_part.intLimits.rangeLow = low;
    Changed();
}

void CKivFieldLimit::SetIntegerHigh(int32_t high)
{
    MakeType(KIV_DATA_TYPE_INTEGER);
    m_part.intLimits.rangeHigh = high;
    Changed();
}

void CKivFieldLimit::SetRealLow(double low)
{
    MakeType(KIV_DATA_TYPE_REAL);
    m_part.realLimits.rangeLow = low;
    Changed();
}

void CKivFieldLimit::SetRealHigh(double high)
{
    MakeType(KIV_DATA_TYPE_REAL);
    m_part.realLimits.rangeHigh = high;
    Changed();
}

void CKivFieldLimit::SetRealPrecision(int32_t precision)
{
    MakeType(KIV_DATA_TYPE_REAL);
    m_part.realLimits.precision = precision;
    Changed();
}

// ---- decimal ----

bool CKivFieldLimit::SetDecimalLow(const char* low)
{
    MakeType(KIV_DATA_TYPE_DECIMAL);
    // A false result means that the text could not be copied; a bound already held by a decimal
    // limit then remains.
    const bool replaced = ReplaceText(m_part.decimalLimits.rangeLow, low);
    Changed();
    return replaced;
}

bool CKivFieldLimit::SetDecimalHigh(const char* high)
{
    MakeType(KIV_DATA_TYPE_DECIMAL);
    const bool replaced = ReplaceText(m_part.decimalLimits.rangeHigh, high);
    Changed();
    return replaced;
}

void CKivFieldLimit::SetDecimalPrecision(int32_t precision)
{
    MakeType(KIV_DATA_TYPE_DECIMAL);
    m_part.decimalLimits.precision = precision;
    Changed();
}

bool CKivFieldLimit::GetDecimalLimit(KivDecimalLimitsStruct& out) const
{
    if (m_dataType != KIV_DATA_TYPE_DECIMAL) {
        return false;
    }
    // The caller releases the texts with the C run-time's free.
    out = m_part.decimalLimits;
    out.rangeLow = KivRuntimeStrDup(out.rangeLow);
    out.rangeHigh = KivRuntimeStrDup(out.rangeHigh);
    return true;
}

// ---- attachment ----

void CKivFieldLimit::SetAttachMaxSize(uint32_t size)
{
    MakeType(KIV_DATA_TYPE_ATTACH);
    m_part.attachLimits.maxSize = size;
    Changed();
}

void CKivFieldLimit::SetAttachType(uint32_t type)
{
    MakeType(KIV_DATA_TYPE_ATTACH);
    m_part.attachLimits.attachType = type;
    Changed();
}

void CKivFieldLimit::SetAttachFullTextOptions(uint32_t options)
{
    MakeType(KIV_DATA_TYPE_ATTACH);
    m_part.attachLimits.fullTextOptions = options;
    Changed();
}

bool CKivFieldLimit::GetAttachLimits(uint32_t& maxSize, uint32_t& attachType, uint32_t& fullTextOptions) const
{
    // For any other type the three outputs are left untouched.
    if (m_dataType != KIV_DATA_TYPE_ATTACH) {
        return false;
    }
    maxSize = m_part.attachLimits.maxSize;
    attachType = m_part.attachLimits.attachType;
    fullTextOptions = m_part.attachLimits.fullTextOptions;
    return true;
}

// ---- enumeration ----

void CKivFieldLimit::GetEnumNames(CKivNameList& out) const
{
    // The list is emptied before the type is checked, so a limit of another type yields an empty
    // list and not the caller's old names.
    out.Free(true);
    if (m_dataType != KIV_DATA_TYPE_ENUM || m_part.enumLimits.u.names == nullptr) {
        return;
    }
    const KivEnumLimitsStruct& part = m_part.enumLimits;
    for (uint32_t i = 0; i < part.numItems; ++i) {
        if (!out.Add(CKivNameType(EnumNameAt(part, i)))) {
            Report(__LINE__);
            return;
        }
    }
}

// On success the caller owns the values array and frees it with delete[]. A null array with a true
// result means that the names carry no numbers, and a limit of another type also succeeds, with no
// names.
bool CKivFieldLimit::GetEnumNamesAndValues(CKivNameList& names, uint32_t** values) const
{
    *values = nullptr;
    GetEnumNames(names);
    const KivEnumLimitsStruct& part = m_part.enumLimits;
    if (m_dataType != KIV_DATA_TYPE_ENUM) {
        return true;
    }
    // GetEnumNames returns no status, so a short list is the only sign that adding a name failed.
    if (names.GetCount() != static_cast<int>(part.numItems)) {
        names.Free(true);
        return false;
    }
    if (part.listStyle != KIV_ENUM_STYLE_NUMBERED || part.numItems == 0) {
        return true;
    }
    uint32_t* numbers = KivNewArray<uint32_t>(part.numItems);
    if (numbers == nullptr) {
        names.Free(true);
        return false;
    }
    for (uint32_t i = 0; i < part.numItems; ++i) {
        numbers[i] = part.u.items[i].itemNumber;
    }
    *values = numbers;
    return true;
}

CKivEnumValueList* CKivFieldLimit::CreateEnumValueList() const
{
    CKivNameList names;
    uint32_t* values = nullptr;
    if (!GetEnumNamesAndValues(names, &values)) {
        return nullptr;
    }
    // The new list takes over values, and numbers the names by position if it is null. If the list
    // cannot be allocated, nothing has taken the array, so it is deleted here. The caller owns the
    // returned list.
    CKivEnumValueList* list = KivNew<CKivEnumValueList>(names, values);
    if (list == nullptr) {
        delete[] values;
    }
    return list;
}

bool CKivFieldLimit::SetEnumNames(const CKivNameList& names)
{
    return SetEnumItems(names, nullptr, 0);
}

bool CKivFieldLimit::SetEnumItems(const CKivNameList& names, const uint32_t* values, int valueCount)
{
    const int count = names.GetCount();
    // A mismatch is refused before anything is touched, so the limit keeps its type and items.
    // Past this point the old items are replaced even if the allocation failed, leaving an empty
    // enumeration and a false result.
    if (values != nullptr && valueCount != count) {
        return false;
    }
    const uint32_t style = values != nullptr ? KIV_ENUM_STYLE_NUMBERED : KIV_ENUM_STYLE_NAMES;
    void* items = count > 0 ? KivHeapAllocArray(static_cast<std::size_t>(count), EnumItemSize(style)) : nullptr;

    MakeType(KIV_DATA_TYPE_ENUM);
    KivEnumLimitsStruct& part = m_part.enumLimits;
    // The names and the numbered items share one pointer, so releasing it through names frees the
    // old block whichever style it had.
    KivApiRelease(part.u.names);
    part.listStyle = style;
    part.u.names = static_cast<KivNameType*>(items);
    // The count follows the allocation and not the request, so the loop below never runs on a null
    // block. An empty list of names succeeds and leaves no items.
    part.numItems = items != nullptr ? static_cast<uint32_t>(count) : 0;
    for (int i = 0; i < static_cast<int>(part.numItems); ++i) {
        const CKivNameType* name = names.GetItemAt(i);
        const char* text = name != nullptr ? name->GetName() : "";
        if (style == KIV_ENUM_STYLE_NAMES) {
            CKivNameType(text).CopyTo(part.u.names[i]);
        } else {
            CKivNameType(text).CopyTo(part.u.items[i].itemName);
            part.u.items[i].itemNumber = values[i];
        }
    }
    Changed();
    return count == 0 || items != nullptr;
}

void CKivFieldLimit::SetEnumFromApi(const KivEnumLimitsStruct& part)
{
    // Wrapping the part in a record lets SetFromApi do the deep copy, so the caller keeps its own
    // items and a failed copy leaves the limit unchanged.
    KivFieldLimitStruct record{};
    record.dataType = KIV_DATA_TYPE_ENUM;
    record.u.enumLimits = part;
    SetFromApi(record);
}

// ---- currency ----

void CKivFieldLimit::InitCurrencyLimit()
{
    // MakeType returns early on a limit that is already a currency one, so without this call its
    // old bounds and lists would survive. The precision starts again at 10.
    Free();
    MakeType(KIV_DATA_TYPE_CURRENCY);
    Changed();
}

bool CKivFieldLimit::SetCurrencyLow(const char* low)
{
    MakeType(KIV_DATA_TYPE_CURRENCY);
    const bool replaced = ReplaceText(m_part.currencyLimits.rangeLow, low);
    Changed();
    return replaced;
}

bool CKivFieldLimit::SetCurrencyHigh(const char* high)
{
    MakeType(KIV_DATA_TYPE_CURRENCY);
    const bool replaced = ReplaceText(m_part.currencyLimits.rangeHigh, high);
    Changed();
    return replaced;
}

void CKivFieldLimit::SetCurrencyPrecision(int32_t precision)
{
    MakeType(KIV_DATA_TYPE_CURRENCY);
    m_part.currencyLimits.precision = precision;
    Changed();
}

// A null result covers both another type and a list without an array, so the helpers below need
// just one test. The pointer leads into the limit and must not be kept across a change.
const KivCurrencyDetailList* CKivFieldLimit::CurrencyList(bool functional) const
{
    if (m_dataType != KIV_DATA_TYPE_CURRENCY) {
        return nullptr;
    }
    const KivCurrencyDetailList& list = functional ? m_part.currencyLimits.functionalCurrencies
                                                   : m_part.currencyLimits.allowableCurrencies;
    return list.currencyDetailList != nullptr ? &list : nullptr;
}

namespace {

// Appends copies of the details; a copy that cannot be made is reported.
void AppendDetails(const KivCurrencyDetailList* list, CKivCurrencyDetailList& out)
{
    for (uint32_t i = 0; list != nullptr && i < list->numItems; ++i) {
        if (!out.AddItem(CKivCurrencyDetail(list->currencyDetailList[i]))) {
            Report(__LINE__);
            return;
        }
    }
}

// The index counts from 0 and must be below numItems; otherwise out is left alone.
bool DetailAt(const KivCurrencyDetailList* list, int index, CKivCurrencyDetail& out)
{
    if (list == nullptr || index < 0 || static_cast<uint32_t>(index) >= list->numItems) {
        return false;
    }
    out = CKivCurrencyDetail(list->currencyDetailList[index]);
    return true;
}

// The precision is written even when nothing is found, so the pointer must not be null; UINT32_MAX
// then stands for no result. Codes are compared exactly, without the upper-casing of
// IsAllowableCurrencyCode.
bool FindPrecision(const KivCurrencyDetailList* list, const char* code, uint32_t* precision)
{
    *precision = UINT32_MAX;
    for (uint32_t i = 0; list != nullptr && code != nullptr && i < list->numItems; ++i) {
        if (std::strcmp(list->currencyDetailList[i].currencyCode, code) == 0) {
            *precision = list->currencyDetailList[i].precision;
            return true;
        }
    }
    return false;
}

} // namespace

void CKivFieldLimit::GetFunctionalCurrencies(CKivCurrencyDetailList& out) const
{
    AppendDetails(CurrencyList(true), out);
}

void CKivFieldLimit::GetAllowableCurrencies(CKivCurrencyDetailList& out) const
{
    AppendDetails(CurrencyList(false), out);
}

bool CKivFieldLimit::GetFunctionalCurrencyAt(int index, CKivCurrencyDetail& out) const
{
    return DetailAt(CurrencyList(true), index, out);
}

bool CKivFieldLimit::GetAllowableCurrencyAt(int index, CKivCurrencyDetail& out) const
{
    return DetailAt(CurrencyList(false), index, out);
}

bool CKivFieldLimit::FindFunctionalPrecision(const char* code, uint32_t* precision) const
{
    return FindPrecision(CurrencyList(true), code, precision);
}

bool CKivFieldLimit::FindAllowablePrecision(const char* code, uint32_t* precision) const
{
    return FindPrecision(CurrencyList(false), code, precision);
}

// The member pointer selects which of the two lists is replaced; the other one stays if the limit
// already is a currency one. A failed allocation leaves the chosen list empty and returns false,
// while an empty list is a valid way to clear it.
bool CKivFieldLimit::SetCurrencies(KivCurrencyDetailList KivCurrencyLimitsStruct::*member,
                                   const CKivCurrencyDetailList& list)
{
    const int count = list.GetCount();
    auto* items = count > 0 ? KivHeapNewArray<KivCurrencyDetailStruct>(static_cast<std::size_t>(count)) : nullptr;
    MakeType(KIV_DATA_TYPE_CURRENCY);
    KivCurrencyDetailList& target = m_part.currencyLimits.*member;
    KivApiRelease(target.currencyDetailList);
    target.currencyDetailList = items;
    target.numItems = items != nullptr ? static_cast<uint32_t>(count) : 0;
    for (uint32_t i = 0; i < target.numItems; ++i) {
        if (const CKivCurrencyDetail* detail = list.GetAt(static_cast<int>(i))) {
            detail->CopyTo(items[i]);
        }
    }
    Changed();
    return count == 0 || items != nullptr;
}

bool CKivFieldLimit::SetFunctionalCurrencies(const CKivCurrencyDetailList& list)
{
    return SetCurrencies(&KivCurrencyLimitsStruct::functionalCurrencies, list);
}

bool CKivFieldLimit::SetAllowableCurrencies(const CKivCurrencyDetailList& list)
{
    return SetCurrencies(&KivCurrencyLimitsStruct::allowableCurrencies, list);
}

bool CKivFieldLimit::GetCurrencyLimit(KivCurrencyLimitsStruct& out) const
{
    if (m_dataType != KIV_DATA_TYPE_CURRENCY) {
        return false;
    }
    KivFieldLimitStruct record;
    FillRecord(record);
    KivFieldLimitStruct copy{};
    // The filled record only lends its pointers, so it is copied deeply before it leaves. The
    // caller then owns the texts and lists in out, and on failure out is untouched.
    if (!KivCopyFieldLimit(&copy, &record)) {
        Report(__LINE__);
        return false;
    }
    out = copy.u.currencyLimits;
    return true;
}

bool CKivFieldLimit::IsAllowableCurrencyCode(const char* code) const
{
    if (!IsSet(code)) {
        return false;
    }
    // Byte by byte: only ASCII letters change, so a UTF-8 sequence stays intact.
    std::string upper(code);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    // Only the code asked for was upper-cased; the listed ones are taken as they stand, so "usd"
    // finds "USD". Without a list no code is allowable.
    const KivCurrencyDetailList* list = CurrencyList(false);
    for (uint32_t i = 0; list != nullptr && i < list->numItems; ++i) {
        if (upper == list->currencyDetailList[i].currencyCode) {
            return true;
        }
    }
    return false;
}

// Both bounds are inclusive, and each one counts alone: with low "10" and no high, "12" passes and
// "9" does not. Text that is not a decimal fails, and a limit of another type has no bounds, so
// there any decimal passes.
bool CKivFieldLimit::IsInRange(const char* decimalText) const
{
    auto decimal = [](const char* text) {
        KivValueStruct value{};
        value.dataType = KIV_DATA_TYPE_DECIMAL;
        // The value structure wants a writable pointer; the text is only lent for the checks and
        // comparisons here.
        value.u.decimalVal = const_cast<char*>(text);
        return value;
    };
    const KivValueStruct value = decimal(decimalText);
    if (IsDecimalValue(&value) != 0) {
        return false;
    }
    const char* low = nullptr;
    const char* high = nullptr;
    if (m_dataType == KIV_DATA_TYPE_DECIMAL) {
        low = m_part.decimalLimits.rangeLow;
        high = m_part.decimalLimits.rangeHigh;
    } else if (m_dataType == KIV_DATA_TYPE_CURRENCY) {
        low = m_part.currencyLimits.rangeLow;
        high = m_part.currencyLimits.rangeHigh;
    }
    // A bound that is not set compares as equal.
    const KivValueStruct lowValue = decimal(low);
    const KivValueStruct highValue = decimal(high);
    return (!IsSet(low) || DecimalCompare(&value, &lowValue) >= 0) &&
           (!IsSet(high) || DecimalCompare(&value, &highValue) <= 0);
}

bool CKivFieldLimit::IsDecimalValueInRange(const char* text) const
{
    // A null or empty text passes as no value at all, whereas IsInRange would have to judge it as
    // a decimal.
    return !IsSet(text) || IsInRange(text);
}

bool CKivFieldLimit::IsCurrencyValueInRange(const char* text) const
{
    // Only the decimal portion is compared, since the bounds carry no currency code. The temporary
    // lives until IsInRange has returned.
    return !IsSet(text) || IsInRange(CGNCurrency(text).GetDecimalPortion());
}
