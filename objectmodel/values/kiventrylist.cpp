/*
 * Describes the columns of an entry list and cuts each row's single text into them. A column has a
 * field id, a width in bytes and a separator; the column list converts to and from API records and
 * a definition text delimited by backslashes. A row keeps its entry id, its text and, if given,
 * its own column widths. Reading or writing one column computes its offset from the widths and
 * separators before it, while splitting a row walks the text from the left.
 */
#include "objectmodel/values/kiventrylist.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "objectmodel/core/kvfcursor.h"
#include "objectmodel/core/kvfmemory.h"
#include "platform/kivapi/kivalloc.h"
#include "platform/kivapi/kivtext.h"
#include "platform/ncmn/mbstring.h"
#include "platform/ncmn/osutil.h"
#include "platform/utf8.h"

namespace {

// GetText writes this key and Parse compares it byte for byte, so its blanks count.
constexpr char kListKey[] = "   get-list-flds  : ";
constexpr std::size_t kListKeyLength = sizeof kListKey - 1;
constexpr int kMaxSeparatorBytes = static_cast<int>(KIV_SEPARATOR_SIZE) - 1;

void PutSeparator(char (&field)[KIV_SEPARATOR_SIZE], const char* separator)
{
    std::memset(field, 0, sizeof field);
    if (separator != nullptr) {
        mbstrncpy(field, separator, sizeof field - 1);
    }
}

// A separator holds a tab as the two characters backslash and "t". The second is read only after a
// backslash, so the test stops at the terminator at the latest.
bool IsTabPair(const char* text)
{
    return text[0] == '\\' && text[1] == 't';
}

// A count or width of the definition text and its backslash: refused when negative.
bool ReadCount(CKivTextCursor& cursor, int& out)
{
    out = cursor.ReadInt32Field();
    return cursor.IsOk() && (out >= 0 || cursor.Fail());
}

} // namespace

// ---- CKivEntryListField ----

CKivEntryListField::CKivEntryListField()
    : m_width(10)
    , m_separator{}
{
}

CKivEntryListField::CKivEntryListField(const KivEntryListFieldStruct& record)
    : CKivEntryListField()
{
    *this = record;
}

CKivEntryListField::CKivEntryListField(const CKivEntryListField& other)
    : CKivInternalId(other)
    , m_fieldName(other.m_fieldName)
    , m_width(other.m_width)
    , m_text(other.m_text)
{
    std::memcpy(m_separator, other.m_separator, sizeof m_separator);
}

CKivEntryListField& CKivEntryListField::operator=(const CKivEntryListField& other)
{
    if (this != &other) {
        CKivInternalId::operator=(other);
        m_fieldName = other.m_fieldName;
        m_width = other.m_width;
        std::memcpy(m_separator, other.m_separator, sizeof m_separator);
        m_text = other.m_text;
    }
    return *this;
}

CKivEntryListField& CKivEntryListField::operator=(const KivEntryListFieldStruct& record)
{
    SetId(record.fieldId);
    m_width = record.columnWidth;
    // The name belonged to the former field id.
    m_fieldName.SetName("");
    // The record's field need not be terminated.
    char separator[KIV_SEPARATOR_SIZE] = {};
    // The last byte stays zero, so PutSeparator can read the copy as a terminated string.
    std::memcpy(separator, record.separator, sizeof separator - 1);
    PutSeparator(m_separator, separator);
    return *this;
}

void CKivEntryListField::SetSeparator(const char* separator)
{
    PutSeparator(m_separator, separator);
}

// Counts the characters that the separator takes up in a row's text, where a tab pair is one: a
// stored backslash, "t" and "|" are three bytes but give 2.
int CKivEntryListField::GetSeparatorLength() const
{
    int length = 0;
    for (const char* p = m_separator; *p != '\0'; ++length) {
        p += IsTabPair(p) ? 2 : 1;
    }
    return length;
}

void CKivEntryListField::CopyToApi(KivEntryListFieldStruct& record) const
{
    std::memset(&record, 0, sizeof record);
    record.fieldId = GetId();
    record.columnWidth = m_width;
    std::memcpy(record.separator, m_separator, sizeof record.separator);
}

// Field 8 with width 20 and separator "|" gives 8\20\1\|. The length counts stored bytes, so a tab
// pair counts as two here, unlike in GetSeparatorLength. Parse needs it because a separator may
// itself contain a backslash. The result points into m_text and is overwritten by the next call.
const char* CKivEntryListField::GetText()
{
    m_text.sprintf("%d\\%u\\%u\\%s", static_cast<int32_t>(GetId()), m_width,
        static_cast<unsigned>(std::strlen(m_separator)), m_separator);
    return m_text;
}

bool CKivEntryListField::Parse(const char** cursor)
{
    return KivReadAt<KivCursorEnd::kPastOnSuccess>(cursor, [this](CKivTextCursor& text) { return Parse(text); });
}

// Id, width and separator are read into locals and stored only when all are valid, so a failed
// parse leaves the column as it was.
bool CKivEntryListField::Parse(CKivTextCursor& cursor)
{
    const uint32_t id = cursor.ReadUInt32Field();
    int width = 0;
    int length = 0;
    if (!cursor.IsOk() || !ReadCount(cursor, width) || !ReadCount(cursor, length)) {
        return false;
    }
    // Capped before the copy, so that the separator fits its field with a terminator.
    length = std::min(length, kMaxSeparatorBytes);
    // A text that ends inside the separator is cut off.
    if (static_cast<std::size_t>(length) > cursor.GetLeft()) {
        return cursor.Fail();
    }
    const std::string_view rest = cursor.GetRest();
    // The cut moves back to a character boundary: with length 2 and a two-byte character starting
    // at the second byte, only the first byte is taken.
    const std::size_t bytes = utf8::BoundaryAtOrBelow(rest.data(), rest.size(), static_cast<std::size_t>(length));

    SetId(id);
    m_width = static_cast<uint32_t>(width);
    std::memset(m_separator, 0, sizeof m_separator);
    std::memcpy(m_separator, rest.data(), bytes);
    cursor.SkipBytes(bytes);
    // GetText puts a backslash only between columns, so the last column may end without one and
    // its absence is no error.
    cursor.Skip('\\');
    return true;
}

// A null source, or one of another type, gives a new default column, not a copy of this one.
CKivListItemStruct* CKivEntryListField::Clone(const CKivListItemStruct* source) const
{
    const auto* field = dynamic_cast<const CKivEntryListField*>(source);
    return field != nullptr ? KivNew<CKivEntryListField>(*field)
                            : KivNew<CKivEntryListField>();
}

// ---- CKivEntryListFieldList ----

CKivEntryListFieldList::CKivEntryListFieldList()
    : m_apiFields{0, nullptr}
{
}

// The copy starts without an API array and builds its own in ToApi; sharing the array would free
// it twice.
CKivEntryListFieldList::CKivEntryListFieldList(const CKivEntryListFieldList& other)
    : CKivOwnerList(other)
    , m_apiFields{0, nullptr}
{
}

CKivEntryListFieldList& CKivEntryListFieldList::operator=(const CKivEntryListFieldList& other)
{
    if (this != &other) {
        CKivOwnerList::operator=(other);
    }
    return *this;
}

CKivEntryListFieldList::~CKivEntryListFieldList()
{
    OSKeepAwake awake(1);
    FreeApi();
}

void CKivEntryListFieldList::FreeApi()
{
    ClientApiFreeEntryListFieldList(&m_apiFields, false);
}

// A null array gives an empty list whatever its count says. When a column cannot be stored, those
// before it remain.
bool CKivEntryListFieldList::FromApiList(const KivEntryListFieldList& list)
{
    Free();
    for (uint32_t i = 0; list.fieldsList != nullptr && i < list.numItems; ++i) {
        if (!AddItem(CKivEntryListField(list.fieldsList[i]))) {
            return false;
        }
    }
    return true;
}

// Each call releases the array of the call before, so earlier pointers to the records become
// stale.
KivEntryListFieldList* CKivEntryListFieldList::ToApi()
{
    OSKeepAwake awake(1);
    FreeApi();
    if (GetCount() == 0) {
        return &m_apiFields;
    }
    auto* records = KivHeapNewArray<KivEntryListFieldStruct>(static_cast<std::size_t>(GetCount()));
    if (records == nullptr) {
        return nullptr;
    }
    for (int i = 0; i < GetCount(); ++i) {
        GetAt(i)->CopyToApi(records[i]);
    }
    m_apiFields.numItems = static_cast<uint32_t>(GetCount());
    m_apiFields.fieldsList = records;
    return &m_apiFields;
}

// Writes the key, the count and the columns joined by backslashes. After the key, field 8 (width
// 20, separator "|") and field 7 (width 10, no separator) read 2\8\20\1\|\7\10\0\.
const char* CKivEntryListFieldList::GetText()
{
    m_text = kListKey;
    m_text.AppendFormat("%u\\", static_cast<unsigned>(GetCount()));
    for (int i = 0; i < GetCount(); ++i) {
        if (i > 0) {
            m_text += '\\';
        }
        m_text += GetAt(i)->GetText();
    }
    return m_text;
}

bool CKivEntryListFieldList::Parse(const char** cursor)
{
    // A failing column leaves the cursor where that column begins.
    return KivReadAt<KivCursorEnd::kWhereStopped>(cursor, [this](CKivTextCursor& text) { return Parse(text); });
}

bool CKivEntryListFieldList::Parse(CKivTextCursor& cursor)
{
    if (!cursor.StartsWith(std::string_view(kListKey, kListKeyLength))) {
        return cursor.Fail();
    }
    // Key and count are read on a copy, so a bad count leaves the caller's cursor before the key.
    // The list is already empty by then, whereas a wrong key leaves it untouched.
    CKivTextCursor at = cursor;
    at.SkipBytes(kListKeyLength);
    Free();
    int count = 0;
    if (!ReadCount(at, count)) {
        return cursor.Fail();
    }
    cursor = at;
    for (int i = 0; i < count; ++i) {
        CKivEntryListField field;
        // Each column gets its own cursor, and the main one moves on only when the column is
        // stored. Columns stored before a failure stay in the list.
        CKivTextCursor column = cursor;
        if (!field.Parse(column) || !AddItem(field)) {
            return cursor.Fail(column.GetError());
        }
        cursor = column;
    }
    return true;
}

// ---- CKivEntryListRow ----

CKivEntryListRow::CKivEntryListRow()
    : m_widthCount(0)
    , m_widths{}
{
}

CKivEntryListRow::CKivEntryListRow(const KivEntryListStruct& record)
    : CKivEntryListRow()
{
    *this = record;
}

CKivEntryListRow::CKivEntryListRow(const CKivEntryListRow& other)
    : m_entryId(other.m_entryId)
    , m_text(other.m_text)
    , m_widthCount(other.m_widthCount)
{
    std::memcpy(m_widths, other.m_widths, sizeof m_widths);
}

CKivEntryListRow& CKivEntryListRow::operator=(const CKivEntryListRow& other)
{
    if (this != &other) {
        m_entryId = other.m_entryId;
        m_text = other.m_text;
        m_widthCount = other.m_widthCount;
        std::memcpy(m_widths, other.m_widths, sizeof m_widths);
    }
    return *this;
}

CKivEntryListRow& CKivEntryListRow::operator=(const KivEntryListStruct& record)
{
    m_entryId = record.entryId;
    m_text = record.shortDesc;
    // The former widths described the former text. SetWidths must therefore be called after this
    // assignment, not before it.
    m_widthCount = 0;
    std::memset(m_widths, 0, sizeof m_widths);
    return *this;
}

// The column widths do not take part, so rows that differ only in them are equal.
bool CKivEntryListRow::operator==(const CKivEntryListRow& other) const
{
    return m_entryId == other.m_entryId && m_text == other.m_text;
}

// Widths past kMaxWidths are dropped. Old values may remain in the array behind the count, but
// GetWidth gives 0 for those columns.
void CKivEntryListRow::SetWidths(const KivUnsignedIntList& widths)
{
    m_widthCount = 0;
    for (uint32_t i = 0; widths.intList != nullptr && i < widths.numItems && i < kMaxWidths; ++i) {
        m_widths[i] = widths.intList[i];
        m_widthCount = i + 1;
    }
}

uint32_t CKivEntryListRow::GetWidth(int column) const
{
    return column >= 0 && static_cast<uint32_t>(column) < m_widthCount ? m_widths[column] : 0;
}

// The row's own width wins only when it is asked for and not 0; otherwise the column definition
// decides. The column must exist in fields, which the public column methods check before they call
// this.
uint32_t CKivEntryListRow::ColumnWidth(int column, const CKivEntryListFieldList& fields, bool rowWidths) const
{
    if (rowWidths && GetWidth(column) != 0) {
        return GetWidth(column);
    }
    return fields.GetAt(column)->GetWidth();
}

// Adds width and separator length of each column to the left: widths 10 and 5 with separators of 2
// and 1 characters put column 2 at 12 + 6 = 18. The sum is 64 bits wide and capped, so huge widths
// cannot wrap to a negative offset.
int CKivEntryListRow::ColumnOffset(int column, const CKivEntryListFieldList& fields, bool rowWidths) const
{
    int64_t offset = 0;
    for (int j = 0; j < column; ++j) {
        offset += static_cast<int64_t>(ColumnWidth(j, fields, rowWidths)) + fields.GetAt(j)->GetSeparatorLength();
    }
    return static_cast<int>(std::min<int64_t>(offset, INT32_MAX));
}

void CKivEntryListRow::GetColumnText(int column, const CKivEntryListFieldList& fields,
    CGNString& out, bool rowWidths) const
{
    out.Empty();
    if (column < 0 || column >= fields.GetCount()) {
        return;
    }
    const int64_t offset = ColumnOffset(column, fields, rowWidths);
    const int64_t width = ColumnWidth(column, fields, rowWidths);
    // A column is read whole or not at all: offset 12 and width 10 need 22 bytes, so a row of 20
    // bytes gives an empty text.
    if (offset + width > m_text.GetLength()) {
        return;
    }
    out.CopyNBytes(m_text.CStr() + offset, static_cast<int>(width));
}

void CKivEntryListRow::SetColumnText(int column, const CKivEntryListFieldList& fields,
    CGNString& text, bool rowWidths, bool fixedWidth)
{
    if (column < 0 || column >= fields.GetCount()) {
        text.Empty();
        return;
    }
    // Without fixedWidth the text's own length decides how many bytes of the row are overwritten,
    // and an empty text changes nothing.
    const int64_t width = fixedWidth ? ColumnWidth(column, fields, rowWidths) : text.GetLength();
    if (width <= 0 || width > INT32_MAX) {
        return;
    }
    const auto n = static_cast<std::size_t>(width);
    text.LeftStringInBytes(static_cast<int>(n));
    std::string written(text.CStr());
    // Cut and fill together give exactly n bytes: for a width of 5, "abcdefg" becomes "abcde" and
    // "abc" gets two blanks. The caller's text is set to the result too.
    written.resize(n, ' ');
    text = written.c_str();

    // A row shorter than the column's offset is padded with blanks up to it.
    std::string row(m_text.CStr());
    const auto offset = static_cast<std::size_t>(ColumnOffset(column, fields, rowWidths));
    if (row.size() < offset) {
        row.resize(offset, ' ');
    }
    // Replacing n bytes by n bytes keeps the later columns in place; where the row ends sooner, it
    // grows. An offset past the end would throw, hence the padding above.
    row.replace(offset, n, written);
    m_text = row.c_str();
}

// Uses only the row's own widths, so a column without one contributes no text of its own. A row
// "AB", tab, "CD" with widths 2 and 2 and a tab pair as first separator gives "AB" and "CD", or
// "AB" with the tab when separators are wanted.
void CKivEntryListRow::SplitColumns(const CKivEntryListFieldList& fields, CGNStringList& out,
    bool withSeparators) const
{
    out.Free();
    const char* row = m_text.CStr();
    const auto length = static_cast<std::size_t>(m_text.GetLength());
    std::size_t p = 0;
    for (int j = 0; j < fields.GetCount(); ++j) {
        // The position never passes the row's length, so the subtraction cannot wrap; once the row
        // is used up, the remaining columns come out empty.
        const std::size_t width = std::min<std::size_t>(GetWidth(j), length - p);
        std::string column(row + p, width);
        p += width;
        for (const char* s = fields.GetAt(j)->GetSeparator(); *s != '\0';) {
            const bool tab = IsTabPair(s);
            const char character = tab ? '\t' : *s;
            s += tab ? 2 : 1;
            // A tab is stepped over only if the row has one at this place. Other separator
            // characters take up one byte whatever the row holds there.
            if (p >= length || (tab && row[p] != '\t')) {
                continue;
            }
            if (withSeparators) {
                column += character;
            }
            ++p;
        }
        out.AddItem(column.c_str());
    }
}

// ---- CKivEntryListList ----

bool CKivEntryListList::FromApiList(const KivEntryListList& list)
{
    Free();
    for (uint32_t i = 0; list.entryList != nullptr && i < list.numItems; ++i) {
        // A row that cannot be stored ends the fill, and the rows before it stay.
        if (!AddItem(CKivEntryListRow(list.entryList[i]))) {
            return false;
        }
    }
    return true;
}

bool CKivEntryListList::operator==(const CKivEntryListList& other) const
{
    if (GetCount() != other.GetCount()) {
        return false;
    }
    // Rows are compared by position, so the same rows in another order make the lists unequal.
    for (int i = 0; i < GetCount(); ++i) {
        if (!(*GetAt(i) == *other.GetAt(i))) {
            return false;
        }
    }
    return true;
}
