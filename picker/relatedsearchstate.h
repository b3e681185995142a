#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "objectmodel/objects/kivpackinglist.h"
#include "picker/relatedobjects.h"
#include "picker/relatedrecords.h"
#include "platform/ncmn/gnstring.h"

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

// What one related-objects search keeps while it runs: every object it read (or failed to
// read, with the status text of the failure), so that it reads each object once; the indexes
// that answer "which menus query this form" and "which mappings hold this form" without a
// scan; which items' scopes it has followed; and the scopes it put off to keep its recursion
// shallow. It lives from the start of an entry point to its end.
class CRelatedObjects::CSearch
{
public:
    // An object read by name: the record and whether it loaded; the status text of a failed
    // read.
    template <class Record>
    struct CRead
    {
        Record record;
        bool loaded = false;
        CGNString statusText;

        Record* Loaded() { return loaded ? &record : nullptr; }
    };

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

    CReads<CRead<ActiveLinkStructREL>> activeLinks;
    CReads<CRead<FilterStructREL>> filters;
    CReads<CRead<EscalationStructREL>> escalations;
    CReads<CRead<FormStructREL>> forms;
    CReads<CRead<CKivPackingList>> containers;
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
