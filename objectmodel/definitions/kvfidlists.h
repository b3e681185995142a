#pragma once

// Numbers and texts keyed by 32-bit ids, read from (and written to) compact texts whose fields
// are separated by backslashes.

#include <cstdint>
#include <memory>
#include <vector>

#include "objectmodel/core/kvfstrct.h"
#include "platform/ncmn/gnlist.h"
#include "platform/ncmn/gnstring.h"

// Results of CKivIdTextList::Parse besides 0.
enum : int32_t {
    KIV_IDTEXT_MISSING_TEXT = 326,  // no items, or a pair without its text
    KIV_IDTEXT_BAD_COUNT = 211,     // the pairs do not agree with the count
};

// A map of numbers under an id, read from "id\n\key\value\key\value...". A value given under
// the key -1 is kept apart as the special value.
class CKivIdNumberMap
{
public:
    // Appends the pairs of the text to those held already; pairs stop at the first one whose
    // value is missing. Always true.
    [[nodiscard]] bool Parse(const char* text);
    // The value of the first pair with the key.
    bool Lookup(int32_t key, int32_t* value) const;
    bool GetSpecial(int32_t* value) const;
    uint32_t GetId() const { return m_id.GetId(); }

private:
    CKivInternalId m_id;
    std::vector<int32_t> m_keys;
    std::vector<int32_t> m_values;
    bool m_hasSpecial = false;
    int32_t m_special = 0;
};

// Texts with an id each, read from and written as "count\id\text\id\text...".
class CKivIdTextList : public CGNStringList
{
public:
    // Replaces the texts and ids by those of the text: 0, KIV_IDTEXT_MISSING_TEXT or
    // KIV_IDTEXT_BAD_COUNT.
    [[nodiscard]] int Parse(const char* text);
    bool GetTextById(int32_t id, CGNString& out) const;
    // out is emptied and false comes back outside the list.
    bool GetTextByIndex(int index, CGNString& out) const;
    // Copies the texts; the ids are the given ones (one per text), or 0, 1, 2 ... without ids.
    void Assign(const CGNStringList& texts, const int32_t* ids);
    // Empty while the list has no ids.
    const char* GetText();

private:
    std::vector<int32_t> m_ids;
    bool m_hasIds = false;
    CGNString m_text;
};

// A record of CKivIdTextPairList: an id, two texts and whether it was deleted.
struct CKivIdTextPair
{
    CGNString m_text1;
    CGNString m_text2;
    int32_t m_id = 0;
    bool m_deleted = false;
};

// Records of an id and two texts, read from and written as "count\id\text1\text2...". Only
// records that are not deleted (live records) take part in lookups and in the text.
class CKivIdTextPairList
{
public:
    // Replaces the records by the count of records of the text; a count of 0 changes nothing.
    // False, with nothing changed, for a negative count or one larger than the records that
    // the text holds.
    [[nodiscard]] bool Parse(const char* text);
    const char* GetText();
    void Add(int32_t id, const char* text1, const char* text2);
    // Takes the records in place of the list's.
    void SetItems(std::vector<CKivIdTextPair> items);
    void ChangeId(int32_t oldId, int32_t newId);
    void SetText1(int32_t id, const char* text);
    void SetText2(int32_t id, const char* text);
    // Null when no live record has the id.
    const char* GetText1(int32_t id) const;
    const char* GetText2(int32_t id) const;
    bool Contains(int32_t id) const;
    // Deletes the first live record of the id; with renumber, every live record of a greater
    // id moves down by one, whether or not a record was deleted.
    void MarkDeleted(int32_t id, bool renumber);
    // Records held, deleted ones included.
    int GetCount() const { return static_cast<int>(m_items.size()); }

private:
    CKivIdTextPair* FindLive(int32_t id);
    const CKivIdTextPair* FindLive(int32_t id) const;

    std::vector<CKivIdTextPair> m_items;
    CGNString m_text;
};
