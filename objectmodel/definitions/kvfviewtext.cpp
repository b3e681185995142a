// The "vui  {" blocks of definition text: what is written for a view and what is read back.

#include <cstring>

#include "objectmodel/core/kvflist.h"
#include "objectmodel/definitions/kvfdeftext.h"
#include "objectmodel/definitions/kvfview.h"
#include "platform/kivapi/kivtext.h"
#include "platform/ncmn/gnnumber.h"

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

// The text after the key up to the next line feed into member; unchanged when no line feed
// follows.
void ReadLineText(const char* line, CGNString& member)
{
    const char* value = line + kDefKeyWidth;
    if (const char* end = ClientApiStrChr(value, '\n'))
        member.CopyNBytes(value, static_cast<int>(end - value));
}

// Drops one trailing "&" of a display-prop value part.
void DropAmpersand(CGNString& text)
{
    if (!text.IsEmpty() && text.CStr()[text.GetLength() - 1] == '&')
        text.LeftStringInBytes(text.GetLength() - 1);
}

// Moves the cursor past the line it stands on; null when no text follows.
void SkipLine(char** cursor)
{
    *cursor = NextDefLine(*cursor);
}

// Moves the cursor line by line to a line that begins with "}", then past that line.
void SkipPastBlockEnd(char** cursor)
{
    while (*cursor != nullptr && **cursor != '}')
        SkipLine(cursor);
    if (*cursor != nullptr)
        SkipLine(cursor);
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
    m_props = std::make_unique<CKivPropList>();
    if (cursor == nullptr || *cursor == nullptr)
        return false;
    if (!DefLineStartsWith(*cursor, kBlockStart)) {
        Report(status, KIV_DEF_MISSING_LINE);
        return false;
    }
    while (*cursor != nullptr && **cursor != '\0') {
        char* line = *cursor;
        if (DefLineStartsWith(line, kDisplayPropKey)) {
            if (!ReadDisplayProps(cursor)) {
                Report(status, KIV_DEF_MALFORMED_VALUE);
                return false;
            }
            continue;
        }
        if (*line == '}')
            return true;
        if (DefLineStartsWith(line, kIdKey)) {
            m_id = OSStrToUInt32(line + kDefKeyWidth);
        } else if (DefLineStartsWith(line, kLabelKey)) {
            ReadLineText(line, m_label);
        } else if (DefLineStartsWith(line, kNameKey)) {
            ReadLineText(line, m_name);
        } else if (DefLineStartsWith(line, kLocaleKey)) {
            CGNString locale;
            if (ClientApiStrChr(line + kDefKeyWidth, '\n') != nullptr) {
                ReadLineText(line, locale);
                locale.LeftTrim();
                m_locale = locale.IsEmpty() ? "NOLOCALE" : locale.CStr();
            }
        } else if (DefLineStartsWith(line, kTypeKey)) {
            m_type = static_cast<int32_t>(OSStrToUInt32(line + kDefKeyWidth));
        }
        SkipLine(cursor);
    }
    return true;
}

// Reads the display properties at a "   display-prop   : " line. A value continued over
// several such lines is joined, one trailing "&" of each part dropped, and read as one list;
// the cursor then stands on the first line after them. A single line is read in place, and
// the cursor stands where the property reader stopped.
bool CKivVui::ReadDisplayProps(char** cursor)
{
    char* line = *cursor;
    char* next = NextDefLine(line);
    if (next == nullptr || !DefLineStartsWith(next, kDisplayPropKey)) {
        char* value = line + kDefKeyWidth;
        char* at = value;
        if (!m_props->ReadDefinition(&at))
            return false;
        // An empty list leaves the reader where it started: step over its count.
        if (at == value && m_props->GetCount() == 0) {
            while (*at >= '0' && *at <= '9')
                ++at;
            if (*at == '\\')
                ++at;
        }
        *cursor = at;
        return true;
    }

    // Each line is taken up to its own end, so the joining is linear in the text.
    CGNString joined;
    CGNString part;
    while (next != nullptr && DefLineStartsWith(next, kDisplayPropKey)) {
        GetDefLineValue(line, part);
        DropAmpersand(part);
        joined += part;
        line = next;
        next = NextDefLine(line);
    }
    GetDefLineValue(line, part);
    joined += part;
    DropAmpersand(joined);

    std::string copy(joined.CStr());
    char* at = copy.data();
    if (!m_props->ReadDefinition(&at))
        return false;
    *cursor = next;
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
    Clear();
    while (*cursor != nullptr && DefLineStartsWith(*cursor, "vui  {")) {
        auto view = std::make_unique<CKivVui>();
        if (!view->ReadDefinition(cursor, status))
            return false;
        const uint32_t id = view->m_id;
        const bool first = m_views.empty();
        AppendReadView(std::move(view));
        if (first)
            SetCurrentView(id, false);
        SkipPastBlockEnd(cursor);
    }
    return true;
}

bool CKivVuiList::ReadViewBlock(char** cursor, CKivStatusList* status)
{
    if (cursor == nullptr)
        return false;
    auto view = std::make_unique<CKivVui>();
    if (!view->ReadDefinition(cursor, status))
        return false;
    const uint32_t id = view->m_id;
    DeleteView(id);
    uint32_t isDefault = 0;
    const bool marked = view->m_props->GetPropULong(KIV_VUI_PROP_DEFAULT, isDefault) >= 0 && isDefault != 0;
    AppendReadView(std::move(view));
    if (marked)
        SetCurrentView(id, false);
    SkipPastBlockEnd(cursor);
    return true;
}
