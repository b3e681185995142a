#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "objectmodel/core/kvflist.h"
#include "objectmodel/core/kvfmemory.h"
#include "picker/relatedobjects.h"
#include "picker/relatedrecords.h"
#include "platform/kivapi/kivrec_core.h"
#include "platform/ncmn/gnarena.h"
#include "platform/ncmn/gnstring.h"
#include "platform/ncmn/gnstringmap.h"

// Names kept one after another in one text, each with a number (a type or a kind) and a
// second text (empty when none given): a summary of what a step needs of an object, made when
// the object is read, in place of the object itself. The list does not own its text, which ends
// with its own mark, so that a list is one pointer.
class CRelatedNames
{
public:
    struct CEntry
    {
        uint32_t tag;
        const char* name;
        const char* second;
    };

    // Where a range over a list ends.
    struct CEnd
    {
    };

    class CIterator
    {
    public:
        explicit CIterator(const char* at) : m_at(at) {}
        CEntry operator*() const;
        CIterator& operator++();
        bool operator!=(CEnd) const { return m_at != nullptr && static_cast<unsigned char>(*m_at) != kEndMark; }

    private:
        const char* m_at;
    };

    CRelatedNames() = default;
    // A list kept by Keep.
    explicit CRelatedNames(const char* kept) : m_text(kept) {}

    // Appends an entry to a text that a list will read once Keep has ended it.
    static void Append(std::string& text, std::string_view name, uint32_t tag = 0, std::string_view second = {});
    // The bytes of the list of the entries appended to text: the text and its end mark.
    static std::size_t KeptSize(const std::string& text) { return text.size() + 1; }
    // Writes the list of the entries appended to text into bytes (KeptSize of them).
    static void Keep(const std::string& text, char* bytes)
    {
        std::memcpy(bytes, text.data(), text.size());
        bytes[text.size()] = static_cast<char>(kEndMark);
    }

    bool Empty() const { return m_text == nullptr; }
    CIterator begin() const { return CIterator(m_text); }
    CEnd end() const { return CEnd{}; }
    // Whether a name of this list equals (byte for byte) a name of the other.
    bool SharesNameWith(const CRelatedNames& other) const;

private:
    // Each entry: its tag in one byte below kLongTag, or kLongTag and the tag's four bytes; its
    // name and a terminator; its second text and a terminator. kEndMark follows the last.
    static constexpr unsigned char kLongTag = 0xFE;
    static constexpr unsigned char kEndMark = 0xFF;
    const char* m_text = nullptr;
};

// A text that a read keeps for the rest of the search, in the search's arena: it costs no
// allocation of its own and nothing to destroy. Empty when none was kept.
class CRelatedText
{
public:
    CRelatedText() = default;
    explicit CRelatedText(const char* kept) : m_text(kept) {}

    const char* CStr() const { return m_text != nullptr ? m_text : ""; }
    operator const char*() const { return CStr(); }
    bool IsEmpty() const { return m_text == nullptr || *m_text == '\0'; }

private:
    const char* m_text = nullptr;
};

// The values that the search keeps under one key, in the order they were found, one after
// another in the search's arena: nothing to destroy and one block to read. Made by
// CRelatedRunsBuilder.
template <class T>
struct CRelatedRun
{
    T* items = nullptr;
    uint32_t count = 0;

    const T* begin() const { return items; }
    const T* end() const { return items + count; }
};

// Gathers the values of each key's run as they are found, then lays out every run once its
// length is known.
template <class T>
class CRelatedRunsBuilder
{
public:
    void Add(CRelatedRun<T>& run, const T& value)
    {
        ++run.count;
        m_found.emplace_back(&run, value);
    }
    // Each run gets its values, in the order they were added; memory that runs out ends the
    // search.
    void Finish(CGNArena& arena)
    {
        for (auto& [run, value] : m_found) {
            if (run->items == nullptr) {
                run->items = &KivRequire(static_cast<T*>(arena.AllocateUnfilled(run->count * sizeof(T), alignof(T))));
                run->count = 0;
            }
            ::new (static_cast<void*>(run->items + run->count++)) T(value);
        }
        m_found.clear();
    }

private:
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
    std::vector<std::pair<CRelatedRun<T>*, T>> m_found;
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
    CRelatedText statusText;
    CRelatedNames forms;
    CRelatedNames actions;
    bool loaded = false;
};

// What the search needs of a guide, application, packing list or web service: its owners and
// its references (object name tagged with the reference type, the label as second text).
struct CRelatedObjects::CContainerRead
{
    CRelatedText statusText;
    CRelatedNames owners;
    CRelatedNames references;
    uint32_t ownerType = 0;
    bool loaded = false;
};

// What the search needs of a form: whether it is a join and its members, and the forms that
// its definition names.
struct CRelatedObjects::CFormRead
{
    CRelatedText statusText;
    CRelatedNames members;
    CRelatedNames forms;
    bool loaded = false;
    bool isJoin = false;
};

// What the search needs of a character menu.
struct CRelatedObjects::CMenuRead
{
    // The form that a query menu queries; empty for other kinds.
    CRelatedText queryForm;
    CRelatedText statusText;
    bool loaded = false;
};

// What the search needs of a distributed mapping: its name as stored, its two forms and
// whether each side lies on the searched server.
struct CRelatedObjects::CMappingRead
{
    CRelatedText name;
    CRelatedText fromForm;
    CRelatedText toForm;
    CRelatedText statusText;
    bool loaded = false;
    bool onSource = false;
    bool onTarget = false;
};

// What one related-objects search keeps while it runs: a summary of every object it read (or
// the status text of a failed read), so that it reads each object once; the indexes
// that answer "which menus query this form" and "which mappings hold this form" without a
// scan; which items' scopes it has followed; and the scopes it put off to keep its recursion
// shallow. It lives from the start of an entry point to its end.
class CRelatedObjects::CSearch
{
public:
    // What was read of each name, once: entries that never move, made in the map's arena.
    template <class Entry>
    using CReads = CGNStringMap<Entry>;
    // The reads hold nothing to destroy, so that dropping a search visits none of them.
    static_assert(std::is_trivially_destructible_v<CRuleRead> && std::is_trivially_destructible_v<CContainerRead>
        && std::is_trivially_destructible_v<CFormRead> && std::is_trivially_destructible_v<CMenuRead>
        && std::is_trivially_destructible_v<CMappingRead>);

    // The entry of the key, and whether it was made now (empty, to be filled). Memory that
    // runs out ends the search (the entry points turn it into their failure).
    template <class Value>
    static std::pair<Value*, bool> FindOrMake(CGNStringMap<Value>& map, std::string_view key)
    {
        const std::pair<Value*, bool> entry = map.Insert(key);
        return {&KivRequire(entry.first), entry.second};
    }

    // What the search keeps under a form's name: its read, the containers that it owns and the
    // menus that query it, in one entry, so that the steps of a form find them all with one
    // lookup. Each part is made on its first use. The containers of the kinds that the form
    // owns, read together: their names tagged with their container types, in the server's
    // order; not loaded when that read failed.
    struct CFormEntry
    {
        CFormRead form;
        CRelatedNames ownedContainers;
        CRelatedRun<CRelatedText> queryMenus;
        bool formMade = false;
        bool ownedMade = false;
        bool ownedLoaded = false;
    };
    static_assert(std::is_trivially_destructible_v<CFormEntry>);

    CReads<CRuleRead> activeLinks;
    CReads<CRuleRead> filters;
    CReads<CRuleRead> escalations;
    CReads<CFormEntry> forms;
    CReads<CContainerRead> containers;
    CReads<CMenuRead> menus;

    // The texts of the summaries, and where a summary is built before it is kept.
    CGNArena summaries;
    std::string scratch;
    // A text kept for the rest of the search; nothing is kept for an empty text.
    CRelatedText KeepText(std::string_view text)
    {
        return text.empty() ? CRelatedText() : CRelatedText(&KivRequire(summaries.Keep(text)));
    }
    // The summary built in scratch, kept for the rest of the search. Summaries never change:
    // one equal to one of the last few kept shares its text, as those of the rules of one form,
    // read one after another, mostly do.
    CRelatedNames KeepScratch()
    {
        if (scratch.empty()) {
            return CRelatedNames();
        }
        for (const CKeptSummary& recent : recentlyKept) {
            if (recent.size == scratch.size() && std::memcmp(recent.text, scratch.data(), scratch.size()) == 0) {
                return CRelatedNames(recent.text);
            }
        }
        char& kept = KivRequire(static_cast<char*>(summaries.AllocateUnfilled(CRelatedNames::KeptSize(scratch), 1)));
        CRelatedNames::Keep(scratch, &kept);
        recentlyKept[nextKept] = CKeptSummary{&kept, scratch.size()};
        nextKept = (nextKept + 1) % kRecentlyKept;
        return CRelatedNames(&kept);
    }
    // The entries of a summary kept (its end mark after them); none while the size is 0.
    struct CKeptSummary
    {
        const char* text = nullptr;
        std::size_t size = 0;
    };
    static constexpr std::size_t kRecentlyKept = 4;
    CKeptSummary recentlyKept[kRecentlyKept];
    std::size_t nextKept = 0;

    // Every menu of the server, listed and read once: the query menus by the form they query
    // (in the form's entry), in the server's order, and the text of the last menu that did not
    // load. menusListing: a listing began (and, while menusListed is not set, did not end).
    bool menusListed = false;
    bool menusListing = false;
    bool menuFailed = false;
    CGNString lastMenuFailure;

    // The name of the form that holds the server's mappings, read once.
    bool mappingFormRead = false;
    CGNString mappingFormName;
    CReads<CMappingRead> mappings;
    // Every mapping of the server, listed and read once: the mappings by the folded name of a
    // form on a side that lies on this server (RelatedFoldName's key), in the server's order,
    // and the text of the last mapping that did not load.
    bool mappingsListed = false;
    CGNStringMap<CRelatedRun<const CMappingRead*>> mappingsByForm;
    bool mappingFailed = false;
    CGNString lastMappingFailure;

    // By item index, a bit each: the scope of the item has been followed (or is being
    // followed).
    std::vector<uint64_t> entered;
    // Items whose scopes were put off, followed in order once the current item is done.
    std::vector<int> putOff;
    std::size_t nextPutOff = 0;
    // How many scopes are being followed inside one another.
    int depth = 0;

    // Scopes nested deeper than this are put off, so that no chain of members, however long,
    // exhausts the stack.
    static constexpr int kMaxDepth = 64;
};

// The text of a name field of a client API record, terminated (the field may fill its
// bytes).
class CRelatedNameText
{
public:
    explicit CRelatedNameText(const KivNameType& name)
    {
        const std::size_t length = strnlen(name, sizeof name);
        std::memcpy(m_text, name, length);
        m_text[length] = '\0';
    }
    operator const char*() const { return m_text; }

private:
    char m_text[sizeof(KivNameType) + 1];
};

// Whether a failed read's status says that memory ran out, on the server or while the answer
// was kept.
bool RelatedRanOutOfMemory(CKivStatusList& status);
// A read that failed for want of memory ends the search as memory running out anywhere does,
// rather than passing as an object that cannot be read.
inline void RelatedEndOnOutOfMemory(CKivStatusList& status)
{
    KivRequireKept(!RelatedRanOutOfMemory(status));
}

// A form name as mbstricmp compares it, as a key of the search's maps: each character's
// folded case, in UTF-8's byte forms (equal keys: equal folded characters).
std::string RelatedFoldName(const char* name);

template <class Record>
void CRelatedObjects::TakeRule(Record& record, CRuleRead& rule)
{
    rule.forms = KeepNames(record.forms);
    if constexpr (requires { record.ifActions; }) {
        rule.actions = KeepActions(record.ifActions, &record.elseActions);
    }
}
