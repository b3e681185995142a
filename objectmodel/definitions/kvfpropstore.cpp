#include "objectmodel/definitions/kvfpropstore.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "objectmodel/core/kvfbytes.h"
#include "objectmodel/core/kvfcursor.h"
#include "objectmodel/core/kvfcoord.h"
#include "objectmodel/core/kvfdispinst.h"
#include "objectmodel/core/kvflist.h"
#include "objectmodel/core/kvfprop.h"
#include "objectmodel/core/kvfpropids.h"
#include "objectmodel/definitions/kvfdeftext.h"
#include "platform/kivapi/kivalloc.h"
#include "platform/kivapi/kivdatatype.h"
#include "platform/ncmn/gnassert.h"
#include "platform/ncmn/mbstring.h"
#include "platform/ncmn/osutil.h"

namespace {

constexpr uint32_t kNone = KIV_PROPSTORE_NONE;
constexpr size_t kKeyLength = kDefKeyWidth;

const char* const kSource = "kvfpropstore";

// Whether the text at the cursor starts with the display-instance key, compared in three loads.
bool AtInstanceKey(const CKivTextCursor& cursor)
{
    static_assert(kKeyLength == 20);
    const char* const key = KIV_DISPLAY_INSTANCE_KEY;
    if (!cursor.IsOk() || cursor.GetLeft() < kKeyLength) {
        return false;
    }
    uint64_t text[2];
    uint64_t expected[2];
    uint32_t textTail;
    uint32_t expectedTail;
    std::memcpy(text, cursor.GetPos(), sizeof text);
    std::memcpy(&textTail, cursor.GetPos() + sizeof text, sizeof textTail);
    std::memcpy(expected, key, sizeof expected);
    std::memcpy(&expectedTail, key + sizeof expected, sizeof expectedTail);
    return ((text[0] ^ expected[0]) | (text[1] ^ expected[1]) | (textTail ^ expectedTail)) == 0;
}

// The count records at first in the arena, null when they do not all lie in it.
template <class Record>
Record* Records(const CKivPropStoreMemoryManager& arena, uint32_t first, uint32_t count)
{
    if (count == 0) {
        return nullptr;
    }
    if (count > arena.GetUsed() / sizeof(Record)) {
        return nullptr;
    }
    return static_cast<Record*>(arena.At(first, count * static_cast<uint32_t>(sizeof(Record))));
}

// Lists of at most this many records are sorted in place; longer ones by an order that sorts
// their ids.
constexpr uint32_t kShortList = 3;

// How a property of an id's data type keeps its value.
enum class Storage { None, Word, Text, Bytes, Coords };

Storage StorageOf(uint32_t dataType)
{
    switch (dataType) {
    case KIV_DATA_TYPE_INTEGER:
    case KIV_DATA_TYPE_ENUM:
    case KIV_DATA_TYPE_BITMASK:
    case KIV_DATA_TYPE_ULONG:
        return Storage::Word;
    case KIV_DATA_TYPE_CHAR:
        return Storage::Text;
    case KIV_DATA_TYPE_BYTES:
        return Storage::Bytes;
    case KIV_DATA_TYPE_COORDS:
        return Storage::Coords;
    default:
        return Storage::None;
    }
}

// The value of eight decimal digits, one to a byte, the first in the lowest byte.
inline uint32_t DigitsValue(uint64_t digits)
{
    digits = (digits * 10 + (digits >> 8)) & 0x00FF00FF00FF00FFu;
    digits = (digits * 100 + (digits >> 16)) & 0x0000FFFF0000FFFFu;
    return static_cast<uint32_t>(digits * 10000 + (digits >> 32));
}

// A field of one to nine digits and its backslash at p, where ten bytes are left: the first
// eight are told apart at once. False, p unmoved, for any other field.
[[gnu::always_inline]] inline bool ReadDigitsAt(const char*& p, uint32_t& value)
{
    constexpr uint64_t kOnes = 0x0101010101010101u;
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
    const uint64_t digits = word - '0' * kOnes;
    // The top bit of each byte that is no digit; the first of them is exact, as nothing
    // borrows or carries into it.
    const uint64_t others = (word | (word + 0x46 * kOnes) | digits) & (0x80 * kOnes);
    if (others == 0) {
        // Eight digits: a ninth may follow before the backslash.
        const uint32_t eight = DigitsValue(digits);
        const uint32_t ninth = static_cast<unsigned char>(p[8] - '0');
        if (p[8] == '\\') {
            value = eight;
            p += 9;
            return true;
        }
        if (ninth < 10 && p[9] == '\\') {
            value = eight * 10 + ninth;
            p += 10;
            return true;
        }
        return false;
    }
    const int bits = __builtin_ctzll(others) & ~7;
    if (bits == 0 || static_cast<char>(word >> bits) != '\\') {
        return false;
    }
    value = DigitsValue(digits << (64 - bits));
    p += bits / 8 + 1;
    return true;
}

// The same where ten bytes are left, one or two digits told at once.
[[gnu::always_inline]] inline bool ReadRoomyField(const char*& p, uint32_t& value)
{
    const uint32_t first = static_cast<unsigned char>(p[0] - '0');
    const uint32_t second = static_cast<unsigned char>(p[1] - '0');
    if (first < 10 && p[1] == '\\') {
        value = first;
        p += 2;
        return true;
    }
    if (first < 10 && second < 10 && p[2] == '\\') {
        value = first * 10 + second;
        p += 3;
        return true;
    }
    return ReadDigitsAt(p, value);
}

// A field of one to nine digits and its backslash at p, read as the cursor's short field is:
// its value, and p past it; false, p unmoved, for any other field.
[[gnu::always_inline]] inline bool ReadShortAt(const char*& p, const char* end, uint32_t& value)
{
    constexpr std::ptrdiff_t kMaxDigits = 9;
    const char* q = p;
    // Most fields hold one or two digits: they are told at once; longer ones are read eight
    // bytes at a time where the text has ten left.
    if (end - q >= 10) {
        return ReadRoomyField(p, value);
    }
    if (end - q >= 3) {
        const uint32_t first = static_cast<unsigned char>(q[0] - '0');
        const uint32_t second = static_cast<unsigned char>(q[1] - '0');
        if (first < 10 && q[1] == '\\') {
            p = q + 2;
            value = first;
            return true;
        }
        if (first < 10 && second < 10 && q[2] == '\\') {
            p = q + 3;
            value = first * 10 + second;
            return true;
        }
    }
    uint32_t number = 0;
    if (end - q > kMaxDigits) {
        number = static_cast<unsigned char>(*q - '0');
        if (number >= 10) {
            return false;
        }
        std::ptrdiff_t i = 1;
        for (; i < kMaxDigits; ++i) {
            const uint32_t digit = static_cast<unsigned char>(q[i] - '0');
            if (digit >= 10) {
                break;
            }
            number = number * 10 + digit;
        }
        q += i;
    } else {
        for (; q != end && static_cast<unsigned char>(*q - '0') < 10; ++q) {
            number = number * 10 + static_cast<uint32_t>(*q - '0');
        }
        if (q == p || q == end) {
            return false;
        }
    }
    if (*q != '\\') {
        return false;
    }
    p = q + 1;
    value = number;
    return true;
}

}  // namespace

// ---- arenas ----

CKivPropStoreMemoryManager::CKivPropStoreMemoryManager()
    : CKivPropStoreMemoryManager(kInitialSize)
{
}

CKivPropStoreMemoryManager::CKivPropStoreMemoryManager(uint32_t size)
    : m_buffer(static_cast<unsigned char*>(KivHeapAlloc(size)))
    , m_used(0)
    , m_capacity(m_buffer != nullptr ? size : 0)
{
}

CKivPropStoreMemoryManager::CKivPropStoreMemoryManager(const CKivPropStoreMemoryManager& other)
    : m_buffer(nullptr)
    , m_used(0)
    , m_capacity(0)
{
    *this = other;
}

CKivPropStoreMemoryManager& CKivPropStoreMemoryManager::operator=(const CKivPropStoreMemoryManager& other)
{
    if (this == &other) {
        return *this;
    }
    const uint32_t capacity = std::max(other.m_used, 1u);
    auto* buffer = static_cast<unsigned char*>(KivHeapAlloc(capacity));
    if (buffer == nullptr) {
        CGN_REPORT(kSource);
        return *this;
    }
    if (other.m_used > 0) {
        std::memcpy(buffer, other.m_buffer, other.m_used);
    }
    KivApiRelease(m_buffer);
    m_buffer = buffer;
    m_used = other.m_used;
    m_capacity = capacity;
    return *this;
}

CKivPropStoreMemoryManager::~CKivPropStoreMemoryManager()
{
    KivApiRelease(m_buffer);
}

void CKivPropStoreMemoryManager::Reset()
{
    KivApiRelease(m_buffer);
    m_buffer = static_cast<unsigned char*>(KivHeapAlloc(kInitialSize));
    m_used = 0;
    m_capacity = m_buffer != nullptr ? kInitialSize : 0;
}

uint32_t CKivPropStoreMemoryManager::Grow(uint32_t size)
{
    // Offsets are 32-bit and KIV_PROPSTORE_NONE is not one: the arena stays below 2 GB.
    constexpr uint64_t kLimit = 0x80000000u;
    const uint64_t rounded = (static_cast<uint64_t>(size) + 3u) & ~uint64_t{3};
    const uint64_t needed = m_used + rounded;
    if (needed > kLimit) {
        return kNone;
    }
    if (needed > m_capacity || m_buffer == nullptr) {
        uint64_t capacity = m_capacity == 0 ? kInitialSize : m_capacity;
        while (capacity < needed) {
            capacity *= 2;
        }
        capacity = std::min(capacity, kLimit);
        auto* grown = static_cast<unsigned char*>(KivHeapResize(m_buffer, static_cast<size_t>(capacity)));
        if (grown == nullptr) {
            return kNone;
        }
        m_buffer = grown;
        m_capacity = static_cast<uint32_t>(capacity);
    }
    const uint32_t offset = m_used;
    m_used = static_cast<uint32_t>(needed);
    return offset;
}

void CKivPropStoreMemoryManager::Compact()
{
    if (m_buffer == nullptr || m_used >= m_capacity) {
        return;
    }
    if (auto* shrunk = static_cast<unsigned char*>(KivHeapResize(m_buffer, std::max(m_used, 1u)))) {
        m_buffer = shrunk;
        m_capacity = m_used;
    }
}

bool CKivPropStoreMemoryManager::Reserve(uint32_t capacity)
{
    constexpr uint32_t kLimit = 0x80000000u;
    capacity = std::min(capacity, kLimit);
    if (m_buffer != nullptr && capacity <= m_capacity) {
        return true;
    }
    auto* grown = static_cast<unsigned char*>(KivHeapResize(m_buffer, capacity));
    if (grown == nullptr) {
        return false;
    }
    m_buffer = grown;
    m_capacity = capacity;
    return true;
}

uint32_t CKivPropStoreSpecialValueManager::AddByteList(uint32_t type, const unsigned char* bytes, uint32_t count)
{
    // Both blocks are taken before anything is written, so a failure leaves no half record.
    const uint32_t offset = Alloc(3 * sizeof(uint32_t));
    const uint32_t data = offset == kNone ? kNone : Alloc(count);
    if (data == kNone) {
        return kNone;
    }
    const uint32_t record[3] = {type, count, data};
    std::memcpy(At(offset, sizeof record), record, sizeof record);
    if (count > 0) {
        std::memcpy(At(data, count), bytes, count);
    }
    return offset;
}

uint32_t CKivPropStoreSpecialValueManager::AddCoordList(const int32_t* points, uint32_t count)
{
    if (count > 0x0FFFFFFFu) {
        return kNone;
    }
    // The record and its points in one piece, the points right after the record.
    const uint32_t offset = Alloc(2 * sizeof(uint32_t) + count * 8u);
    if (offset == kNone) {
        return kNone;
    }
    const uint32_t record[2] = {count, offset + static_cast<uint32_t>(sizeof record)};
    std::memcpy(m_buffer + offset, record, sizeof record);
    if (count > 0) {
        std::memcpy(m_buffer + record[1], points, count * 8u);
    }
    return offset;
}

const char* CKivPropStoreSpecialValueManager::GetText(uint32_t offset) const
{
    const char* text = static_cast<const char*>(At(offset));
    // The text and its terminator lie in the arena.
    return text != nullptr && std::memchr(text, '\0', m_used - offset) != nullptr ? text : nullptr;
}

bool CKivPropStoreSpecialValueManager::GetByteList(uint32_t offset, CKivByteList& out) const
{
    uint32_t record[3];
    const void* at = At(offset, sizeof record);
    if (at == nullptr) {
        return false;
    }
    std::memcpy(record, at, sizeof record);
    const void* bytes = At(record[2], record[1]);
    return bytes != nullptr && out.Set(record[0], record[1], static_cast<const unsigned char*>(bytes));
}

bool CKivPropStoreSpecialValueManager::GetCoordList(uint32_t offset, CKivCoordList& out) const
{
    uint32_t record[2];
    const void* at = At(offset, sizeof record);
    if (at == nullptr) {
        return false;
    }
    std::memcpy(record, at, sizeof record);
    const void* points = record[0] <= 0x0FFFFFFFu ? At(record[1], record[0] * 8u) : nullptr;
    if (points == nullptr) {
        return false;
    }
    KivCoordList list{record[0], static_cast<KivCoordStruct*>(const_cast<void*>(points))};
    return out.SetFromApi(list);
}

bool CKivPropStoreSpecialValueManager::SetCoordList(uint32_t offset, const CKivCoordList& coords)
{
    uint32_t record[2];
    void* at = At(offset, sizeof record);
    if (at == nullptr) {
        return false;
    }
    std::memcpy(record, at, sizeof record);
    if (coords.GetCount() > record[0]) {
        return false;
    }
    void* points = At(record[1], record[0] * 8u);
    if (points == nullptr) {
        return false;
    }
    if (coords.GetCount() > 0) {
        std::memcpy(points, coords.GetPoints(), coords.GetCount() * 8u);
    }
    record[0] = coords.GetCount();
    std::memcpy(at, record, sizeof record);
    return true;
}

void CKivPropStoreDispInstStructManager::Reset()
{
    CKivPropStoreMemoryManager::Reset();
    m_current = kNone;
}

void CKivPropStoreDispInstListManager::Reset()
{
    CKivPropStoreMemoryManager::Reset();
    m_current = kNone;
}

bool CKivPropStoreDispInstListManager::AddField(uint32_t fieldId)
{
    const uint32_t offset = Alloc(sizeof(KivPropStoreRecord));
    if (offset == kNone) {
        return false;
    }
    auto* field = static_cast<KivPropStoreRecord*>(At(offset, sizeof(KivPropStoreRecord)));
    field->id = fieldId;
    field->count = 0;
    field->first = kNone;
    m_current = offset;
    return true;
}

KivPropStoreRecord* CKivPropStoreDispInstListManager::RecordAt(uint32_t index) const
{
    if (index >= Count()) {
        return nullptr;
    }
    return static_cast<KivPropStoreRecord*>(At(index * sizeof(KivPropStoreRecord), sizeof(KivPropStoreRecord)));
}

// ---- reading ----

CKivPropStore::CKivPropStore()
    : m_sorted(false)
    , m_viewsInOrder(true)
    , m_propsInOrder(true)
    , m_values(this)
    , m_props(this)
    , m_views(this)
    , m_fields(this)
{
}

CKivPropStore::CKivPropStore(const CKivPropStore& other)
    : CKivPropStore()
{
    *this = other;
}

CKivPropStore& CKivPropStore::operator=(const CKivPropStore& other)
{
    if (this != &other) {
        // The arenas keep pointing back at this store; only their contents are copied.
        static_cast<CKivPropStoreMemoryManager&>(m_values) = other.m_values;
        static_cast<CKivPropStoreMemoryManager&>(m_props) = other.m_props;
        static_cast<CKivPropStoreMemoryManager&>(m_views) = other.m_views;
        static_cast<CKivPropStoreMemoryManager&>(m_fields) = other.m_fields;
        m_views.m_current = other.m_views.m_current;
        m_fields.m_current = other.m_fields.m_current;
        m_sorted = other.m_sorted;
        m_viewsInOrder = other.m_viewsInOrder;
        m_propsInOrder = other.m_propsInOrder;
        // This store's known headers are its own: their generations say nothing of the other's.
        m_sequence = other.m_sequence;
        m_sequence.generation = kNone;
    }
    return *this;
}

CKivPropStore::CMark CKivPropStore::GetMark() const
{
    CMark mark;
    mark.values = m_values.m_used;
    mark.props = m_props.m_used;
    mark.views = m_views.m_used;
    mark.fields = m_fields.m_used;
    mark.currentView = m_views.m_current;
    mark.currentField = m_fields.m_current;
    if (const KivPropStoreRecord* field = m_fields.GetCurrent()) {
        mark.field = *field;
    }
    return mark;
}

void CKivPropStore::Rollback(const CMark& mark)
{
    // The arenas only grow while a store is filled: what lies past the mark was added after it.
    m_values.m_used = std::min(m_values.m_used, mark.values);
    m_props.m_used = std::min(m_props.m_used, mark.props);
    m_views.m_used = std::min(m_views.m_used, mark.views);
    m_fields.m_used = std::min(m_fields.m_used, mark.fields);
    m_views.m_current = mark.currentView;
    m_fields.m_current = mark.currentField;
    if (KivPropStoreRecord* field = m_fields.GetCurrent()) {
        *field = mark.field;
    }
}

bool CKivPropStore::BeginField(uint32_t fieldId)
{
    if (m_sorted) {
        return false;
    }
    const KivPropStoreRecord* current = m_fields.GetCurrent();
    return (current != nullptr && current->id == fieldId) || m_fields.AddField(fieldId);
}

bool CKivPropStore::ReadDisplayInstances(uint32_t fieldId, char** cursor, CKivStatusList& status)
{
    if (cursor == nullptr) {
        return false;
    }
    CKivTextCursor text(*cursor);
    const bool read = ReadDisplayInstances(fieldId, text, status);
    if (text.GetOffset() > 0) {
        *cursor = text.AtEnd() ? nullptr : *cursor + text.GetOffset();
    }
    return read;
}

// Sizes the empty store's blocks for the display lines of a text of that many bytes, so that
// reading a whole form moves no block: texts and coordinates take about as many bytes as they
// are written in, a property's record about as many as its text. A text with fewer display
// lines leaves room that sorting gives back.
void CKivPropStore::ReserveFor(std::size_t textBytes)
{
    constexpr std::size_t kLarge = 0x40000000u;
    const auto bytes = static_cast<uint32_t>(std::min(textBytes, kLarge));
    if (m_fields.GetUsed() != 0 || bytes < 8 * CKivPropStoreMemoryManager::kInitialSize) {
        return;
    }
    // A block that cannot be had now is grown as it fills.
    static_cast<void>(m_values.Reserve(bytes / 2));
    static_cast<void>(m_props.Reserve(bytes / 2));
    static_cast<void>(m_views.Reserve(bytes / 16));
    static_cast<void>(m_fields.Reserve(bytes / 64));
}

bool CKivPropStore::ReadDisplayInstances(uint32_t fieldId, CKivTextCursor& cursor, CKivStatusList& status)
{
    if (cursor.IsOk()) {
        ReserveFor(cursor.GetLeft());
    }
    if (!cursor.IsOk() || !BeginField(fieldId)) {
        return cursor.Fail();
    }
    const std::string_view key(KIV_DISPLAY_INSTANCE_KEY, kKeyLength);
    std::string joined;
    // The field's record stays where it is: its views go to another arena.
    KivPropStoreRecord* const field = m_fields.GetCurrent();
    if (field == nullptr) {
        return cursor.Fail();
    }
    while (AtInstanceKey(cursor)) {
        // The usual instance is read straight from the text, with no search for its line's end
        // first; one that does not read so, or does not end its line, is read again as its line.
        // What it adds is taken back before the second reading.
        const uint32_t values = m_values.m_used;
        const uint32_t props = m_props.m_used;
        const uint32_t views = m_views.m_used;
        const uint32_t currentView = m_views.m_current;
        const KivPropStoreRecord before = *field;
        const char* at = cursor.GetPos();
        const char* const end = at + cursor.GetLeft();
        if (ReadUsualInstance(at, end, *field) && (at == end || *at == '\n')) {
            cursor.SkipBytes(static_cast<std::size_t>(at - cursor.GetPos()) + (at != end ? 1 : 0));
            continue;
        }
        m_values.m_used = values;
        m_props.m_used = props;
        m_views.m_used = views;
        m_views.m_current = currentView;
        *field = before;
        CKivTextCursor lines = cursor;
        std::size_t start = lines.GetOffset();
        std::string_view line = lines.ReadLine();
        bool broken = lines.GetOffset() - start > line.size();
        bool read = true;
        if (!line.empty() && line.back() == '&') {
            // An instance continued over lines that end in "&": each part after its key.
            joined.assign(line.data(), line.size() - 1);
            bool open = true;
            while (open && broken) {
                if (!lines.StartsWith(key)) {
                    read = false;
                    break;
                }
                start = lines.GetOffset();
                line = lines.ReadLine();
                broken = lines.GetOffset() - start > line.size();
                open = line.size() > kKeyLength && line.back() == '&';
                joined.append(line.substr(kKeyLength, line.size() - kKeyLength - (open ? 1 : 0)));
            }
            CKivTextCursor instance(joined.data(), joined.size());
            read = read && !open && ReadInstance(instance, *field);
        } else {
            CKivTextCursor instance = cursor.Head(line.size());
            read = ReadInstance(instance, *field);
        }
        if (!read) {
            status.AddStatus(KIV_DEF_BAD_DISPLAY_INSTANCE, CKivStatusStruct::kError);
            return cursor.Fail(KIV_DEF_BAD_DISPLAY_INSTANCE);
        }
        cursor = lines;
    }
    return true;
}

bool CKivPropStore::ReadInstance(CKivTextCursor& cursor, KivPropStoreRecord& field)
{
    if (!cursor.SkipBytes(kKeyLength)) {
        return false;
    }
    const uint32_t viewId = cursor.ReadUInt32Field();
    // The view record stays where it is while its properties are added: they go to another
    // arena.
    KivPropStoreRecord* view = cursor.IsOk() ? m_views.AddView(field, viewId, m_viewsInOrder) : nullptr;
    return view != nullptr && ReadPropertyList(cursor, *view, m_known);
}

bool CKivPropStore::ReadCommonProperties(uint32_t fieldId, char** cursor)
{
    return KivReadAt<KivCursorEnd::kPastOnSuccess>(cursor, [&](CKivTextCursor& text) { return ReadCommonProperties(fieldId, text); });
}

bool CKivPropStore::ReadCommonProperties(uint32_t fieldId, CKivTextCursor& cursor)
{
    if (!cursor.IsOk() || !BeginField(fieldId)) {
        return cursor.Fail();
    }
    KivPropStoreRecord* field = m_fields.GetCurrent();
    KivPropStoreRecord* view = field != nullptr ? m_views.AddView(*field, 0, m_viewsInOrder) : nullptr;
    if (view == nullptr || !ReadPropertyList(cursor, *view, m_knownCommon)) {
        return cursor.Fail();
    }
    cursor.Skip('\n');
    return true;
}

namespace {

// The header at the cursor.
KivPropStoreHeader ReadHeader(CKivTextCursor& cursor)
{
    static const uint8_t* const types = KivDirectPropTypes();
    const uint32_t id = cursor.ReadUInt32Field();
    uint32_t given = cursor.ReadUInt32Field();
    const uint32_t own = id < KIV_DIRECT_PROP_IDS ? types[id] : KivGetPropDataType(id);
    if (given == KIV_DATA_TYPE_ENUM) {
        // An enumeration given for the bitmask id is a bitmask, one given for an unsigned id
        // unsigned.
        given = id == KIV_PROPERTY_MASK ? KIV_DATA_TYPE_BITMASK : own == KIV_DATA_TYPE_ULONG ? KIV_DATA_TYPE_ULONG : given;
    }
    const bool word = given == own && KivValueHoldsUnsignedWord(given);
    return KivPropStoreHeader{id, given, own, word};
}

// The value of a property after its header: into the value arena, its record (when it is kept)
// into *next, next moving past it.
bool ReadValue(CKivTextCursor& cursor, const KivPropStoreHeader& header, CKivPropStoreSpecialValueManager& values,
               KivPropStoreProperty*& next)
{
    const uint32_t id = header.id;
    const uint32_t given = header.given;
    const uint32_t own = header.own;
    if (header.word) {
        const uint32_t word = cursor.ReadUInt32Field();
        if (!cursor.IsOk()) {
            return false;
        }
        *next++ = KivPropStoreProperty{id, word};
        return true;
    }

    // The value is read whatever its type, so that the text goes on after it.
    uint32_t value = 0;
    bool stored = true;
    switch (given) {
    case KIV_DATA_TYPE_NULL:
        break;
    case KIV_DATA_TYPE_INTEGER:
        value = static_cast<uint32_t>(cursor.ReadInt32Field());
        break;
    case KIV_DATA_TYPE_ENUM:
    case KIV_DATA_TYPE_BITMASK:
    case KIV_DATA_TYPE_ULONG:
        value = cursor.ReadUInt32Field();
        break;
    case KIV_DATA_TYPE_CHAR: {
        const std::string_view text = cursor.ReadCounted();
        // The backslash after the text, which as a rule follows it at once.
        if (!cursor.IsOk() || (!cursor.Skip('\\') && !cursor.SkipPast())) {
            return false;
        }
        const auto length = static_cast<uint32_t>(text.size());
        value = values.AddText(text.data(), length);
        stored = value != kNone;
        if (stored && std::memchr(text.data(), '\x01', length) != nullptr) {
            char* copy = static_cast<char*>(values.At(value, length + 1));
            std::replace(copy, copy + length, '\x01', '\n');
        }
        break;
    }
    case KIV_DATA_TYPE_BYTES: {
        const uint32_t type = cursor.ReadUInt32Field();
        const int32_t count = cursor.ReadInt32Field();
        if (!cursor.CanHold(count, 2)) {
            return false;
        }
        std::string bytes(static_cast<std::size_t>(count), '\0');
        if (!cursor.ReadHexBytes(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(),
                                 CKivTextCursor::kLowerCase)) {
            return false;
        }
        // The backslash after the digits may be missing.
        cursor.Skip('\\');
        value = values.AddByteList(type, reinterpret_cast<const unsigned char*>(bytes.data()),
                                     static_cast<uint32_t>(count));
        stored = value != kNone;
        break;
    }
    case KIV_DATA_TYPE_COORDS: {
        const int32_t count = cursor.ReadInt32Field();
        if (count == 0) {
            // No points: the count may stand with two separators.
            cursor.Skip('\\');
        }
        if (!cursor.CanHold(count, 4)) {
            return false;
        }
        // A rectangle's few points are read on the stack.
        int32_t few[16];
        std::vector<int32_t> many;
        int32_t* points = few;
        if (2 * static_cast<std::size_t>(count) > std::size(few)) {
            many.resize(2 * static_cast<std::size_t>(count));
            points = many.data();
        }
        for (int32_t i = 0; i < 2 * count; ++i) {
            points[i] = cursor.ReadInt32Field();
        }
        if (!cursor.IsOk()) {
            return false;
        }
        value = values.AddCoordList(points, static_cast<uint32_t>(count));
        stored = value != kNone;
        break;
    }
    default:
        return false;
    }
    if (!cursor.IsOk() || !stored) {
        return false;
    }

    // A property is kept only with its id's own data type, so that its value word is always
    // read as what it is. Integer ids also take unsigned values. Ids that the table does not
    // know, and null values of ids that keep their value apart, have nothing to answer and
    // are passed over.
    const bool fits = given == own || (own == KIV_DATA_TYPE_INTEGER && given == KIV_DATA_TYPE_ULONG);
    if (own == KIV_DATA_TYPE_NULL || (given == KIV_DATA_TYPE_NULL && StorageOf(own) != Storage::Word)) {
        return true;
    }
    if (!fits && given != KIV_DATA_TYPE_NULL) {
        CGN_REPORT(kSource);
        return false;
    }
    *next++ = KivPropStoreProperty{id, value};
    return true;
}

// Up to the eight bytes at p as they lie in memory, zeros after end.
uint64_t WordAt(const char* p, std::size_t left)
{
    uint64_t word = 0;
    if (left >= sizeof word) {
        std::memcpy(&word, p, sizeof word);
    } else {
        std::memcpy(&word, p, left);
    }
    return word;
}

// Keeps the header read from the first length bytes of word (the text's next eight) for its
// place.
void Learn(KivPropStoreKnownHeader& known, uint64_t word, std::size_t length, const KivPropStoreHeader& header)
{
    unsigned char ones[sizeof known.mask] = {};
    std::memset(ones, 0xFF, length);
    std::memcpy(&known.mask, ones, sizeof known.mask);
    known.bytes = word & known.mask;
    known.length = static_cast<uint32_t>(length);
    known.header = header;
    known.kind = header.word ? KivPropStoreKnownHeader::kWord
        : header.given == header.own && header.given == KIV_DATA_TYPE_CHAR ? KivPropStoreKnownHeader::kText
        : header.given == header.own && header.given == KIV_DATA_TYPE_COORDS ? KivPropStoreKnownHeader::kCoords
                                                                           : KivPropStoreKnownHeader::kOther;
}

// How many leading places know a header, with ids that do not descend.
int32_t OrderedPlaces(const KivPropStoreKnownPlaces& known)
{
    int32_t place = 0;
    for (; place < KivPropStoreKnownPlaces::kPlaces && known.headers[place].length != 0; ++place) {
        if (place > 0 && known.headers[place].header.id < known.headers[place - 1].header.id) {
            break;
        }
    }
    return place;
}

// Whether the records' ids do not descend.
bool InIdOrder(const KivPropStoreProperty* records, const KivPropStoreProperty* end)
{
    for (const KivPropStoreProperty* record = records; record != end && record + 1 != end; ++record) {
        if (record[1].id < record[0].id) {
            return false;
        }
    }
    return true;
}

// The value of the usual form at p, after a known header: a word of at most nine digits, a
// counted text of plain ASCII with its backslash right after it, or a few points of such
// numbers. Its record's value word (the word itself, or where the value arena keeps the text
// or points) into kept, and p past it; false, nothing moved or kept, for any other value, which
// ReadValue then reads (or refuses) as it reads every value.
[[gnu::always_inline]] inline bool ReadUsualValue(const char*& p, const char* end, const KivPropStoreKnownHeader& known,
                                                  CKivPropStoreSpecialValueManager& values, uint32_t& kept)
{
    const char* q = p;
    uint32_t value = 0;
    if (known.kind == KivPropStoreKnownHeader::kWord) {
        if (!ReadShortAt(q, end, value)) {
            return false;
        }
        kept = value;
        p = q;
        return true;
    }
    if (known.kind == KivPropStoreKnownHeader::kOther || !ReadShortAt(q, end, value)) {
        return false;
    }
    if (known.kind == KivPropStoreKnownHeader::kText) {
        const uint32_t length = value;
        if (length >= static_cast<std::size_t>(end - q) || q[length] != '\\') {
            return false;
        }
        value = values.AddPlainText(q, length);
        if (value == kNone) {
            return false;
        }
        q += length + 1;
    } else if (known.kind == KivPropStoreKnownHeader::kCoords) {
        // A rectangle's few points, read straight into their record.
        constexpr uint32_t kFewPoints = 8;
        const uint32_t count = value;
        if (count == 0 || count > kFewPoints || count > static_cast<std::size_t>(end - q) / 4) {
            return false;
        }
        int32_t* points = values.AddCoordRecord(count, value);
        if (points == nullptr) {
            return false;
        }
        for (uint32_t i = 0; i < 2 * count; ++i) {
            uint32_t number = 0;
            if (!ReadShortAt(q, end, number)) {
                values.DropFrom(value);
                return false;
            }
            points[i] = static_cast<int32_t>(number);
        }
    }
    kept = value;
    p = q;
    return true;
}

// Each place's own slot: records in the order read.
constexpr uint8_t kPlacesInOrder[KivPropStoreKnownPlaces::kPlaces] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                                                                      11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                                                                      22, 23, 24, 25, 26, 27, 28, 29, 30, 31};

// The list's properties at p, from its first place on, while each has the header known for its
// place and a value of the usual form: the record read at each place into room at that place's
// slot, p past them. Gives the number of places read.
[[gnu::always_inline]] inline int32_t ReadAtKnownPlaces(const char*& p, const char* end, const KivPropStoreKnownPlaces& known,
                                                        int32_t count, CKivPropStoreSpecialValueManager& values,
                                                        KivPropStoreProperty* room, const uint8_t* slots)
{
    const int32_t places = std::min(count, KivPropStoreKnownPlaces::kPlaces);
    // Far from the end a header's eight bytes and a word's ten are read with no further test
    // of the end.
    constexpr std::ptrdiff_t kRoom = 32;
    const char* const roomy = end - std::min(end - p, kRoom);
    int32_t place = 0;
    for (; place != places; ++place) {
        const KivPropStoreKnownHeader* const header = &known.headers[place];
        const char* at = p + header->length;
        uint32_t value = 0;
        if (p < roomy) {
            uint64_t word;
            std::memcpy(&word, p, sizeof word);
            if ((word & header->mask) != header->bytes) {
                break;
            }
            if (header->kind == KivPropStoreKnownHeader::kWord) {
                if (!ReadRoomyField(at, value)) {
                    break;
                }
            } else if (!ReadUsualValue(at, end, *header, values, value)) {
                break;
            }
        } else if ((WordAt(p, static_cast<std::size_t>(end - p)) & header->mask) != header->bytes ||
                   !ReadUsualValue(at, end, *header, values, value)) {
            // The text holds no NUL: bytes that the text does not have, given as zeros, never
            // match a known header's, and a place that knows none (mask 0) reads no value.
            break;
        }
        KivPropStoreProperty& record = room[slots[place]];
        record.id = header->header.id;
        record.value = value;
        p = at;
    }
    return place;
}

}  // namespace

KivPropStoreProperty* CKivPropStore::ReadAnyProperty(CKivTextCursor& text, KivPropStoreKnownPlaces& known,
                                                     int32_t place, KivPropStoreProperty* next)
{
    KivPropStoreKnownHeader* header = place < KivPropStoreKnownPlaces::kPlaces ? &known.headers[place] : nullptr;
    const std::string_view rest = text.GetRest();
    const uint64_t word = WordAt(rest.data(), rest.size());
    KivPropStoreHeader read;
    if (header != nullptr && header->length != 0 && header->length <= rest.size() &&
        (word & header->mask) == header->bytes) {
        read = header->header;
        text.SkipBytes(header->length);
    } else {
        read = ReadHeader(text);
        if (!text.IsOk()) {
            return nullptr;
        }
        const std::size_t length = rest.size() - text.GetLeft();
        if (header != nullptr && length <= sizeof word) {
            Learn(*header, word, length, read);
            known.ordered = OrderedPlaces(known);
            ++known.generation;
        }
    }
    return ReadValue(text, read, m_values, next) ? next : nullptr;
}

bool CKivPropStore::ReadPropertyList(CKivTextCursor& cursor, KivPropStoreRecord& view, KivPropStoreKnownPlaces& known)
{
    CKivTextCursor text = cursor;
    const int32_t count = text.ReadInt32Field();
    if (!text.IsOk()) {
        // An empty list may stand without its separator.
        CKivTextCursor bare = cursor;
        return bare.ReadInt32() == 0 ? cursor.IsOk() : cursor.Fail();
    }
    // Each property takes at least four bytes ("1\0\").
    if (!text.CanHold(count, 4)) {
        cursor = text;
        return cursor.Fail();
    }
    // Room for every record of the list at once; what the list does not keep is handed back.
    const uint32_t offset = count > 0 ? m_props.AllocProperties(static_cast<uint32_t>(count)) : kNone;
    auto* room = offset != kNone ? static_cast<KivPropStoreProperty*>(
                                       m_props.At(offset, static_cast<uint32_t>(count) * sizeof(KivPropStoreProperty)))
                                 : nullptr;
    if (room == nullptr && count > 0) {
        cursor = text;
        return cursor.Fail();
    }
    // The usual properties, whose header is the one known for their place and whose value has
    // its usual form, are read at p with little else live; the cursor catches up with p before
    // any other property is read, and the places after it are read one by one.
    const char* p = text.GetPos();
    const char* const end = p + text.GetLeft();
    auto i = ReadAtKnownPlaces(p, end, known, count, m_values, room, kPlacesInOrder);
    KivPropStoreProperty* next = room + i;
    // The records read at known places are in id order when those places' ids are.
    const bool knownInOrder = i <= known.ordered;
    const KivPropStoreProperty* const readAtKnown = next;
    bool read = true;
    while (i < count) {
        text.SkipBytes(static_cast<std::size_t>(p - text.GetPos()));
        KivPropStoreProperty* const after = ReadAnyProperty(text, known, i, next);
        if (after == nullptr) {
            read = false;
            break;
        }
        next = after;
        p = text.GetPos();
        ++i;
    }
    if (read) {
        text.SkipBytes(static_cast<std::size_t>(p - text.GetPos()));
    }
    if (offset != kNone) {
        m_props.KeepProperties(view, offset, static_cast<uint32_t>(next - room));
    }
    if (m_propsInOrder && (!knownInOrder || next != readAtKnown)) {
        m_propsInOrder = InIdOrder(room, next);
    }
    NoteIds(room, static_cast<uint32_t>(next - room), false);
    cursor = text;
    return read || cursor.Fail();
}

void CKivPropStore::NoteIds(KivPropStoreProperty* records, uint32_t count, bool atKnown)
{
    CIdSequence& sequence = m_sequence;
    if (count <= kShortList || !sequence.uniform) {
        return;
    }
    bool same = count <= KivPropStoreKnownPlaces::kPlaces;
    if (same && sequence.count == 0) {
        sequence.count = count;
        for (uint32_t i = 0; i < count; ++i) {
            sequence.ids[i] = records[i].id;
        }
        // The ranks of a stable sort by id.
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t rank = 0;
            for (uint32_t j = 0; j < count; ++j) {
                rank += sequence.ids[j] < sequence.ids[i] || (sequence.ids[j] == sequence.ids[i] && j < i);
            }
            sequence.ranks[i] = static_cast<uint8_t>(rank);
        }
    } else {
        same = same && sequence.count == count;
        for (uint32_t i = 0; same && i < count; ++i) {
            same = sequence.ids[i] == records[i].id;
        }
    }
    if (!same) {
        Unrank(records);
        sequence.uniform = false;
        return;
    }
    sequence.generation = atKnown ? m_known.generation : kNone;
    // The list itself to its ranks.
    KivPropStoreProperty read[KivPropStoreKnownPlaces::kPlaces];
    std::memcpy(read, records, count * sizeof(KivPropStoreProperty));
    for (uint32_t i = 0; i < count; ++i) {
        records[sequence.ranks[i]] = read[i];
    }
}

void CKivPropStore::Unrank(const KivPropStoreProperty* except)
{
    if (!m_sequence.Ranked()) {
        return;
    }
    const uint32_t count = m_sequence.count;
    const uint32_t fieldCount = m_fields.Count();
    for (uint32_t f = 0; f < fieldCount; ++f) {
        const KivPropStoreRecord* field = m_fields.RecordAt(f);
        const auto* views = field != nullptr ? Records<KivPropStoreRecord>(m_views, field->first, field->count) : nullptr;
        for (uint32_t v = 0; views != nullptr && v < field->count; ++v) {
            auto* records = views[v].count == count ? Records<KivPropStoreProperty>(m_props, views[v].first, count) : nullptr;
            if (records == nullptr || records == except) {
                continue;
            }
            KivPropStoreProperty ranked[KivPropStoreKnownPlaces::kPlaces];
            std::memcpy(ranked, records, count * sizeof(KivPropStoreProperty));
            for (uint32_t i = 0; i < count; ++i) {
                records[i] = ranked[m_sequence.ranks[i]];
            }
        }
    }
}

bool CKivPropStore::ReadUsualInstance(const char*& p, const char* end, KivPropStoreRecord& field)
{
    // Only a short id and a short count that the known places can cover: a longer field's
    // reading may run past the line, while the properties read at known places lie within it,
    // so it holds them.
    const char* at = p + kKeyLength;
    uint32_t viewId = 0;
    uint32_t count = 0;
    if (!ReadShortAt(at, end, viewId) || !ReadShortAt(at, end, count) || count > KivPropStoreKnownPlaces::kPlaces) {
        return false;
    }
    // The view record stays where it is while its properties are added: they go to another
    // arena.
    KivPropStoreRecord* const view = m_views.AddView(field, viewId, m_viewsInOrder);
    if (view == nullptr) {
        return false;
    }
    if (count == 0) {
        p = at;
        return true;
    }
    uint32_t offset = kNone;
    KivPropStoreProperty* const room = m_props.AllocProperties(count, offset);
    if (room == nullptr) {
        return false;
    }
    // A list known to hold the sequence's ids goes to their ranks at once.
    const bool ranked = m_sequence.Ranked() && count == m_sequence.count && m_sequence.generation == m_known.generation;
    const uint8_t* const slots = ranked ? m_sequence.ranks : kPlacesInOrder;
    if (ReadAtKnownPlaces(at, end, m_known, static_cast<int32_t>(count), m_values, room, slots) != static_cast<int32_t>(count)) {
        return false;
    }
    m_props.KeepProperties(*view, offset, count);
    // Every place was known: the ids read are in order when those places' ids are.
    m_propsInOrder &= static_cast<int32_t>(count) <= m_known.ordered;
    if (!ranked) {
        NoteIds(room, count, true);
    }
    p = at;
    return true;
}

// ---- sorting and searching ----

namespace {


// The few properties of a view are sorted in place; a form's many fields need the merging
// sort.
constexpr uint32_t kFew = 32;

// Sorted by id, ascending; equal ids keep their order, so the first of them is the one that
// was read first, sorted or not.
template <class Record>
void SortById(Record* records, uint32_t count)
{
    if (records == nullptr) {
        return;
    }
    if (count > kFew) {
        // A form's fields mostly come in the order of their ids already.
        const auto byId = [](const Record& a, const Record& b) { return a.id < b.id; };
        if (!std::is_sorted(records, records + count, byId)) {
            std::stable_sort(records, records + count, byId);
        }
        return;
    }
    for (uint32_t i = 1; i < count; ++i) {
        const Record record = records[i];
        uint32_t j = i;
        for (; j > 0 && record.id < records[j - 1].id; --j) {
            records[j] = records[j - 1];
        }
        records[j] = record;
    }
}

// Sorts the property lists of the views as SortById does, keeping the orders in which it
// sorted the last few lists of a few properties: the views of a form's fields mostly hold the
// same properties in the same order, and the order that sorts one list sorts every list whose
// ids come in the same sequence.
class CPropertySorter
{
public:
    void Sort(KivPropStoreProperty* records, uint32_t count)
    {
        // Two or three records take less to sort than to look an order up.
        if (records == nullptr || count <= kShortList || count > kFew) {
            SortById(records, count);
            return;
        }
        KivPropStoreProperty sorted[kFew];
        bool reordered = false;
        for (const Order& order : m_orders) {
            if (order.Reorder(records, count, sorted)) {
                reordered = true;
                break;
            }
        }
        if (!reordered) {
            Order& order = m_orders[m_next];
            m_next = (m_next + 1) % kOrders;
            order.Learn(records, count);
            order.Reorder(records, count, sorted);
        }
        std::memcpy(records, sorted, count * sizeof(KivPropStoreProperty));
    }

private:
    struct Order {
        // The records in this order into sorted; false when their ids are not those it was
        // learnt from.
        bool Reorder(const KivPropStoreProperty* records, uint32_t count, KivPropStoreProperty* sorted) const
        {
            if (count != m_count) {
                return false;
            }
            bool same = true;
            for (uint32_t i = 0; i < count; ++i) {
                same &= records[i].id == m_ids[i];
                sorted[i] = records[m_order[i]];
            }
            return same;
        }
        // The order that sorts these ids, equal ids in the order they stand.
        void Learn(const KivPropStoreProperty* records, uint32_t count)
        {
            m_count = count;
            for (uint32_t i = 0; i < count; ++i) {
                m_ids[i] = records[i].id;
                m_order[i] = static_cast<uint8_t>(i);
            }
            for (uint32_t i = 1; i < count; ++i) {
                const uint8_t at = m_order[i];
                uint32_t j = i;
                for (; j > 0 && m_ids[at] < m_ids[m_order[j - 1]]; --j) {
                    m_order[j] = m_order[j - 1];
                }
                m_order[j] = at;
            }
        }

        uint32_t m_count = 0;
        uint32_t m_ids[kFew] = {};
        uint8_t m_order[kFew] = {};
    };

    static constexpr uint32_t kOrders = 4;
    Order m_orders[kOrders];
    uint32_t m_next = 0;
};

// Sorts a field's views as SortById does. Its common properties (view 0) mostly follow its
// instances, which come in id order: that view moves to the front at once.
void SortViews(KivPropStoreRecord* views, uint32_t count)
{
    if (views != nullptr && count > 1 && count <= kFew && views[count - 1].id < views[0].id) {
        bool ordered = true;
        for (uint32_t i = 1; i + 1 < count; ++i) {
            ordered &= views[i - 1].id <= views[i].id;
        }
        if (ordered) {
            const KivPropStoreRecord last = views[count - 1];
            std::memmove(views + 1, views, (count - 1) * sizeof(KivPropStoreRecord));
            views[0] = last;
            return;
        }
    }
    SortById(views, count);
}

template <class Record>
const Record* FindById(const Record* records, uint32_t count, uint32_t id, bool sorted)
{
    if (records == nullptr) {
        return nullptr;
    }
    const Record* end = records + count;
    const Record* found = sorted
        ? std::lower_bound(records, end, id, [](const Record& r, uint32_t key) { return r.id < key; })
        : std::find_if(records, end, [id](const Record& r) { return r.id == id; });
    return found != end && found->id == id ? found : nullptr;
}

}  // namespace

void CKivPropStore::Sort()
{
    m_values.Compact();
    m_props.Compact();
    m_views.Compact();
    m_fields.Compact();
    const uint32_t fieldCount = m_fields.Count();
    auto* fields = Records<KivPropStoreRecord>(m_fields, 0, fieldCount);
    SortById(fields, fieldCount);
    CPropertySorter properties;
    const bool ranked = m_sequence.Ranked();
    for (uint32_t f = 0; f < fieldCount && !(m_viewsInOrder && m_propsInOrder); ++f) {
        auto* views = Records<KivPropStoreRecord>(m_views, fields[f].first, fields[f].count);
        if (!m_viewsInOrder) {
            SortViews(views, fields[f].count);
        }
        for (uint32_t v = 0; !m_propsInOrder && views != nullptr && v < fields[f].count; ++v) {
            // The lists of the sequence stand in id order already.
            if (!ranked || views[v].count != m_sequence.count) {
                properties.Sort(Records<KivPropStoreProperty>(m_props, views[v].first, views[v].count), views[v].count);
            }
        }
    }
    // The record being filled has moved; nothing is filled after sorting.
    m_fields.m_current = kNone;
    m_views.m_current = kNone;
    m_sorted = true;
}

void CKivPropStore::Clear()
{
    m_values.Reset();
    m_props.Reset();
    m_views.Reset();
    m_fields.Reset();
    m_sorted = false;
    m_viewsInOrder = true;
    m_propsInOrder = true;
    m_sequence = CIdSequence{};
}

const KivPropStoreRecord* CKivPropStore::FindField(uint32_t fieldId) const
{
    const uint32_t count = m_fields.Count();
    return FindById(Records<KivPropStoreRecord>(m_fields, 0, count), count, fieldId, m_sorted);
}

const KivPropStoreRecord* CKivPropStore::FindView(const KivPropStoreRecord& field, uint32_t viewId) const
{
    return FindById(Records<KivPropStoreRecord>(m_views, field.first, field.count), field.count, viewId, m_sorted);
}

const KivPropStoreProperty* CKivPropStore::FindProperty(const KivPropStoreRecord& view, uint32_t propertyId) const
{
    return FindById(Records<KivPropStoreProperty>(m_props, view.first, view.count), view.count, propertyId,
                    m_sorted);
}

bool CKivPropStore::HasView(uint32_t fieldId, uint32_t viewId) const
{
    const KivPropStoreRecord* field = FindField(fieldId);
    return field != nullptr && FindView(*field, viewId) != nullptr;
}

// ---- getting and setting ----

// The fall-back order: the view's own value; then, only when the id has a default, the
// field's common properties (view 0); then the default.
template <class Read, class Default>
int CKivPropStore::Get(uint32_t fieldId, uint32_t viewId, uint32_t propertyId, Read read,
                       Default readDefault) const
{
    const KivPropStoreRecord* field = FindField(fieldId);
    const KivPropStoreRecord* view = field != nullptr ? FindView(*field, viewId) : nullptr;
    if (view == nullptr) {
        return KIV_PROP_FAILED;
    }
    if (const KivPropStoreProperty* own = FindProperty(*view, propertyId)) {
        return read(own->value);
    }
    // A default read whole answers 1; a cut default text keeps its 2.
    int result = readDefault();
    if (result == KIV_PROP_READ) {
        result = KIV_PROP_DEFAULT;
    }
    if (result == KIV_PROP_FAILED || viewId == 0) {
        return result;
    }
    const KivPropStoreRecord* common = FindView(*field, 0);
    const KivPropStoreProperty* shared = common != nullptr ? FindProperty(*common, propertyId) : nullptr;
    return shared != nullptr ? read(shared->value) : result;
}

int CKivPropStore::GetPropTextCopy(uint32_t fieldId, uint32_t viewId, uint32_t propertyId, char** out) const
{
    if (out == nullptr || StorageOf(KivGetPropDataType(propertyId)) != Storage::Text) {
        return KIV_PROP_FAILED;
    }
    *out = nullptr;
    return Get(
        fieldId, viewId, propertyId,
        [&](uint32_t value) {
            // View 0 answers after the default was copied out: that copy is released first.
            std::free(*out);
            *out = KivRuntimeStrDup(m_values.GetText(value));
            return *out != nullptr ? KIV_PROP_READ : KIV_PROP_FAILED;
        },
        [&] { return CKivPropStruct::GetDefaultTextCopy(propertyId, out); });
}

int CKivPropStore::GetPropText(uint32_t fieldId, uint32_t viewId, uint32_t propertyId, char* buffer, int size) const
{
    if (buffer == nullptr || size < 1 || StorageOf(KivGetPropDataType(propertyId)) != Storage::Text) {
        return KIV_PROP_FAILED;
    }
    buffer[0] = '\0';
    return Get(
        fieldId, viewId, propertyId,
        [&](uint32_t value) {
            const char* text = m_values.GetText(value);
            if (text == nullptr) {
                return KIV_PROP_FAILED;
            }
            std::memset(buffer, 0, static_cast<size_t>(size));
            mbstrncpy(buffer, text, static_cast<size_t>(size) - 1);
            return text[std::strlen(buffer)] != '\0' ? KIV_PROP_CUT : KIV_PROP_READ;
        },
        [&] { return CKivPropStruct::GetDefaultText(propertyId, buffer, size); });
}

int CKivPropStore::GetPropLong(uint32_t fieldId, uint32_t viewId, uint32_t propertyId, int32_t* out) const
{
    if (out == nullptr || StorageOf(KivGetPropDataType(propertyId)) != Storage::Word) {
        return KIV_PROP_FAILED;
    }
    return Get(
        fieldId, viewId, propertyId,
        [&](uint32_t value) {
            *out = static_cast<int32_t>(value);
            return KIV_PROP_READ;
        },
        [&] { return CKivPropStruct::GetDefaultLong(propertyId, *out); });
}

int CKivPropStore::GetPropULong(uint32_t fieldId, uint32_t viewId, uint32_t propertyId, uint32_t* out) const
{
    if (out == nullptr || StorageOf(KivGetPropDataType(propertyId)) != Storage::Word) {
        return KIV_PROP_FAILED;
    }
    return Get(
        fieldId, viewId, propertyId,
        [&](uint32_t value) {
            // As the property list answers them: these two hold 16-bit values.
            *out = propertyId == KIV_PROPERTY_SHORT_FIRST || propertyId == KIV_PROPERTY_SHORT_SECOND ? value % 65536 : value;
            return KIV_PROP_READ;
        },
        [&] { return CKivPropStruct::GetDefaultULong(propertyId, *out); });
}

int CKivPropStore::GetPropCoords(uint32_t fieldId, uint32_t viewId, uint32_t propertyId, CKivCoordList& out) const
{
    if (StorageOf(KivGetPropDataType(propertyId)) != Storage::Coords) {
        return KIV_PROP_FAILED;
    }
    return Get(
        fieldId, viewId, propertyId,
        [&](uint32_t value) { return m_values.GetCoordList(value, out) ? KIV_PROP_READ : KIV_PROP_FAILED; },
        [&] { return CKivPropStruct::GetDefaultCoords(propertyId, out); });
}

int CKivPropStore::GetPropBytes(uint32_t fieldId, uint32_t viewId, uint32_t propertyId, CKivByteList& out) const
{
    if (StorageOf(KivGetPropDataType(propertyId)) != Storage::Bytes) {
        return KIV_PROP_FAILED;
    }
    return Get(
        fieldId, viewId, propertyId,
        [&](uint32_t value) { return m_values.GetByteList(value, out) ? KIV_PROP_READ : KIV_PROP_FAILED; },
        [&] { return CKivPropStruct::GetDefaultBytes(propertyId, out); });
}

KivPropStoreProperty* CKivPropStore::FindStored(uint32_t fieldId, uint32_t viewId, uint32_t propertyId)
{
    const KivPropStoreRecord* field = FindField(fieldId);
    const KivPropStoreRecord* view = field != nullptr ? FindView(*field, viewId) : nullptr;
    return view != nullptr ? const_cast<KivPropStoreProperty*>(FindProperty(*view, propertyId)) : nullptr;
}

bool CKivPropStore::SetPropLong(uint32_t fieldId, uint32_t viewId, uint32_t propertyId, int32_t value)
{
    KivPropStoreProperty* property = FindStored(fieldId, viewId, propertyId);
    if (property == nullptr || StorageOf(KivGetPropDataType(propertyId)) != Storage::Word) {
        return false;
    }
    property->value = static_cast<uint32_t>(value);
    return true;
}

bool CKivPropStore::SetPropCoords(uint32_t fieldId, uint32_t viewId, uint32_t propertyId, const CKivCoordList& coords)
{
    KivPropStoreProperty* property = FindStored(fieldId, viewId, propertyId);
    return property != nullptr && StorageOf(KivGetPropDataType(propertyId)) == Storage::Coords &&
           m_values.SetCoordList(property->value, coords);
}

int CKivPropStore::GetPropertyCount(uint32_t fieldId, uint32_t viewId) const
{
    const KivPropStoreRecord* field = FindField(fieldId);
    const KivPropStoreRecord* view = field != nullptr ? FindView(*field, viewId) : nullptr;
    return view != nullptr ? static_cast<int>(view->count) : -1;
}

bool CKivPropStore::GetPropertyAt(uint32_t fieldId, uint32_t viewId, int index, CKivPropStruct& out) const
{
    const KivPropStoreRecord* field = FindField(fieldId);
    const KivPropStoreRecord* view = field != nullptr ? FindView(*field, viewId) : nullptr;
    if (view == nullptr || index < 0 || static_cast<uint32_t>(index) >= view->count) {
        return false;
    }
    const auto* records = Records<KivPropStoreProperty>(m_props, view->first, view->count);
    if (records == nullptr) {
        return false;
    }
    // Until sorted a list that stands in id order is handed out in the order read.
    const bool ranked = !m_sorted && m_sequence.Ranked() && view->count == m_sequence.count;
    const KivPropStoreProperty& property = records[ranked ? m_sequence.ranks[index] : index];
    const uint32_t type = KivGetPropDataType(property.id);
    CKivByteList bytes;
    CKivCoordList coords;
    KivPropStruct entry{};
    entry.prop = property.id;
    entry.value.dataType = type;
    switch (StorageOf(type)) {
    case Storage::Word:
        entry.value.u.ulongVal = property.value;
        break;
    case Storage::Text:
        entry.value.u.charVal = const_cast<char*>(m_values.GetText(property.value));
        if (entry.value.u.charVal == nullptr) {
            return false;
        }
        break;
    case Storage::Bytes:
        if (!m_values.GetByteList(property.value, bytes)) {
            return false;
        }
        entry.value.u.byteListVal = bytes.GetApiList();
        break;
    case Storage::Coords:
        if (!m_values.GetCoordList(property.value, coords)) {
            return false;
        }
        entry.value.u.coordListVal = coords.GetApiList();
        break;
    case Storage::None:
        return false;
    }
    return out.SetFromApi(&entry);
}

bool CKivPropStore::GetDisplayInstances(uint32_t fieldId, CKivDispInstList& out) const
{
    out.Reset();
    out.GetCommonProps().Free(true);
    const KivPropStoreRecord* field = FindField(fieldId);
    if (field == nullptr) {
        return false;
    }
    // What the getters answer: the first record of each view id.
    const auto* views = Records<KivPropStoreRecord>(m_views, field->first, field->count);
    bool common = false;
    for (uint32_t v = 0; views != nullptr && v < field->count; ++v) {
        if (views[v].id == 0 && std::exchange(common, true)) {
            continue;
        }
        CKivPropList props;
        for (int i = 0; i < static_cast<int>(views[v].count); ++i) {
            CKivPropStruct prop;
            if (GetPropertyAt(fieldId, views[v].id, i, prop) && !props.Add(&prop)) {
                return false;
            }
        }
        if (views[v].id == 0) {
            out.GetCommonProps().Append(props);
            continue;
        }
        KivDisplayInstance instance{views[v].id, {}};
        if (!props.ToApi(&instance.props)) {
            return false;
        }
        const CKivDispInstStruct item(instance);
        if (!out.AddInstance(item)) {
            return false;
        }
    }
    return true;
}
