// The "vui  {" blocks of definition text: what is written for a view and what is read back.

#include <cstring>

#include "objectmodel/core/kvfcursor.h"
#include "objectmodel/core/kvflist.h"
#include "objectmodel/definitions/kvfdeftext.h"
#include "objectmodel/definitions/kvfview.h"

namespace {

const char kBlockStart[] = "vui  {";
const char kIdKey[] = "   id             : ";
const char kTimestampKey[] = "   timestamp      : ";
const char kDisplayPropKey[] = "   display-prop   : ";
const char kNameKey[] = "   name           : ";
const char kLabelKey[] = "   label          : ";
const char kLocaleKey[] = "   vui-locale     : ";
const char kTypeKey[] = "   vui-type       : ";

void Report(CKivStatusList* status, int32_t number)
{
    if (status != nullptr)
        status->AddStatus(number, CKivStatusStruct::kError);
}

// The text after the key of the line at the cursor, up to its line feed, into member;
// unchanged (and false) when no line feed follows.
bool ReadLineText(const CKivTextCursor& cursor, CGNString& member)
{
    const std::string_view line = cursor.GetRest();
    const size_t end = line.find('\n');
    if (end == std::string_view::npos)
        return false;
    member = KivTextOf(line.substr(kDefKeyWidth, end - kDefKeyWidth));
    return true;
}

// The number after the key of the line at the cursor.
uint32_t ReadLineNumber(const CKivTextCursor& cursor)
{
    CKivTextCursor value = cursor;
    value.SkipBytes(kDefKeyWidth);
    return value.ReadUInt32();
}

// Drops one trailing "&" of a display-prop value part.
void DropAmpersand(CGNString& text)
{
    if (!text.IsEmpty() && text.CStr()[text.GetLength() - 1] == '&')
        text.LeftStringInBytes(text.GetLength() - 1);
}

}  // namespace

const char* CKivVui::GetDefinitionText()
{
    const char* props = m_props ? m_props->GetDefinitionText() : "";
    m_text.sprintf("%s\n%s%u\n%s%d\n", kBlockStart, kIdKey, m_id, kTimestampKey, m_timestamp);
    // Name, label, locale and type are written when they differ from a new view's, so that
    // the block reads back as the same view.
    if (!m_name.IsEmpty())
        m_text.AppendFormat("%s%s\n", kNameKey, m_name.CStr());
    if (!m_label.IsEmpty())
        m_text.AppendFormat("%s%s\n", kLabelKey, m_label.CStr());
    if (!m_locale.IsEmpty())
        m_text.AppendFormat("%s%s\n", kLocaleKey, m_locale.CStr());
    if (m_type != 1)
        m_text.AppendFormat("%s%d\n", kTypeKey, m_type);
    m_text += kDisplayPropKey;
    m_text += props;
    m_text += "}";
    return m_text;
}

bool CKivVui::ReadDefinition(char** cursor, CKivStatusList* status)
{
    if (cursor == nullptr || *cursor == nullptr) {
        m_props = std::make_unique<CKivPropList>();
        return false;
    }
    return KivReadAt<KivCursorEnd::kWhereStoppedNullAtEnd>(
        cursor, [&](CKivTextCursor& text) { return ReadDefinition(text, status); });
}

bool CKivVui::ReadDefinition(CKivTextCursor& cursor, CKivStatusList* status)
{
    m_props = std::make_unique<CKivPropList>();
    if (!cursor.IsOk())
        return false;
    if (!cursor.StartsWith(kBlockStart)) {
        Report(status, KIV_DEF_MISSING_LINE);
        return cursor.Fail(KIV_DEF_MISSING_LINE);
    }
    while (!cursor.AtEnd()) {
        if (cursor.StartsWith(kDisplayPropKey)) {
            if (!ReadDisplayProps(cursor)) {
                Report(status, KIV_DEF_MALFORMED_VALUE);
                return false;
            }
            continue;
        }
        if (cursor.Peek() == '}')
            return true;
        if (cursor.StartsWith(kIdKey)) {
            m_id = ReadLineNumber(cursor);
        } else if (cursor.StartsWith(kLabelKey)) {
            ReadLineText(cursor, m_label);
        } else if (cursor.StartsWith(kNameKey)) {
            ReadLineText(cursor, m_name);
        } else if (cursor.StartsWith(kLocaleKey)) {
            CGNString locale;
            if (ReadLineText(cursor, locale)) {
                locale.LeftTrim();
                m_locale = locale.IsEmpty() ? "NOLOCALE" : locale.CStr();
            }
        } else if (cursor.StartsWith(kTypeKey)) {
            m_type = static_cast<int32_t>(ReadLineNumber(cursor));
        }
        cursor.ReadLine();
    }
    return true;
}

// Reads the display properties at a "   display-prop   : " line. A value continued over
// several such lines is joined, one trailing "&" of each part dropped, and read as one list;
// the cursor then stands on the first line after them. A single line is read in place, and
// the cursor stands where the property reader stopped.
bool CKivVui::ReadDisplayProps(CKivTextCursor& cursor)
{
    CKivTextCursor lines = cursor;
    std::string_view line = lines.ReadLine();
    if (lines.AtEnd() || !lines.StartsWith(kDisplayPropKey)) {
        CKivTextCursor at = cursor;
        at.SkipBytes(kDefKeyWidth);
        const size_t value = at.GetOffset();
        if (!m_props->ReadDefinition(at))
            return cursor.Fail(at.GetError());
        // An empty list leaves the reader where it started: step over its count.
        if (at.GetOffset() == value && m_props->GetCount() == 0) {
            while (at.Peek() >= '0' && at.Peek() <= '9')
                at.SkipBytes(1);
            at.Skip('\\');
        }
        cursor = at;
        return true;
    }

    // Each line is taken up to its own end, so the joining is linear in the text.
    CGNString joined;
    CGNString part;
    for (;;) {
        GetDefLineValue(line, part);
        if (lines.AtEnd() || !lines.StartsWith(kDisplayPropKey))
            break;
        DropAmpersand(part);
        joined += part;
        line = lines.ReadLine();
    }
    joined += part;
    DropAmpersand(joined);

    CKivTextCursor props(joined.CStr(), static_cast<size_t>(joined.GetLength()));
    if (!m_props->ReadDefinition(props))
        return cursor.Fail(props.GetError());
    cursor = lines;
    return true;
}

const char* CKivVuiList::GetDefinitionText()
{
    m_text.Empty();
    for (const auto& view : m_views) {
        m_text += view->GetDefinitionText();
        m_text += "\n";
    }
    return m_text;
}

void CKivVuiList::AppendReadView(std::unique_ptr<CKivVui> view)
{
    // A view read from text is written by the next save: changed views are set on the server,
    // and created there when the server does not hold them.
    view->m_state = CKivVui::kChanged;
    m_views.push_back(std::move(view));
}

bool CKivVuiList::ReadDefinition(char** cursor, CKivStatusList* status)
{
    if (cursor == nullptr)
        return false;
    if (*cursor == nullptr) {
        Clear();
        return true;
    }
    return KivReadAt<KivCursorEnd::kWhereStoppedNullAtEnd>(
        cursor, [&](CKivTextCursor& text) { return ReadDefinition(text, status); });
}

bool CKivVuiList::ReadDefinition(CKivTextCursor& cursor, CKivStatusList* status)
{
    Clear();
    while (cursor.StartsWith(kBlockStart)) {
        auto view = std::make_unique<CKivVui>();
        if (!view->ReadDefinition(cursor, status))
            return false;
        const uint32_t id = view->m_id;
        const bool first = m_views.empty();
        AppendReadView(std::move(view));
        if (first)
            SetCurrentView(id, false);
        SkipPastDefBlockEnd(cursor);
    }
    return true;
}

bool CKivVuiList::ReadViewBlock(char** cursor, CKivStatusList* status)
{
    if (cursor == nullptr)
        return false;
    if (*cursor == nullptr)
        return false;
    return KivReadAt<KivCursorEnd::kWhereStoppedNullAtEnd>(
        cursor, [&](CKivTextCursor& text) { return ReadViewBlock(text, status); });
}

bool CKivVuiList::ReadViewBlock(CKivTextCursor& cursor, CKivStatusList* status)
{
    auto view = std::make_unique<CKivVui>();
    if (!view->ReadDefinition(cursor, status))
        return false;
    const uint32_t id = view->m_id;
    DeleteView(id);
    uint32_t isDefault = 0;
    const bool marked = view->m_props->GetPropULong(KIV_PROPERTY_DEFAULT_VIEW, isDefault) >= 0 && isDefault != 0;
    AppendReadView(std::move(view));
    if (marked)
        SetCurrentView(id, false);
    SkipPastDefBlockEnd(cursor);
    return true;
}
