#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

class CKivByteList;
class CKivCoordList;
class CKivDispInstList;
class CKivPropStore;
class CKivPropStruct;
class CKivStatusList;
class CKivTextCursor;

// Records of the display property store. They lie end to end in the store's arenas and name
// each other by byte offsets, never by pointers, so that an arena may move when it grows.
constexpr uint32_t KIV_PROPSTORE_NONE = 0xFFFFFFFFu; // no first child yet

// A field (children: its views) or a view (children: its properties).
struct KivPropStoreRecord
{
    uint32_t id;
    uint32_t count; // number of children
    uint32_t first; // offset of the first child in the child arena, KIV_PROPSTORE_NONE while none
};

// A property: the number itself for word types, else the offset of the value in the value
// arena.
struct KivPropStoreProperty
{
    uint32_t id;
    uint32_t value;
};

// The id and data type fields that begin a property of a list (its header), read.
struct KivPropStoreHeader
{
    uint32_t id = 0;
    uint32_t given = 0; // the data type given for the value
    uint32_t own = 0;   // the id's own data type
    bool word = false;  // the usual property: an unsigned word of the id's own type
};

// A header as read, with the bytes it was read from: the lists of a form's views mostly hold the
// same properties in the same order, so the store keeps the header read at each place of a list
// and takes the same bytes at the same place of the next list as read.
struct KivPropStoreKnownHeader
{
    // The values that the header's place reads at once when they have their usual form.
    enum Kind : uint8_t { kOther, kWord, kText, kCoords };

    uint64_t bytes = 0;  // as they lie in memory, zeros after them
    uint64_t mask = 0;   // 0xFF over the bytes
    uint32_t length = 0; // of the bytes, at most eight; 0 while none is known
    Kind kind = kOther;
    KivPropStoreHeader header;
};

// The headers known for the places of a list.
struct KivPropStoreKnownPlaces
{
    static constexpr int32_t kPlaces = 32;

    KivPropStoreKnownHeader headers[kPlaces];
    // How many leading places have ids that do not descend: a list read at them alone is in id
    // order.
    int32_t ordered = 0;
    // Counts the changes of the headers known.
    uint32_t generation = 0;
};

// One growable block of the C heap from which records are handed out as offsets. It starts at
// 2,048 bytes and doubles; Compact shrinks it to its use.
class CKivPropStoreMemoryManager
{
public:
    static constexpr uint32_t kInitialSize = 2048;

    CKivPropStoreMemoryManager();
    explicit CKivPropStoreMemoryManager(uint32_t size);
    CKivPropStoreMemoryManager(const CKivPropStoreMemoryManager& other);
    CKivPropStoreMemoryManager& operator=(const CKivPropStoreMemoryManager& other);
    virtual ~CKivPropStoreMemoryManager();

    // Frees the block and starts again with a new 2,048-byte one.
    virtual void Reset();

    // The offset of size bytes (rounded up to 4) at the end of the block; the block doubles
    // until they fit. KIV_PROPSTORE_NONE, with the arena unchanged, when it cannot grow.
    uint32_t Alloc(uint32_t size)
    {
        // Most records fit the room left: they are handed out at once.
        constexpr uint32_t kQuickSize = 4096;
        const uint32_t rounded = (size + 3u) & ~3u;
        if (size > kQuickSize || m_buffer == nullptr || rounded > m_capacity - m_used) {
            return Grow(size);
        }
        const uint32_t offset = m_used;
        m_used += rounded;
        return offset;
    }
    // Hands back the bytes from offset on, which the last Alloc handed out.
    void DropFrom(uint32_t offset)
    {
        if (offset < m_used) {
            m_used = offset;
        }
    }
    void Compact();
    // Grows the block to hold at least capacity bytes (below 2 GB) without handing any out;
    // false, the block unchanged, when it cannot grow.
    [[nodiscard]] bool Reserve(uint32_t capacity);
    // The address of size bytes at the offset; null unless all of them lie within the bytes
    // handed out. Valid until the next Alloc of this arena.
    void* At(uint32_t offset, uint32_t size = 1) const
    {
        if (m_buffer == nullptr || offset > m_used || size > m_used - offset) {
            return nullptr;
        }
        return m_buffer + offset;
    }

    uint32_t GetUsed() const { return m_used; }
    uint32_t GetCapacity() const { return m_capacity; }

protected:
    uint32_t Grow(uint32_t size);

    unsigned char* m_buffer;
    uint32_t m_used;
    uint32_t m_capacity;
};

// Values that do not fit a property's word: texts, byte lists and coordinate lists.
class CKivPropStoreSpecialValueManager : public CKivPropStoreMemoryManager
{
public:
    explicit CKivPropStoreSpecialValueManager(CKivPropStore* owner) : m_owner(owner) {}

    // Offsets of the stored copies; KIV_PROPSTORE_NONE when an allocation fails.
    uint32_t AddText(const char* text, uint32_t length)
    {
        const uint32_t offset = length != KIV_PROPSTORE_NONE ? Alloc(length + 1) : KIV_PROPSTORE_NONE;
        if (offset == KIV_PROPSTORE_NONE) {
            return KIV_PROPSTORE_NONE;
        }
        // The bytes just handed out lie in the block.
        char* target = reinterpret_cast<char*>(m_buffer + offset);
        if (length > 0) {
            std::memcpy(target, text, length);
        }
        target[length] = '\0';
        return offset;
    }
    // The same for a text whose bytes are all printable ASCII or above (11 to 127: no NUL, no
    // line break written as byte 1, no line feed that would end a line of the text read, no
    // byte of a longer character), checked eight at a time as they are copied;
    // KIV_PROPSTORE_NONE, the arena unchanged, for any other text.
    [[gnu::always_inline]] uint32_t AddPlainText(const char* text, uint32_t length)
    {
        constexpr uint64_t kOnes = 0x0101010101010101u;
        constexpr uint64_t kHigh = kOnes * 0x80;
        const uint32_t offset = length < 0x7FFFFFFFu ? Alloc(length + 1) : KIV_PROPSTORE_NONE;
        if (offset == KIV_PROPSTORE_NONE) {
            return KIV_PROPSTORE_NONE;
        }
        char* target = reinterpret_cast<char*>(m_buffer + offset);
        bool plain = true;
        if (length >= 8) {
            // A byte below 11 or above 127 sets the top bit of its place: the last eight overlap
            // the ones before.
            uint64_t flags = 0;
            const auto copy = [&](uint32_t at) {
                uint64_t word;
                std::memcpy(&word, text + at, 8);
                flags |= word | ((word - 11 * kOnes) & ~word);
                std::memcpy(target + at, &word, 8);
            };
            for (uint32_t at = 0; at + 8 < length; at += 8) {
                copy(at);
            }
            copy(length - 8);
            plain = (flags & kHigh) == 0;
        } else {
            for (uint32_t i = 0; i < length; ++i) {
                const auto byte = static_cast<unsigned char>(text[i]);
                plain &= static_cast<unsigned char>(byte - 11) < 117;
                target[i] = static_cast<char>(byte);
            }
        }
        if (!plain) {
            DropFrom(offset);
            return KIV_PROPSTORE_NONE;
        }
        target[length] = '\0';
        return offset;
    }
    // A coordinate record for count points, which the caller writes at the address given; null,
    // the arena unchanged, when it cannot grow.
    int32_t* AddCoordRecord(uint32_t count, uint32_t& offset)
    {
        offset = count <= 0x0FFFFFFFu ? Alloc(2 * sizeof(uint32_t) + count * 8u) : KIV_PROPSTORE_NONE;
        if (offset == KIV_PROPSTORE_NONE) {
            return nullptr;
        }
        auto* record = reinterpret_cast<uint32_t*>(m_buffer + offset);
        record[0] = count;
        record[1] = offset + 2 * static_cast<uint32_t>(sizeof(uint32_t));
        return reinterpret_cast<int32_t*>(record + 2);
    }
    // A byte-list record {type, count, offset of the bytes} and the bytes.
    uint32_t AddByteList(uint32_t type, const unsigned char* bytes, uint32_t count);
    // A coordinate record {count, offset of the points} and the points.
    uint32_t AddCoordList(const int32_t* points, uint32_t count);

    // The stored text at the offset, null when it does not lie in the arena.
    const char* GetText(uint32_t offset) const;
    bool GetByteList(uint32_t offset, CKivByteList& out) const;
    bool GetCoordList(uint32_t offset, CKivCoordList& out) const;
    // Overwrites the stored points with count points; false when the offset holds fewer.
    [[nodiscard]] bool SetCoordList(uint32_t offset, const CKivCoordList& coords);

private:
    friend class CKivPropStore;
    CKivPropStore* m_owner;
};

// Property records.
class CKivPropStorePropertyManager : public CKivPropStoreMemoryManager
{
public:
    explicit CKivPropStorePropertyManager(CKivPropStore* owner) : m_owner(owner) {}

    // Room for count property records at the end of the block, which a reader fills in turn:
    // the offset of the first, KIV_PROPSTORE_NONE when the block cannot grow.
    uint32_t AllocProperties(uint32_t count)
    {
        constexpr uint32_t kMaxCount = 0x80000000u / sizeof(KivPropStoreProperty);
        return count < kMaxCount ? Alloc(count * static_cast<uint32_t>(sizeof(KivPropStoreProperty)))
                                 : KIV_PROPSTORE_NONE;
    }
    // The same room, given as its first record too (null when the block cannot grow), valid
    // until the next Alloc of this arena.
    KivPropStoreProperty* AllocProperties(uint32_t count, uint32_t& offset)
    {
        offset = AllocProperties(count);
        return offset != KIV_PROPSTORE_NONE ? reinterpret_cast<KivPropStoreProperty*>(m_buffer + offset) : nullptr;
    }
    // Adds the first kept records of the room at offset, the block's last, to the view record
    // (which lies in another arena) and hands the rest of the room back.
    void KeepProperties(KivPropStoreRecord& view, uint32_t offset, uint32_t kept)
    {
        m_used = offset + kept * static_cast<uint32_t>(sizeof(KivPropStoreProperty));
        if (kept == 0) {
            return;
        }
        if (view.count == 0) {
            view.first = offset;
        }
        view.count += kept;
    }

private:
    friend class CKivPropStore;
    CKivPropStore* m_owner;
};

// View records, with the one being filled.
class CKivPropStoreDispInstStructManager : public CKivPropStoreMemoryManager
{
public:
    explicit CKivPropStoreDispInstStructManager(CKivPropStore* owner) : m_owner(owner) {}

    void Reset() override;
    // Appends a view record to the field record and makes it current: the record, valid until
    // the next Alloc of this arena, null when it cannot grow. inOrder is cleared when the view's
    // id is below the one of the field's view before it.
    [[nodiscard]] KivPropStoreRecord* AddView(KivPropStoreRecord& field, uint32_t viewId, bool& inOrder)
    {
        // The current view is the field's last one while the field has any.
        if (field.count != 0) {
            const KivPropStoreRecord* last = GetCurrent();
            inOrder &= last != nullptr && last->id <= viewId;
        }
        const uint32_t offset = Alloc(sizeof(KivPropStoreRecord));
        if (offset == KIV_PROPSTORE_NONE) {
            return nullptr;
        }
        // Written field by field: a record put together elsewhere and copied in would be read
        // back whole from the stores that put it together.
        auto* view = reinterpret_cast<KivPropStoreRecord*>(m_buffer + offset);
        view->id = viewId;
        view->count = 0;
        view->first = KIV_PROPSTORE_NONE;
        if (field.count == 0) {
            field.first = offset;
        }
        ++field.count;
        m_current = offset;
        return view;
    }
    // Null when none is current: At refuses KIV_PROPSTORE_NONE, which lies past every block.
    KivPropStoreRecord* GetCurrent() const
    {
        return static_cast<KivPropStoreRecord*>(At(m_current, sizeof(KivPropStoreRecord)));
    }

private:
    friend class CKivPropStore;
    CKivPropStore* m_owner;
    uint32_t m_current = KIV_PROPSTORE_NONE;
};

// Field records, with the one being filled.
class CKivPropStoreDispInstListManager : public CKivPropStoreMemoryManager
{
public:
    explicit CKivPropStoreDispInstListManager(CKivPropStore* owner) : m_owner(owner) {}

    void Reset() override;
    // Appends a field record and makes it current.
    [[nodiscard]] bool AddField(uint32_t fieldId);
    // Null when none is current: At refuses KIV_PROPSTORE_NONE, which lies past every block.
    KivPropStoreRecord* GetCurrent() const
    {
        return static_cast<KivPropStoreRecord*>(At(m_current, sizeof(KivPropStoreRecord)));
    }
    uint32_t Count() const { return m_used / sizeof(KivPropStoreRecord); }
    KivPropStoreRecord* RecordAt(uint32_t index) const;

private:
    friend class CKivPropStore;
    CKivPropStore* m_owner;
    uint32_t m_current = KIV_PROPSTORE_NONE;
};

// The display properties of all fields of a form in one compact store: filled field by field
// from the fields' display lines (each view's properties in the order read), sorted once, then
// searched by bisection. Getters answer 0
// (the view's own value), 1 (a default was used), 2 (a text was cut to the buffer) or -1
// (nothing). A property is kept only with the data type that its id has, so every value is
// read back as what it was stored as.
class CKivPropStore
{
public:
    CKivPropStore();
    // A copy holds copies of every record and value; it may be filled or read on its own.
    CKivPropStore(const CKivPropStore& other);
    CKivPropStore& operator=(const CKivPropStore& other);
    ~CKivPropStore() = default;

    // Reads the " display-instance : " lines at the cursor into the field's records and leaves
    // the cursor on the first other line (null at the end of the text). A malformed instance
    // adds status 108 and fails, the cursor on its line; a sorted store refuses.
    [[nodiscard]] bool ReadDisplayInstances(uint32_t fieldId, char** cursor, CKivStatusList& status);
    // The same at a cursor, which ends at the end of the text when no other line follows and
    // has failed when an instance does not read.
    [[nodiscard]] bool ReadDisplayInstances(uint32_t fieldId, CKivTextCursor& cursor, CKivStatusList& status);
    // Reads a property-list text at the cursor as the field's common properties (view 0) and
    // moves the cursor past it and the line feed after it. A sorted store refuses.
    [[nodiscard]] bool ReadCommonProperties(uint32_t fieldId, char** cursor);
    [[nodiscard]] bool ReadCommonProperties(uint32_t fieldId, CKivTextCursor& cursor);

    void Sort();
    void Clear();
    bool IsSorted() const { return m_sorted; }

    // How far the store is filled: a reader that reads ahead of its checks goes back to a mark
    // when what it read cannot stand, and the store is then as it was at the mark.
    struct CMark
    {
        uint32_t values = 0;
        uint32_t props = 0;
        uint32_t views = 0;
        uint32_t fields = 0;
        uint32_t currentView = KIV_PROPSTORE_NONE;
        uint32_t currentField = KIV_PROPSTORE_NONE;
        // The current field record as it was: a field's next lines add to it.
        KivPropStoreRecord field{};
    };
    CMark GetMark() const;
    void Rollback(const CMark& mark);

    const KivPropStoreRecord* FindField(uint32_t fieldId) const;
    const KivPropStoreRecord* FindView(const KivPropStoreRecord& field, uint32_t viewId) const;
    const KivPropStoreProperty* FindProperty(const KivPropStoreRecord& view, uint32_t propertyId) const;

    // A new C-heap copy of the text (null for a default without text); the caller frees it.
    int GetPropTextCopy(uint32_t fieldId, uint32_t viewId, uint32_t propertyId, char** out) const;
    // Copies at most size - 1 bytes, never splitting a character, and always terminates.
    int GetPropText(uint32_t fieldId, uint32_t viewId, uint32_t propertyId, char* buffer, int size) const;
    int GetPropLong(uint32_t fieldId, uint32_t viewId, uint32_t propertyId, int32_t* out) const;
    int GetPropULong(uint32_t fieldId, uint32_t viewId, uint32_t propertyId, uint32_t* out) const;
    int GetPropCoords(uint32_t fieldId, uint32_t viewId, uint32_t propertyId, CKivCoordList& out) const;
    int GetPropBytes(uint32_t fieldId, uint32_t viewId, uint32_t propertyId, CKivByteList& out) const;

    // Overwrite a property that the store holds; the store never gains properties this way.
    // SetPropCoords refuses a list with more points than the stored one.
    [[nodiscard]] bool SetPropLong(uint32_t fieldId, uint32_t viewId, uint32_t propertyId, int32_t value);
    [[nodiscard]] bool SetPropCoords(uint32_t fieldId, uint32_t viewId, uint32_t propertyId, const CKivCoordList& coords);

    // -1 when the field or view is missing.
    int GetPropertyCount(uint32_t fieldId, uint32_t viewId) const;
    bool GetPropertyAt(uint32_t fieldId, uint32_t viewId, int index, CKivPropStruct& out) const;
    bool HasView(uint32_t fieldId, uint32_t viewId) const;
    // The field's views as display instances, view 0 as the common properties; out is
    // replaced. False when the field has no record.
    bool GetDisplayInstances(uint32_t fieldId, CKivDispInstList& out) const;

    // The arenas, for inspection.
    const CKivPropStoreSpecialValueManager& GetValueArena() const { return m_values; }
    const CKivPropStorePropertyManager& GetPropertyArena() const { return m_props; }
    const CKivPropStoreDispInstStructManager& GetViewArena() const { return m_views; }
    const CKivPropStoreDispInstListManager& GetFieldArena() const { return m_fields; }

private:
    template <class Read, class Default>
    int Get(uint32_t fieldId, uint32_t viewId, uint32_t propertyId, Read read, Default readDefault) const;
    KivPropStoreProperty* FindStored(uint32_t fieldId, uint32_t viewId, uint32_t propertyId);
    bool BeginField(uint32_t fieldId);
    void ReserveFor(std::size_t textBytes);
    // A display-instance line, its key first, into a view of the field.
    [[nodiscard]] bool ReadInstance(CKivTextCursor& line, KivPropStoreRecord& field);
    // The same straight from the text at p, which runs on past the line's end: the instance is
    // read only when its id and count are short fields and every property stands at the place
    // known for it with its usual value, which keeps it within the line; p then stands past
    // it. False otherwise, what was added being the caller's to roll back.
    [[nodiscard]] bool ReadUsualInstance(const char*& p, const char* end, KivPropStoreRecord& field);
    // Reads a list's properties into the view, in the order read; known: what is known of the
    // list's places.
    [[nodiscard]] bool ReadPropertyList(CKivTextCursor& cursor, KivPropStoreRecord& view, KivPropStoreKnownPlaces& known);
    // The property at place of a list that the usual reads do not take, its header first: its
    // record into *next. The cursor moves past it; null when it does not read, else next past
    // what was kept.
    KivPropStoreProperty* ReadAnyProperty(CKivTextCursor& text, KivPropStoreKnownPlaces& known, int32_t place,
                                          KivPropStoreProperty* next);

    bool m_sorted;
    // Whether every list read so far (views of a field, properties of a view) came in id order:
    // sorting then leaves those lists as they are. A rolled-back read may leave a flag cleared.
    bool m_viewsInOrder;
    bool m_propsInOrder;
    // The ids of the lists of more than a few records kept so far, while every such list has
    // held the same ids in the same order. Each such list is then kept in id order as it is
    // read (its records at their ranks), so that sorting need not touch it, and handed out in
    // the order read until sorted; a list that breaks the sequence puts them all back in the
    // order read first.
    struct CIdSequence
    {
        bool uniform = true;
        uint32_t count = 0; // 0 until the first such list
        // The generation of the instances' known headers whose first count ids these are;
        // KIV_PROPSTORE_NONE when that is not known.
        uint32_t generation = KIV_PROPSTORE_NONE;
        uint32_t ids[KivPropStoreKnownPlaces::kPlaces] = {};
        // Where the record read at each place stands in id order, equal ids in the order read.
        uint8_t ranks[KivPropStoreKnownPlaces::kPlaces] = {};
        // Whether the lists of count records stand in id order.
        bool Ranked() const { return uniform && count != 0; }
    };
    CIdSequence m_sequence;
    // Notes a list's records kept, which stand in the order read; atKnown: read at the
    // instances' known places, so that their ids are those places' ids.
    void NoteIds(KivPropStoreProperty* records, uint32_t count, bool atKnown);
    // Puts every ranked list but the one at except back in the order read.
    void Unrank(const KivPropStoreProperty* except);
    // The headers of the last display instance and of the last common properties read, by
    // place: a field's common properties mostly differ from its instances.
    KivPropStoreKnownPlaces m_known;
    KivPropStoreKnownPlaces m_knownCommon;
    CKivPropStoreSpecialValueManager m_values;
    CKivPropStorePropertyManager m_props;
    CKivPropStoreDispInstStructManager m_views;
    CKivPropStoreDispInstListManager m_fields;
};
