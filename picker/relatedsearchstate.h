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

// Names kept one after another in one block of text, each with a number (a type or a kind)
// and, when given, a second text: a summary of what a step needs of an object, made when the
// object is read, in place of the object itself.
class CRelatedNames
{
public:
    void Add(std::string_view name, uint32_t tag = 0, std::string_view second = {});

    std::size_t Count() const { return m_entries.size(); }
    const char* Name(std::size_t i) const { return m_text.data() + m_entries[i].offset; }
    uint32_t Tag(std::size_t i) const { return m_entries[i].tag; }
    // The second text of the entry; empty when none was given.
    const char* Second(std::size_t i) const { return Name(i) + m_entries[i].length + 1; }
    // Whether a name of this list equals (byte for byte) a name of the other.
    bool SharesNameWith(const CRelatedNames& other) const;

private:
    struct CEntry
    {
        uint32_t offset;
        uint32_t length;
        uint32_t tag;
    };
    std::string m_text;
    std::vector<CEntry> m_entries;
};

// What an action summary entry stands for (its tag): a menu that a change-field action names,
// a guide that an active link's or a filter's call-guide action calls (the server named as
// second text), a run-process command that transfers through a distributed mapping.
enum RelatedActionKind : uint32_t { kRelatedMenu, kRelatedGuideCall, kRelatedFilterGuideCall, kRelatedTransfer };

// The summaries of object-model lists, appended to out in order.
void RelatedTakeNames(const CKivNameList& names, CRelatedNames& out);
void RelatedTakeActions(CKivActionList& actions, CRelatedNames& out);
// Each reference's object name, tagged with its reference type, its label as second text.
void RelatedTakeReferences(const CKivReferenceList& references, CRelatedNames& out);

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

// The summary of a rule's work record: its forms and, for active links and filters, its
// actions and else actions.
template <class Record, class Rule>
void RelatedTakeRule(Record& record, Rule& rule)
{
    RelatedTakeNames(record.forms, rule.forms);
    if constexpr (requires { record.ifActions; }) {
        RelatedTakeActions(record.ifActions, rule.actions);
        RelatedTakeActions(record.elseActions, rule.actions);
    }
}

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
            const std::string_view key = KeepName(name);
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
        static constexpr std::size_t kTextBlock = 8192;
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

        // A copy of the name, with a terminator, that lasts as long as the reads.
        std::string_view KeepName(std::string_view name)
        {
            const std::size_t size = name.size() + 1;
            if (m_texts.empty() || m_textUsed + size > m_textSize) {
                const std::size_t next = m_texts.empty() ? 256 : std::min(m_textSize * 2, kTextBlock);
                m_textSize = std::max(size, next);
                m_texts.push_back(std::make_unique_for_overwrite<char[]>(m_textSize));
                m_textUsed = 0;
            }
            char* copy = m_texts.back().get() + m_textUsed;
            name.copy(copy, name.size());
            copy[name.size()] = '\0';
            m_textUsed += size;
            return std::string_view(copy, name.size());
        }

        std::vector<CBlock> m_blocks;
        std::size_t m_count = 0;
        std::vector<std::unique_ptr<char[]>> m_texts;
        std::size_t m_textSize = 0;
        std::size_t m_textUsed = 0;
        std::vector<CSlot> m_slots; // a power of two in size, or empty
    };

    CReads<CRuleRead> activeLinks;
    CReads<CRuleRead> filters;
    CReads<CRuleRead> escalations;
    CReads<CFormRead> forms;
    CReads<CContainerRead> containers;
    CReads<CMenuRead> menus;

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
