/*
 * Turns the body lines of a character menu into a record tree and back. DecodeMenuLine reads a
 * line's level and kind, finds the target record through the caller's stack and passes the payload
 * to the reader for that kind. Lines must come in order and with the same stack, because a deeper
 * line belongs to the list item decoded before it. The readers share one CLineReader whose first
 * failure sticks, so a run of fields can be read and checked once. EncodeMenuLines goes the other
 * way by recursion, writing a submenu's lines right after the item that owns it. Each payload
 * writer must keep the field order, limits and closing backslashes of its reader.
 */
#include "objectmodel/objects/kvfmenuline.h"

#include <cstring>
#include <string_view>

#include "objectmodel/core/kvfcursor.h"
#include "objectmodel/core/kvfdecode.h"
#include "objectmodel/values/kvfqual.h"
#include "platform/kivapi/kivalloc.h"
#include "platform/ncmn/gnmessages.h"

namespace {

constexpr std::size_t kMaxNameBytes = KIV_NAME_SIZE - 1;          // 254
constexpr std::size_t kMaxServerBytes = KIV_SERVER_NAME_SIZE - 1; // 64
constexpr std::size_t kMaxValueBytes = 255;
// The largest size_t, so the upper-bound tests in Counted and AppendCounted cannot trip on it.
constexpr std::size_t kNoLimit = static_cast<std::size_t>(-1);
// Kind-4 lines are refused from this version of the text on.
constexpr uint32_t kLastSqlVersion = 5;
// One byte replaces one byte, so the length written before a text is the same in either form.
constexpr char kEncodedLineBreak = '\x01';

// Reads a line's fields; every method records the first failure and leaves the rest undone.
class CLineReader
{
public:
    explicit CLineReader(CKivTextCursor& cursor) : m_cursor(cursor) {}

    int Result() const { return m_result; }
    bool Ok() const { return m_result == KIV_DECODE_OK; }
    // The first code wins: a later Malformed() cannot cover an earlier KIV_MSG_NO_MEMORY. The
    // cursor is failed along with the reader, so both agree that the line is over.
    bool Fail(int result)
    {
        if (m_result == KIV_DECODE_OK) {
            m_result = result;
            m_cursor.Fail(result);
        }
        return false;
    }
    bool Malformed() { return Fail(KIV_DEF_MALFORMED_VALUE); }
    bool AtEnd() const { return m_cursor.AtEnd(); }

    // A counted text of minBytes to maxBytes, then a backslash when closed.
    std::string_view Counted(std::size_t minBytes, std::size_t maxBytes, bool closed)
    {
        if (!Ok()) {
            return {};
        }
        const std::string_view text = m_cursor.ReadCounted();
        // The closing backslash is tested last, so it is consumed only when the text itself has
        // passed. With limits 1 to 254 and closed set, "3\Red\" gives "Red" and leaves the cursor
        // after the second backslash.
        if (!m_cursor.IsOk() || text.size() < minBytes || text.size() > maxBytes || (closed && !m_cursor.Skip('\\'))) {
            Malformed();
            return {};
        }
        return text;
    }

    // A counted text into a fixed field of size bytes (terminator included).
    template <std::size_t Size>
    void CountedInto(char (&field)[Size], std::size_t minBytes, bool closed)
    {
        // The limit of Size - 1 leaves room for the terminator: a field of 65 bytes takes 64.
        // After a failure the field is not touched.
        const std::string_view text = Counted(minBytes, Size - 1, closed);
        if (Ok()) {
            std::memcpy(field, text.data(), text.size());
            field[text.size()] = '\0';
        }
    }

    // A counted text into a new C-heap text; null for an empty text when emptyIsNull.
    void CountedCopy(char*& slot, std::size_t minBytes, std::size_t maxBytes, bool closed, bool emptyIsNull = false)
    {
        const std::string_view text = Counted(minBytes, maxBytes, closed);
        // An empty text under emptyIsNull leaves the slot as it was, so the null comes from the
        // record's initial state. The slot is never freed here; it must not own a text yet.
        if (!Ok() || (emptyIsNull && text.empty())) {
            return;
        }
        slot = KivHeapStrNDup(text.data(), text.size());
        if (slot == nullptr) {
            Fail(KIV_MSG_NO_MEMORY);
        }
    }

    uint32_t Number()
    {
        // The result means nothing until Ok() has been checked; callers may read on past a failure
        // because the first code is kept.
        const uint32_t number = m_cursor.ReadUInt32Field();
        if (Ok() && !m_cursor.IsOk()) {
            Malformed();
        }
        return number;
    }

    int32_t SignedNumber()
    {
        const int32_t number = m_cursor.ReadInt32Field();
        if (Ok() && !m_cursor.IsOk()) {
            Malformed();
        }
        return number;
    }

    void Numbers(uint32_t (&out)[KIV_MENU_LABEL_COUNT])
    {
        const std::string_view field = m_cursor.ReadField();
        if (Ok() && !m_cursor.IsOk()) {
            Malformed();
        }
        // The numbers form one field with commas inside, which is split only after the field
        // itself was read. A failure leaves out unchanged.
        if (Ok()) {
            ParseNumberList(field, out);
        }
    }

    CKivTextCursor& Cursor() { return m_cursor; }

private:
    CKivTextCursor& m_cursor;
    int m_result = KIV_DECODE_OK;
};

// One item more in a list record; its label and value (null for a submenu) are taken.
void AddListItem(CLineReader& reader, KivCharMenuList& list, std::string_view label, std::string_view value,
    bool submenu)
{
    // The zeroed item supplies the label's terminator, since the copy below brings none. The label
    // must therefore be shorter than the field, which the limit in ReadListItem is there to
    // ensure.
    KivCharMenuItemStruct item{};
    std::memcpy(item.label, label.data(), label.size());
    if (submenu) {
        item.itemType = KIV_MENU_ITEM_MENU;
        // The child starts empty. DecodeMenuLine fills it when a line one level deeper follows;
        // otherwise it stays an empty submenu.
        item.u.childMenu = KivHeapNew<KivCharMenuStruct>();
        if (item.u.childMenu == nullptr) {
            reader.Fail(KIV_MSG_NO_MEMORY);
            return;
        }
    } else {
        item.itemType = KIV_MENU_ITEM_VALUE;
        item.u.value = KivHeapStrNDup(value.data(), value.size());
        if (item.u.value == nullptr) {
            reader.Fail(KIV_MSG_NO_MEMORY);
            return;
        }
    }
    // Growing by one item may move the array. The pointers in the line stack survive that, because
    // they lead to child menus allocated on their own and not into this array.
    auto* items = static_cast<KivCharMenuItemStruct*>(
        KivHeapResize(list.charMenuList, (std::size_t{list.numItems} + 1) * sizeof(KivCharMenuItemStruct)));
    if (items == nullptr) {
        // No list owns the new item yet, so its child or value is released here. The list keeps
        // its old pointer and count.
        ClientApiFreeCharMenu(submenu ? item.u.childMenu : nullptr, true);
        KivApiRelease(submenu ? nullptr : item.u.value);
        reader.Fail(KIV_MSG_NO_MEMORY);
        return;
    }
    // From here on the list owns the item's child or value, and the local copy must not release
    // it.
    items[list.numItems] = item;
    list.charMenuList = items;
    ++list.numItems;
}

void ReadListItem(CLineReader& reader, KivCharMenuList& list)
{
    const std::string_view label = reader.Counted(1, kMaxNameBytes, true);
    if (!reader.Ok()) {
        return;
    }
    // A line that ends after the label makes a submenu, which the next lines fill.
    const bool submenu = reader.AtEnd();
    // After "0\1\5\Color\" nothing is left, so Color is a submenu; "0\1\3\Red\1\7" still has
    // "1\7", so Red gets the value "7". An empty value is refused.
    const std::string_view value = submenu ? std::string_view() : reader.Counted(1, kMaxValueBytes, false);
    if (reader.Ok()) {
        AddListItem(reader, list, label, value, submenu);
    }
}

void ReadQuery(CLineReader& reader, KivCharMenuQueryStruct& query)
{
    reader.CountedInto(query.form, 1, true);
    reader.CountedInto(query.server, 0, true);
    reader.Numbers(query.labelFields);
    query.valueField = reader.Number();
    // A number other than 1 counts as 0, and EncodeDefinition normalises the flag in the same way.
    query.flag = reader.SignedNumber() == 1 ? 1 : 0;
    if (!reader.Ok()) {
        return;
    }
    // The qualifier is not a counted text: it decodes directly from the line's cursor. The decoded
    // record belongs to this local object, so the menu needs a copy that outlives it.
    CKivQualifierStruct qualifier;
    if (!qualifier.DecodeText(reader.Cursor())) {
        reader.Fail(KIV_DECODE_BAD_QUALIFIER);
        return;
    }
    KivQualifierStruct* record = qualifier.GetApiQualifier();
    if (record == nullptr || !KivCopyQualifier(&query.qualifier, record)) {
        reader.Fail(KIV_MSG_NO_MEMORY);
    }
}

void ReadFile(CLineReader& reader, KivCharMenuFileStruct& file)
{
    file.location = reader.Number();
    // The byte count is the length field at the text's first character.
    reader.CountedCopy(file.fileName, 1, kMaxNameBytes, false);
}

void ReadSql(CLineReader& reader, KivCharMenuSqlStruct& sql, uint32_t formatVersion)
{
    // The bound itself is refused: version 4 reads on, version 5 fails before a field is read.
    // EncodeRecord makes the same test, so it writes no line that would be turned down here.
    if (formatVersion >= kLastSqlVersion) {
        reader.Malformed();
        return;
    }
    reader.CountedInto(sql.server, 0, true);
    reader.Numbers(sql.labelColumns);
    sql.valueColumn = reader.Number();
    reader.CountedCopy(sql.command, 1, kNoLimit, false);
    // The null test covers a command whose copy could not be allocated.
    for (char* c = sql.command; c != nullptr && *c != '\0'; ++c) {
        if (*c == kEncodedLineBreak) {
            *c = '\n';
        }
    }
}

// A field/value list from its own counted encoding; an empty encoding is the empty list.
void ReadFieldValueList(CLineReader& reader, KivFieldValueList& list, std::size_t maxBytes)
{
    const std::string_view encoding = reader.Counted(0, maxBytes, true);
    if (!reader.Ok() || encoding.empty()) {
        return;
    }
    // The list gets a cursor over its own counted bytes, so a wrong count inside it cannot run on
    // into the line's next field.
    CKivTextCursor text(encoding.data(), encoding.size());
    const int result = DecodeFieldValueList(text, &list);
    if (result != KIV_DECODE_OK) {
        reader.Fail(result);
    }
}

void ReadDefined(CLineReader& reader, KivCharMenuDefinedStruct& defined)
{
    reader.CountedInto(defined.name, 1, true);
    ReadFieldValueList(reader, defined.firstList, kMaxNameBytes);
    ReadFieldValueList(reader, defined.secondList, kNoLimit);
    const std::string_view references = reader.Counted(0, kNoLimit, true);
    if (reader.Ok()) {
        // The reference decoder takes a C string, and the view has no terminator at its end, so
        // the bytes are copied first. Unlike the field/value lists, an empty text is passed to the
        // decoder as well.
        const std::string terminated(references);
        const int result = DecodeFieldReferenceList(terminated.c_str(), &defined.references);
        if (result != KIV_DECODE_OK) {
            reader.Fail(result);
        }
    }
    reader.CountedCopy(defined.text, 0, kNoLimit, true, true);
    reader.CountedCopy(defined.referencedName, 0, kMaxNameBytes, true, true);
}

void ReadDataDictionary(CLineReader& reader, KivCharMenuDataDictStruct& dataDict)
{
    reader.CountedInto(dataDict.server, 0, true);
    dataDict.number1 = reader.Number();
    dataDict.number2 = reader.Number();
    const uint32_t subKind = reader.Number();
    if (!reader.Ok()) {
        return;
    }
    // The sub-kind decides which union member is filled: the flag for forms, the text for fields.
    // With another value the line still succeeds, but the sub-kind is not stored and the rest of
    // the line is left unread.
    if (subKind == KIV_MENU_DD_FORMS) {
        dataDict.subKind = subKind;
        dataDict.number3 = reader.Number();
        dataDict.u.flag = reader.SignedNumber() == 1 ? 1 : 0;
    } else if (subKind == KIV_MENU_DD_FIELDS) {
        dataDict.subKind = subKind;
        dataDict.number3 = reader.Number();
        reader.CountedInto(dataDict.u.text, 1, true);
    }
}

// ---- writing ----

void AppendNumber(std::string& out, uint32_t number)
{
    out += std::to_string(number);
    out += '\\';
}

// A counted text of minBytes to maxBytes without a line feed; closed by a backslash when asked.
bool AppendCounted(std::string& out, std::string_view text, std::size_t minBytes, std::size_t maxBytes, bool closed)
{
    // Checked before anything is added, so a refusal leaves out as it was. A line feed would split
    // the menu line, while backslashes need no escape because the count tells where the text ends:
    // "a\b" closed becomes "3\a\b\".
    if (text.size() < minBytes || text.size() > maxBytes || text.find('\n') != std::string_view::npos) {
        return false;
    }
    out += std::to_string(text.size());
    out += '\\';
    out += text;
    if (closed) {
        out += '\\';
    }
    return true;
}

// Null is treated as empty, so the caller's minimum decides: a null item value is refused at
// minimum 1, while a null text of a kind-5 definition is written with length 0.
std::string_view TextOf(const char* text)
{
    return text != nullptr ? std::string_view(text) : std::string_view();
}

template <std::size_t Size>
std::string_view FieldOf(const char (&field)[Size])
{
    // The bounded length keeps the scan inside the field even when it holds no terminator.
    return std::string_view(field, strnlen(field, Size));
}

// Numbers as ParseNumberList reads them back: signed, so that every 32-bit value returns.
void AppendNumberList(std::string& out, const uint32_t (&numbers)[KIV_MENU_LABEL_COUNT])
{
    for (int i = 0; i < KIV_MENU_LABEL_COUNT; ++i) {
        if (i > 0) {
            out += ',';
        }
        // The value 4294967295 is written as -1, and 7 stays 7.
        out += std::to_string(static_cast<int32_t>(numbers[i]));
    }
    out += '\\';
}

// Declared ahead because EncodeList and EncodeRecord call each other, one level deeper for each
// submenu.
bool EncodeRecord(const KivCharMenuStruct& menu, int level, uint32_t formatVersion, std::vector<std::string>& lines);

bool EncodeList(const KivCharMenuList& list, int level, uint32_t formatVersion, std::vector<std::string>& lines)
{
    // A missing array counts as no items and adds no line. For a submenu that is a valid result,
    // and it reads back as an empty one; at the top EncodeMenuLines refuses it.
    for (uint32_t i = 0; list.charMenuList != nullptr && i < list.numItems; ++i) {
        const KivCharMenuItemStruct& item = list.charMenuList[i];
        std::string line = std::to_string(level) + "\\1\\";
        if (!AppendCounted(line, FieldOf(item.label), 1, kMaxNameBytes, true)) {
            return false;
        }
        if (item.itemType == KIV_MENU_ITEM_VALUE) {
            if (!AppendCounted(line, TextOf(item.u.value), 1, kMaxValueBytes, false)) {
                return false;
            }
            lines.push_back(std::move(line));
        } else if (item.itemType == KIV_MENU_ITEM_MENU) {
            // This line stops after the label's backslash, which is how ReadListItem recognises a
            // submenu. It has to come before the child's lines, since the decoder hangs those on
            // the last item one level up.
            lines.push_back(std::move(line));
            // A child with content needs a level of its own: under an item at level 14 it is
            // written at 15, under one at level 15 it is refused.
            const KivCharMenuStruct* child = item.u.childMenu;
            // An empty submenu has no lines of its own.
            if (child != nullptr && child->menuType != KIV_CHAR_MENU_NONE
                && (level + 1 >= KIV_MENU_LINE_LEVELS || !EncodeRecord(*child, level + 1, formatVersion, lines))) {
                return false;
            }
        } else {
            return false;
        }
    }
    return true;
}

// Adds the payload behind the "level\kind\" that EncodeRecord has put down. On false the line may
// be half written, and the caller must drop it.
bool EncodeDefinition(const KivCharMenuStruct& menu, std::string& line)
{
    switch (menu.menuType) {
    case KIV_CHAR_MENU_QUERY: {
        const KivCharMenuQueryStruct& query = menu.u.query;
        if (!AppendCounted(line, FieldOf(query.form), 1, kMaxNameBytes, true)
            || !AppendCounted(line, FieldOf(query.server), 0, kMaxServerBytes, true)) {
            return false;
        }
        AppendNumberList(line, query.labelFields);
        AppendNumber(line, query.valueField);
        AppendNumber(line, query.flag == 1 ? 1 : 0);
        CKivQualifierStruct qualifier;
        CGNString text;
        if (!qualifier.SetFromApi(&query.qualifier) || !qualifier.EncodeText(text)) {
            return false;
        }
        // The line stays one line: a text value's line break is written as the reader takes it.
        text.Replace('\n', kEncodedLineBreak);
        line += text.CStr();
        line += '\\';
        return true;
    }
    case KIV_CHAR_MENU_FILE:
        AppendNumber(line, menu.u.file.location);
        return AppendCounted(line, TextOf(menu.u.file.fileName), 1, kMaxNameBytes, false);
    case KIV_CHAR_MENU_SQL: {
        const KivCharMenuSqlStruct& sql = menu.u.sql;
        if (!AppendCounted(line, FieldOf(sql.server), 0, kMaxServerBytes, true)) {
            return false;
        }
        AppendNumberList(line, sql.labelColumns);
        AppendNumber(line, sql.valueColumn);
        // The menu is const, so the line feeds are replaced in a copy, and before AppendCounted,
        // which would refuse them.
        std::string command(TextOf(sql.command));
        for (char& c : command) {
            if (c == '\n') {
                c = kEncodedLineBreak;
            }
        }
        return AppendCounted(line, command, 1, kNoLimit, false);
    }
    case KIV_CHAR_MENU_DEFINED: {
        const KivCharMenuDefinedStruct& defined = menu.u.defined;
        std::string first;
        std::string second;
        // The text is a count followed by one entry per reference, each with the length of its
        // field id. Ids 7 and 240 give "2\1\5\1\7\1\5\3\240\".
        std::string references = std::to_string(defined.references.qualifierList != nullptr ? defined.references.numItems : 0) + "\\";
        for (uint32_t i = 0; defined.references.qualifierList != nullptr && i < defined.references.numItems; ++i) {
            const KivQualifierStruct& reference = defined.references.qualifierList[i];
            // This text has a form for field references alone; one reference of another operation
            // makes the whole record unwritable.
            if (reference.operation != KIV_COND_OP_FROM_FIELD) {
                return false;
            }
            const std::string digits = std::to_string(reference.u.fieldId);
            references += "1\\5\\" + std::to_string(digits.size()) + "\\" + digits + "\\";
        }
        // No references are written as an empty text and not as a count of zero.
        if (defined.references.numItems == 0 || defined.references.qualifierList == nullptr) {
            references.clear();
        }
        // The chain runs left to right, so each list is encoded before its text is appended, and
        // it stops at the first part that has no text. The first list's encoding is held to 254
        // bytes, the same limit the reader applies.
        return AppendCounted(line, FieldOf(defined.name), 1, kMaxNameBytes, true)
            && EncodeFieldValueList(defined.firstList, first) && AppendCounted(line, first, 0, kMaxNameBytes, true)
            && EncodeFieldValueList(defined.secondList, second) && AppendCounted(line, second, 0, kNoLimit, true)
            && AppendCounted(line, references, 0, kNoLimit, true)
            && AppendCounted(line, TextOf(defined.text), 0, kNoLimit, true)
            && AppendCounted(line, TextOf(defined.referencedName), 0, kMaxNameBytes, true);
    }
    case KIV_CHAR_MENU_DATA_DICTIONARY: {
        const KivCharMenuDataDictStruct& dataDict = menu.u.dataDict;
        if (!AppendCounted(line, FieldOf(dataDict.server), 0, kMaxServerBytes, true)) {
            return false;
        }
        AppendNumber(line, dataDict.number1);
        AppendNumber(line, dataDict.number2);
        if (dataDict.subKind == KIV_MENU_DD_FORMS) {
            AppendNumber(line, dataDict.subKind);
            AppendNumber(line, dataDict.number3);
            AppendNumber(line, dataDict.u.flag == 1 ? 1 : 0);
        } else if (dataDict.subKind == KIV_MENU_DD_FIELDS) {
            AppendNumber(line, dataDict.subKind);
            AppendNumber(line, dataDict.number3);
            return AppendCounted(line, FieldOf(dataDict.u.text), 1, kMaxNameBytes, true);
        } else {
            // Other sub-kinds share this one number; number3 and the union are not written for
            // them, just as the reader does not look for them.
            AppendNumber(line, KIV_MENU_DD_OTHER);
        }
        return true;
    }
    default:
        return true;
    }
}

bool EncodeRecord(const KivCharMenuStruct& menu, int level, uint32_t formatVersion, std::vector<std::string>& lines)
{
    // A list has no line of its own: its items carry the kind, so this record adds as many lines
    // as its items and their submenus need.
    if (menu.menuType == KIV_CHAR_MENU_LIST) {
        return EncodeList(menu.u.menuList, level, formatVersion, lines);
    }
    // A type above the last known kind is written as kind 0. EncodeDefinition adds no payload for
    // it either, so a type of 9 at level 0 becomes "0\0\".
    const uint32_t kind = menu.menuType <= KIV_CHAR_MENU_DATA_DICTIONARY ? menu.menuType : KIV_CHAR_MENU_NONE;
    // A kind-4 line would not read back at such a version.
    if (kind == KIV_CHAR_MENU_SQL && formatVersion >= kLastSqlVersion) {
        return false;
    }
    std::string line = std::to_string(level) + "\\" + std::to_string(kind) + "\\";
    if (!EncodeDefinition(menu, line)) {
        return false;
    }
    lines.push_back(std::move(line));
    return true;
}

} // namespace

int DecodeMenuLine(CKivTextCursor& line, CKivMenuLineStack& stack, uint32_t formatVersion)
{
    CLineReader reader(line);
    const int32_t level = reader.SignedNumber();
    // A line may go back up by any number of levels but down by one at most: after level 3, levels
    // 0 to 4 are accepted. The last test keeps the index inside the stack's records.
    if (!reader.Ok() || level < 0 || level > stack.level + 1 || level >= KIV_MENU_LINE_LEVELS) {
        reader.Malformed();
        return reader.Result();
    }
    if (level == stack.level + 1) {
        // The submenu of the last item one level up.
        const KivCharMenuStruct* parent = stack.records[stack.level];
        const KivCharMenuList& items = parent->u.menuList;
        const KivCharMenuItemStruct* last = parent->menuType == KIV_CHAR_MENU_LIST && items.numItems > 0
            ? &items.charMenuList[items.numItems - 1]
            : nullptr;
        // A deeper line needs an open submenu to land in. After "0\1\5\Color\" the line
        // "1\1\3\Red\1\7" puts Red into Color; after an item with a value it is malformed.
        if (last == nullptr || last->itemType != KIV_MENU_ITEM_MENU || last->u.childMenu == nullptr) {
            reader.Malformed();
            return reader.Result();
        }
        // Set anew on each step down, so a record left from an earlier, deeper branch is not used
        // again. Entries beyond stack.level are stale and must not be read.
        stack.records[level] = last->u.childMenu;
    }
    stack.level = level;
    KivCharMenuStruct& record = *stack.records[level];

    const uint32_t kind = reader.Number();
    if (!reader.Ok()) {
        return reader.Result();
    }
    if (kind > KIV_CHAR_MENU_DATA_DICTIONARY) {
        reader.Fail(KIV_DECODE_BAD_MENU_KIND);
        return reader.Result();
    }
    // A record takes one definition, or any number of list items.
    if (record.menuType != KIV_CHAR_MENU_NONE && (record.menuType != KIV_CHAR_MENU_LIST || kind != KIV_CHAR_MENU_LIST)) {
        reader.Malformed();
        return reader.Result();
    }
    // Set before the payload is read, so that a line failing halfway leaves a record whose type
    // matches the union member holding its allocations.
    record.menuType = kind;
    switch (kind) {
    case KIV_CHAR_MENU_LIST:
        ReadListItem(reader, record.u.menuList);
        break;
    case KIV_CHAR_MENU_QUERY:
        ReadQuery(reader, record.u.query);
        break;
    case KIV_CHAR_MENU_FILE:
        ReadFile(reader, record.u.file);
        break;
    case KIV_CHAR_MENU_SQL:
        ReadSql(reader, record.u.sql, formatVersion);
        break;
    case KIV_CHAR_MENU_DEFINED:
        ReadDefined(reader, record.u.defined);
        break;
    case KIV_CHAR_MENU_DATA_DICTIONARY:
        ReadDataDictionary(reader, record.u.dataDict);
        break;
    default:
        break;
    }
    return reader.Result();
}

bool EncodeMenuLines(const KivCharMenuStruct& menu, std::vector<std::string>& lines, uint32_t formatVersion)
{
    // Collected apart, so lines already in the caller's vector stay alone there on failure. A list
    // with Red = 7 and a submenu Dark holding Navy = 9 makes "0\1\3\Red\1\7", "0\1\4\Dark\" and
    // "1\1\4\Navy\1\9".
    std::vector<std::string> made;
    if (!EncodeRecord(menu, 0, formatVersion, made)) {
        return false;
    }
    // Every list line makes an item: a list without items has no text.
    if (made.empty()) {
        return false;
    }
    lines.insert(lines.end(), made.begin(), made.end());
    return true;
}
