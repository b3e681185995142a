#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "picker/relatedobjects.h"
#include "picker/relatedrecords.h"
#include "platform/ncmn/gnstring.h"

// Copies of texts, each with a terminator, that last as long as their keeper: made in blocks,
// so that a short search keeps little and a long one allocates seldom.
class CRelatedTexts
{
public:
    std::string_view Keep(std::string_view text)
    {
        const std::size_t size = text.size() + 1;
        if (m_blocks.empty() || m_used + size > m_size) {
            const std::size_t next = m_blocks.empty() ? 256 : std::min(m_size * 2, kBlock);
            m_size = std::max(size, next);
            m_blocks.push_back(std::make_unique_for_overwrite<char[]>(m_size));
            m_used = 0;
        }
        char* copy = m_blocks.back().get() + m_used;
        text.copy(copy, text.size());
        copy[text.size()] = '\0';
        m_used += size;
        return std::string_view(copy, text.size());
    }

private:
    static constexpr std::size_t kBlock = 8192;
    std::vector<std::unique_ptr<char[]>> m_blocks;
    std::size_t m_size = 0;
    std::size_t m_used = 0;
};

// Names kept one after another in one text, each with a number (a type or a kind) and a
// second text (empty when none given): a summary of what a step needs of an object, made when
// the object is read, in place of the object itself. The list does not own its text.
class CRelatedNames
{
public:
    struct CEntry
    {
        uint32_t tag;
        const char* name;
        const char* second;
    };

    class CIterator
    {
    public:
        explicit CIterator(const char* at) : m_at(at) {}
        CEntry operator*() const;
        CIterator& operator++();
        bool operator!=(const CIterator& other) const { return m_at != other.m_at; }

    private:
        const char* m_at;
    };

    CRelatedNames() = default;
    explicit CRelatedNames(std::string_view text) : m_text(text) {}

    // Appends an entry to a text that a list will read.
    static void Append(std::string& text, std::string_view name, uint32_t tag = 0, std::string_view second = {});

    bool Empty() const { return m_text.empty(); }
    CIterator begin() const { return CIterator(m_text.data()); }
    CIterator end() const { return CIterator(m_text.data() + m_text.size()); }
    // Whether a name of this list equals (byte for byte) a name of the other.
    bool SharesNameWith(const CRelatedNames& other) const;

private:
    // Each entry: its tag (four bytes), its name and a terminator, its second text and a
    // terminator.
    std::string_view m_text;
};

// What an action summary entry stands for (its tag): a menu that a change-field action names,
// a guide that an active link's or a filter's call-guide action calls (the server named as
// second text), a run-process command that transfers through a distributed mapping.
enum RelatedActionKind : uint32_t { kRelatedMenu, kRelatedGuideCall, kRelatedFilterGuideCall, kRelatedTransfer };

// What the search needs of an active link, a filter or an escalation: its forms and, in the
// order of its actions and then its else actions, the menus that its change-field actions
// name, the guides that its call-guide actions call (with the server named, the kind telling
// an active link's call from a filter's) and the run-process commands that transfer through
// a distributed mapping.
struct CRelatedObjects::CRuleRead
{
    bool loaded = false;
    CGNString statusText;
    CRelatedNames forms;
    CRelatedNames actions;
};

// What the search needs of a guide, application, packing list or web service: its owners and
// its references (object name tagged with the reference type, the label as second text).
struct CRelatedObjects::CContainerRead
{
    bool loaded = false;
    CGNString statusText;
    uint32_t ownerType = 0;
    CRelatedNames owners;
    CRelatedNames references;
};

// What the search needs of a form: whether it is a join and its members, and the forms that
// its definition names.
struct CRelatedObjects::CFormRead
{
    bool loaded = false;
    CGNString statusText;
    bool isJoin = false;
    CRelatedNames members;
    CRelatedNames forms;
};

// What the search needs of a character menu.
struct CRelatedObjects::CMenuRead
{
    bool loaded = false;
    // The form that a query menu queries; empty for other kinds.
    std::string queryForm;
    CGNString statusText;
};

// What the search needs of a distributed mapping: its name as stored, its two forms and
// whether each side lies on the searched server.
struct CRelatedObjects::CMappingRead
{
    bool loaded = false;
    CGNString name;
    CGNString fromForm;
    CGNString toForm;
    bool onSource = false;
    bool onTarget = false;
    CGNString statusText;
};

// What one related-objects search keeps while it runs: a summary of every object it read (or
// the status text of a failed read), so that it reads each object once; the indexes
// that answer "which menus query this form" and "which mappings hold this form" without a
// scan; which items' scopes it has followed; and the scopes it put off to keep its recursion
// shallow. It lives from the start of an entry point to its end.
class CRelatedObjects::CSearch
{
public:
    // Names looked up as they are, without a string made for each lookup.
    struct CNameHash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>()(name); }
    };
    template <class Value>
    using CByName = std::unordered_map<std::string, Value, CNameHash, std::equal_to<>>;

    // What was read of each name, once: the entries are made in blocks and never move, their
    // names kept in blocks of text beside them, so that an object read costs no allocation of
    // its own for its entry, its name or its place in the index.
    template <class Entry>
    class CReads
    {
    public:
        CReads() = default;
        CReads(const CReads&) = delete;
        CReads& operator=(const CReads&) = delete;
        ~CReads()
        {
            for (CBlock& block : m_blocks) {
                for (std::size_t i = 0; i < block.used; ++i) {
                    block.At(i).~Entry();
                }
            }
        }

        // The entry of the name, and whether it was made now (empty, to be filled).
        std::pair<Entry*, bool> Find(std::string_view name)
        {
            const std::size_t hash = std::hash<std::string_view>()(name);
            std::size_t i = m_slots.empty() ? 0 : Home(hash);
            for (; !m_slots.empty() && m_slots[i].entry != nullptr; i = (i + 1) & (m_slots.size() - 1)) {
                if (m_slots[i].hash == hash && m_slots[i].name == name) {
                    return {m_slots[i].entry, false};
                }
            }
            if ((m_count + 1) * 2 > m_slots.size()) {
                Grow();
                i = Home(hash);
                while (m_slots[i].entry != nullptr) {
                    i = (i + 1) & (m_slots.size() - 1);
                }
            }
            const std::string_view key = m_names.Keep(name);
            if (m_blocks.empty() || m_blocks.back().used == m_blocks.back().size) {
                // Blocks double up to a limit: a short search keeps little, a long one
                // allocates seldom.
                const std::size_t size = m_blocks.empty() ? 4 : std::min<std::size_t>(m_blocks.back().size * 2, 64);
                m_blocks.push_back(CBlock{std::make_unique_for_overwrite<CSpace[]>(size), size, 0});
            }
            CBlock& block = m_blocks.back();
            Entry* entry = new (block.storage[block.used].bytes) Entry();
            ++block.used;
            ++m_count;
            m_slots[i] = CSlot{hash, key, entry};
            return {entry, true};
        }

    private:
        struct CSpace
        {
            alignas(Entry) unsigned char bytes[sizeof(Entry)];
        };
        struct CBlock
        {
            std::unique_ptr<CSpace[]> storage;
            std::size_t size;
            std::size_t used;

            Entry& At(std::size_t i) { return *std::launder(reinterpret_cast<Entry*>(storage[i].bytes)); }
        };

        // An open-addressed table of the names' hashes, the names and their entries, at most
        // half full.
        struct CSlot
        {
            std::size_t hash = 0;
            std::string_view name;
            Entry* entry = nullptr;
        };

        std::size_t Home(std::size_t hash) const { return (hash * 0x9E3779B97F4A7C15ULL >> 32) & (m_slots.size() - 1); }

        void Grow()
        {
            std::vector<CSlot> old(m_slots.empty() ? 64 : m_slots.size() * 2);
            old.swap(m_slots);
            for (const CSlot& held : old) {
                if (held.entry != nullptr) {
                    std::size_t i = Home(held.hash);
                    while (m_slots[i].entry != nullptr) {
                        i = (i + 1) & (m_slots.size() - 1);
                    }
                    m_slots[i] = held;
                }
            }
        }

        std::vector<CBlock> m_blocks;
        std::size_t m_count = 0;
        CRelatedTexts m_names;
        std::vector<CSlot> m_slots; // a power of two in size, or empty
    };

    CReads<CRuleRead> activeLinks;
    CReads<CRuleRead> filters;
    CReads<CRuleRead> escalations;
    CReads<CFormRead> forms;
    CReads<CContainerRead> containers;
    CReads<CMenuRead> menus;

    // The texts of the summaries, and where a summary is built before it is kept.
    CRelatedTexts summaries;
    std::string scratch;
    // The summary built in scratch, kept for the rest of the search.
    CRelatedNames KeepScratch() { return scratch.empty() ? CRelatedNames() : CRelatedNames(summaries.Keep(scratch)); }

    // Every menu of the server, listed and read once: the query menus by the form they query,
    // in the server's order, and the text of the last menu that did not load.
    bool menusListed = false;
    CByName<std::vector<std::string>> queryMenusByForm;
    bool menuFailed = false;
    CGNString lastMenuFailure;

    // The name of the form that holds the server's mappings, read once.
    bool mappingFormRead = false;
    CGNString mappingFormName;
    CReads<CMappingRead> mappings;
    // Every mapping of the server, listed and read once: the mappings by the folded name of a
    // form on a side that lies on this server, in the server's order, and the text of the
    // last mapping that did not load.
    bool mappingsListed = false;
    std::unordered_map<std::u32string, std::vector<const CMappingRead*>> mappingsByForm;
    bool mappingFailed = false;
    CGNString lastMappingFailure;

    // By item index: the scope of the item has been followed (or is being followed).
    std::vector<unsigned char> entered;
    // Items whose scopes were put off, followed in order once the current item is done.
    std::vector<int> putOff;
    std::size_t nextPutOff = 0;
    // How many scopes are being followed inside one another.
    int depth = 0;

    // Scopes nested deeper than this are put off, so that no chain of members, however long,
    // exhausts the stack.
    static constexpr int kMaxDepth = 64;
};

// A form name as mbstricmp compares it: each character's folded case.
std::u32string RelatedFoldName(const char* name);

template <class Record>
void CRelatedObjects::TakeRule(Record& record, CRuleRead& rule)
{
    rule.forms = KeepNames(record.forms);
    if constexpr (requires { record.ifActions; }) {
        rule.actions = KeepActions(record.ifActions, &record.elseActions);
    }
}
