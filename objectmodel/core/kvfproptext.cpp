#include "objectmodel/core/kvfprop.h"

#include <cstring>
#include <string>
#include <vector>

#include "objectmodel/core/kvfbytes.h"
#include "objectmodel/core/kvfcoord.h"
#include "objectmodel/core/kvfcursor.h"
#include "objectmodel/core/kvfdecode.h"
#include "objectmodel/core/kvfmemory.h"
#include "objectmodel/core/kvfpropids.h"
#include "platform/kivapi/kivalloc.h"
#include "platform/kivapi/kivtext.h"
#include "platform/ncmn/gnassert.h"
#include "platform/ncmn/gnnumber.h"
#include "platform/ncmn/mbstring.h"
#include "platform/ncmn/osutil.h"

// The text forms of properties: the encoded text of one property and the definition text of
// a property list.

namespace {

// Reports of both halves name the property file.
const char* const kSource = "kvfstrct";

// Line breaks of texts are written as this byte, so that a value stays on its line.
constexpr char kLineBreakMark = '\x01';

// Writes a counted text: its byte length, a backslash, the text and a backslash.
void AppendCountedText(CGNString& out, const char* text)
{
    if (text == nullptr) {
        out += "0\\\\";
        return;
    }
    const size_t length = std::strlen(text);
    std::vector<char> converted(3 * length + 1);
    WindowsCodingToUnixCodingExt(text, converted.data(), static_cast<int>(converted.size()));
    out.AppendFormat("%zu\\%s\\", std::strlen(converted.data()), converted.data());
}

// A counted text on a definition line: no value may break its line, so every line feed (and
// in a text value every carriage return) is written as the mark, which reads back as a line
// feed. The held text keeps its line breaks; only the written copy is marked.
void AppendMarkedText(CGNString& out, const char* text, bool returns)
{
    if (text == nullptr) {
        AppendCountedText(out, nullptr);
        return;
    }
    std::string marked(text);
    for (char& c : marked) {
        if (c == '\n' || (returns && c == '\r')) {
            c = kLineBreakMark;
        }
    }
    AppendCountedText(out, marked.c_str());
}

} // namespace

// ---- CKivPropStruct ----

const char* CKivPropStruct::GetEncodedText()
{
    m_text = std::make_unique<CGNString>();
    CGNString& out = *m_text;
    const KivValueStruct& value = m_prop.value;
    out.sprintf("%u\\%u\\", m_prop.prop, value.dataType);
    switch (value.dataType) {
    case KIV_DATA_TYPE_KEYWORD:
    case KIV_DATA_TYPE_ENUM:
    case KIV_DATA_TYPE_BITMASK:
    case KIV_DATA_TYPE_ULONG:
        out.AppendFormat("%u\\", value.u.ulongVal);
        break;
    case KIV_DATA_TYPE_INTEGER:
    case KIV_DATA_TYPE_TIME:
    case KIV_DATA_TYPE_DATE:
    case KIV_DATA_TYPE_TIME_OF_DAY:
        out.AppendFormat("%d\\", value.u.intVal);
        break;
    case KIV_DATA_TYPE_REAL:
        out += OSFormatRealRoundTrip(value.u.realVal);
        out += "\\";
        break;
    case KIV_DATA_TYPE_CHAR:
    case KIV_DATA_TYPE_DIARY:
        AppendMarkedText(out, value.u.charVal, true);
        break;
    case KIV_DATA_TYPE_DECIMAL:
        AppendMarkedText(out, value.u.charVal, false);
        break;
    case KIV_DATA_TYPE_ATTACH:
        AppendMarkedText(out, value.u.attachVal != nullptr ? value.u.attachVal->name : nullptr, false);
        break;
    case KIV_DATA_TYPE_BYTES:
        if (m_bytes) {
            out += m_bytes->GetEncodedText();
        }
        break;
    case KIV_DATA_TYPE_COORDS:
        if (m_coords) {
            out += m_coords->GetEncodedText();
        }
        break;
    default:
        if (value.dataType != KIV_DATA_TYPE_NULL && !(value.dataType >= 12 && value.dataType <= 39)) {
            CGN_REPORT(kSource);
        }
        break;
    }
    return out.CStr();
}

// Reads "count\text\" into a new C-heap text (null for a count of 0).
bool CKivPropStruct::ReadCountedText(CKivTextCursor& cursor, char*& text) const
{
    text = nullptr;
    const std::string_view counted = cursor.ReadCounted();
    if (!cursor.IsOk() || !cursor.Skip('\\')) {
        return cursor.Fail();
    }
    if (!counted.empty()) {
        text = KivHeapStrNDup(counted.data(), counted.size());
        if (text == nullptr) {
            CGN_REPORT(kSource);
            return cursor.Fail();
        }
    }
    return true;
}

bool CKivPropStruct::ReadEncodedText(char** cursor)
{
    ReleaseValue();
    return KivReadAt<KivCursorEnd::kPastOnSuccess>(cursor, [this](CKivTextCursor& text) { return ReadEncodedText(text); });
}

bool CKivPropStruct::ReadEncodedText(CKivTextCursor& cursor)
{
    ReleaseValue();
    const uint32_t id = cursor.ReadUInt32Field();
    uint32_t type = cursor.ReadUInt32Field();
    if (!cursor.IsOk()) {
        return false;
    }
    if (id == KIV_PROPERTY_MASK && type == KIV_DATA_TYPE_ENUM) {
        type = KIV_DATA_TYPE_BITMASK;
    }
    m_prop.prop = id;
    KivValueStruct& value = m_prop.value;
    switch (type) {
    case KIV_DATA_TYPE_NULL:
        break;
    // Written unsigned, so read unsigned: -1 stands as 4294967295, and an enumeration above
    // 2147483647 keeps its value.
    case KIV_DATA_TYPE_KEYWORD:
    case KIV_DATA_TYPE_ENUM:
        value.u.intVal = static_cast<int32_t>(cursor.ReadUInt32());
        break;
    case KIV_DATA_TYPE_INTEGER:
    case KIV_DATA_TYPE_TIME:
    case KIV_DATA_TYPE_DATE:
    case KIV_DATA_TYPE_TIME_OF_DAY:
        value.u.intVal = cursor.ReadInt32();
        break;
    case KIV_DATA_TYPE_BITMASK:
    case KIV_DATA_TYPE_ULONG:
        value.u.ulongVal = cursor.ReadUInt32();
        break;
    case KIV_DATA_TYPE_REAL:
        value.u.realVal = cursor.ReadReal(",");
        break;
    case KIV_DATA_TYPE_CHAR:
    case KIV_DATA_TYPE_DIARY:
    case KIV_DATA_TYPE_DECIMAL:
    case KIV_DATA_TYPE_ATTACH: {
        char* text = nullptr;
        if (!ReadCountedText(cursor, text)) {
            return false;
        }
        for (char* c = text; c != nullptr && *c != '\0'; ++c) {
            if (*c == kLineBreakMark) {
                *c = '\n';
            }
        }
        if (type == KIV_DATA_TYPE_ATTACH) {
            auto* record = KivHeapNew<KivAttachStruct>();
            if (record == nullptr) {
                KivApiRelease(text);
                CGN_REPORT(kSource);
                return cursor.Fail();
            }
            record->name = text;
            value.u.attachVal = record;
        } else {
            value.u.charVal = text;
        }
        value.dataType = type;
        return true;
    }
    case KIV_DATA_TYPE_BYTES:
        m_bytes.reset(KivNew<CKivByteList>());
        if (!m_bytes || !m_bytes->ReadText(cursor)) {
            m_bytes.reset();
            return cursor.Fail();
        }
        value.dataType = type;
        value.u.byteListVal = m_bytes->GetApiList();
        return true;
    case KIV_DATA_TYPE_COORDS:
        m_coords.reset(KivNew<CKivCoordList>());
        if (!m_coords || !m_coords->ReadText(cursor)) {
            m_coords.reset();
            return cursor.Fail();
        }
        value.dataType = type;
        value.u.coordListVal = m_coords->GetApiList();
        return true;
    default:
        return cursor.Fail();
    }
    // A number (or nothing, for null) ends at the next backslash.
    if (type != KIV_DATA_TYPE_NULL && !cursor.SkipPast()) {
        std::memset(static_cast<void*>(&value), 0, sizeof value);
        return false;
    }
    value.dataType = type;
    return true;
}

// ---- CKivPropList ----

const char* CKivPropList::GetDefinitionText()
{
    m_text.sprintf("%d\\", m_count);
    for (const CKivListItem* node = m_head; node != nullptr; node = node->GetNext()) {
        if (auto* prop = static_cast<CKivPropStruct*>(node->GetItem())) {
            m_text += prop->GetEncodedText();
        }
    }
    return m_text.CStr();
}

bool CKivPropList::ReadDefinition(char** cursor)
{
    // A failed property leaves the cursor where that property begins.
    return KivReadAt<KivCursorEnd::kWhereStopped>(cursor, [this](CKivTextCursor& text) { return ReadDefinition(text); });
}

bool CKivPropList::ReadDefinition(CKivTextCursor& cursor)
{
    CKivTextCursor counted = cursor;
    const int32_t count = counted.ReadInt32();
    if (count == 0 && counted.IsOk()) {
        return true;
    }
    // Each property takes at least four bytes ("1\0\").
    if (count < 0 || !counted.SkipPast() || !counted.CanHold(count, 4)) {
        return cursor.Fail();
    }
    cursor = counted;
    for (int32_t i = 0; i < count; ++i) {
        CKivTextCursor item = cursor;
        auto prop = KivMakeUnique<CKivPropStruct>();
        if (prop == nullptr || !prop->ReadEncodedText(item) || !Adopt(prop.release())) {
            return cursor.Fail(item.GetError());
        }
        cursor = item;
    }
    cursor.Skip('\n');
    return true;
}
