/*
 * Turns backslash-separated texts into lists keyed by number, and writes two of these lists back
 * as text. CTextItems splits the text for all three parsers, which expect a leading id or count
 * and then the entries. The number map keeps keys and values in parallel arrays, the text list
 * keeps ids parallel to its inherited strings, and the pair list holds whole records that are
 * deleted by a mark. GetText returns a buffer of the object, which the next call overwrites.
 */
#include "objectmodel/definitions/kvfidlists.h"

#include <string>
#include <string_view>
#include <utility>

#include "objectmodel/core/kvfcursor.h"
#include "platform/ncmn/gnnumber.h"

namespace {

// The backslash-separated items of a text, read in turn: a text with n backslashes holds
// n + 1 items, an empty text none.
class CTextItems
{
public:
    explicit CTextItems(const char* text)
        : m_cursor(text)
        , m_more(!m_cursor.AtEnd())
    {
    }

    // The next item; false when none is left.
    bool Next(std::string_view& item)
    {
        if (!m_more)
            return false;
        const std::string_view rest = m_cursor.GetRest();
        const size_t end = rest.find('\\');
        // Whether an item follows is decided by the backslash, not by the remaining text, so a
        // trailing backslash yields a last empty item: "5\" gives "5" and then "".
        m_more = end != std::string_view::npos;
        item = rest.substr(0, end);
        m_cursor.SkipPastOrEnd();
        return true;
    }

    // The next item's number (0 for a missing item); *present tells whether there was one.
    int32_t NextNumber(bool* present = nullptr)
    {
        std::string_view item;
        const bool found = Next(item);
        if (present != nullptr)
            *present = found;
        // The item is a view without a terminator, so its length is passed along.
        return found ? OSStrToInt32N(item.data(), item.size()) : 0;
    }

private:
    // Must be declared before m_more, whose initializer reads it.
    CKivTextCursor m_cursor;
    bool m_more;
};

}  // namespace

// The text is an id, a pair count and the pairs. "7\2\-1\5\3\9" gives id 7, special value 5 and
// key 3 with value 9. Pairs beyond the count are ignored.
bool CKivIdNumberMap::Parse(const char* text)
{
    CTextItems items(text);
    m_id.SetId(static_cast<uint32_t>(items.NextNumber()));
    const int32_t pairs = items.NextNumber();
    m_hasSpecial = false;
    // The pairs are bounded by the items present, whatever the count says.
    for (int32_t k = 0; k < pairs; ++k) {
        bool hasKey = false;
        bool hasValue = false;
        const int32_t key = items.NextNumber(&hasKey);
        const int32_t value = items.NextNumber(&hasValue);
        // A missing key means a missing value too, so this one test drops any incomplete pair.
        if (!hasValue)
            break;
        if (key == -1) {
            m_hasSpecial = true;
            m_special = value;
        } else {
            m_keys.push_back(key);
            m_values.push_back(value);
        }
    }
    return true;
}

// The first of several equal keys wins. A null value just asks whether the key exists, and a miss
// leaves *value alone. Parse files key -1 under the special value, not here.
bool CKivIdNumberMap::Lookup(int32_t key, int32_t* value) const
{
    for (size_t i = 0; i < m_keys.size(); ++i) {
        if (m_keys[i] == key) {
            if (value != nullptr)
                *value = m_values[i];
            return true;
        }
    }
    return false;
}

bool CKivIdNumberMap::GetSpecial(int32_t* value) const
{
    if (m_hasSpecial && value != nullptr)
        *value = m_special;
    return m_hasSpecial;
}

// "2\10\Red\20\Blue" gives Red with id 10 and Blue with id 20, and returns 0. "3\10\Red" returns
// KIV_IDTEXT_BAD_COUNT. Entries stored before an error stay in the list, but a text without even a
// count leaves the old content untouched.
int CKivIdTextList::Parse(const char* text)
{
    CTextItems items(text);
    bool present = false;
    const int32_t count = items.NextNumber(&present);
    if (!present)
        return KIV_IDTEXT_MISSING_TEXT;
    // The texts and ids are replaced together, so that they stay entry for entry.
    Free();
    m_ids.clear();
    m_hasIds = true;
    std::string_view idItem;
    while (items.Next(idItem)) {
        std::string_view entry;
        // An id without a text and an empty text are the same error, found before the count is
        // checked.
        if (!items.Next(entry) || entry.empty())
            return KIV_IDTEXT_MISSING_TEXT;
        if (static_cast<int32_t>(m_ids.size()) >= count)
            return KIV_IDTEXT_BAD_COUNT;
        AddItem(std::string(entry).c_str());
        m_ids.push_back(OSStrToInt32N(idItem.data(), idItem.size()));
    }
    return static_cast<int32_t>(m_ids.size()) == count ? 0 : KIV_IDTEXT_BAD_COUNT;
}

bool CKivIdTextList::GetTextById(int32_t id, CGNString& out) const
{
    for (size_t i = 0; i < m_ids.size(); ++i) {
        if (m_ids[i] == id) {
            // The dereference relies on there being a text for each id. On a miss out keeps its
            // content, whereas GetTextByIndex empties it.
            out = *GetItem(static_cast<int>(i));
            return true;
        }
    }
    return false;
}

bool CKivIdTextList::GetTextByIndex(int index, CGNString& out) const
{
    const CGNString* text = GetItem(index);
    if (text == nullptr) {
        out.Empty();
        return false;
    }
    out = *text;
    return true;
}

// Without ids the positions serve as ids: three texts get 0, 1 and 2. Otherwise ids must hold at
// least one number per text and must not point into m_ids, which is cleared before it is read.
void CKivIdTextList::Assign(const CGNStringList& texts, const int32_t* ids)
{
    CGNStringList::operator=(texts);
    m_ids.clear();
    for (int i = 0; i < texts.GetCount(); ++i)
        m_ids.push_back(ids != nullptr ? ids[i] : i);
    m_hasIds = true;
}

const char* CKivIdTextList::GetText()
{
    m_text.Empty();
    // Before the first Parse or Assign the result is an empty text, not "0", which stands for a
    // loaded list without entries.
    if (!m_hasIds)
        return m_text;
    m_text.sprintf("%d", static_cast<int>(m_ids.size()));
    for (size_t i = 0; i < m_ids.size(); ++i)
        m_text.AppendFormat("\\%d\\%s", m_ids[i], GetItem(static_cast<int>(i))->CStr());
    return m_text;
}

bool CKivIdTextPairList::Parse(const char* text)
{
    CTextItems items(text);
    const int32_t count = items.NextNumber();
    if (count == 0)
        return true;
    if (count < 0)
        return false;
    // Every record needs at least its id item; its texts may be missing at the end.
    std::vector<CKivIdTextPair> records;
    // Records are gathered aside, so a failure leaves m_items as it was. "2\5\a\b\6" succeeds, the
    // second record having empty texts; "2\5\a\b" fails because the second id is missing.
    for (int32_t r = 0; r < count; ++r) {
        bool present = false;
        CKivIdTextPair record;
        record.m_id = items.NextNumber(&present);
        if (!present)
            return false;
        std::string_view item;
        if (items.Next(item))
            record.m_text1 = std::string(item).c_str();
        if (items.Next(item))
            record.m_text2 = std::string(item).c_str();
        records.push_back(std::move(record));
    }
    m_items = std::move(records);
    return true;
}

const char* CKivIdTextPairList::GetText()
{
    // The count leads the text, so the live items are counted in a pass of their own; deleted ones
    // appear neither in the count nor in the entries.
    int live = 0;
    for (const CKivIdTextPair& item : m_items)
        live += item.m_deleted ? 0 : 1;
    m_text.sprintf("%d", live);
    for (const CKivIdTextPair& item : m_items)
        if (!item.m_deleted)
            m_text.AppendFormat("\\%d\\%s\\%s", item.m_id, item.m_text1.CStr(), item.m_text2.CStr());
    return m_text;
}

void CKivIdTextPairList::Add(int32_t id, const char* text1, const char* text2)
{
    CKivIdTextPair item;
    item.m_id = id;
    item.m_text1 = text1;
    item.m_text2 = text2;
    m_items.push_back(std::move(item));
}

void CKivIdTextPairList::SetItems(std::vector<CKivIdTextPair> items)
{
    m_items = std::move(items);
}

// Returns the first live match. The pointer is into the vector, so adding or replacing items may
// invalidate it.
CKivIdTextPair* CKivIdTextPairList::FindLive(int32_t id)
{
    for (CKivIdTextPair& item : m_items)
        if (!item.m_deleted && item.m_id == id)
            return &item;
    return nullptr;
}

const CKivIdTextPair* CKivIdTextPairList::FindLive(int32_t id) const
{
    // The cast only shares the search; nothing is modified.
    return const_cast<CKivIdTextPairList*>(this)->FindLive(id);
}

// An unknown oldId is ignored, and newId is not checked against the ids in use.
void CKivIdTextPairList::ChangeId(int32_t oldId, int32_t newId)
{
    if (CKivIdTextPair* item = FindLive(oldId))
        item->m_id = newId;
}

void CKivIdTextPairList::SetText1(int32_t id, const char* text)
{
    if (CKivIdTextPair* item = FindLive(id))
        item->m_text1 = text;
}

void CKivIdTextPairList::SetText2(int32_t id, const char* text)
{
    if (CKivIdTextPair* item = FindLive(id))
        item->m_text2 = text;
}

// Null means no live item has the id; an item with an empty text gives "". The text belongs to the
// item.
const char* CKivIdTextPairList::GetText1(int32_t id) const
{
    const CKivIdTextPair* item = FindLive(id);
    return item == nullptr ? nullptr : item->m_text1.CStr();
}

const char* CKivIdTextPairList::GetText2(int32_t id) const
{
    const CKivIdTextPair* item = FindLive(id);
    return item == nullptr ? nullptr : item->m_text2.CStr();
}

bool CKivIdTextPairList::Contains(int32_t id) const
{
    return FindLive(id) != nullptr;
}

// With ids 1, 2, 3, deleting 2 with renumber leaves the live ids 1 and 2. The deleted item keeps
// its old id 2, which does no harm because FindLive skips it.
void CKivIdTextPairList::MarkDeleted(int32_t id, bool renumber)
{
    bool deleted = false;
    for (CKivIdTextPair& item : m_items) {
        if (item.m_deleted)
            continue;
        if (!deleted && item.m_id == id) {
            item.m_deleted = true;
            deleted = true;
            // With renumber the loop must go on, since items with higher ids may still follow;
            // those standing before the deleted one are lowered too.
            if (!renumber)
                return;
        } else if (renumber && item.m_id > id) {
            --item.m_id;
        }
    }
}
