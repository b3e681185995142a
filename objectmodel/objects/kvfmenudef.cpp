// The character-menu block of definition text: "begin char menu", the name, refresh-code and
// timestamp lines, a body of menu lines (plain, or each line enciphered), "end".

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "objectmodel/core/kvfcursor.h"
#include "objectmodel/core/kvfdecode.h"
#include "objectmodel/core/kvflist.h"
#include "objectmodel/definitions/kvfdeftext.h"
#include "objectmodel/objects/kivcontainertext.h"
#include "objectmodel/objects/kvfmenu.h"
#include "objectmodel/objects/kvfmenuline.h"
#include "platform/ncmn/osutil.h"

namespace {

const char kStart[] = "begin char menu";
const char kEnd[] = "end";
const char kNameKey[] = "   name           : ";
const char kRefreshKey[] = "   refresh-code   : ";
const char kTimestampKey[] = "   timestamp      : ";
const char kBodyKey[] = "   char-menu      : ";
const char kEncryptedKey[] = " encrypt-char-menu: ";
// A body line too long for one line goes on in lines of this key with a backslash in column 20.
const char kContinuedKey[] = "   char-menu      :\\";

// The clamp keeps substr from throwing std::out_of_range: a line shorter than the key column
// yields an empty value.
std::string_view AfterKey(std::string_view line)
{
    return line.substr(std::min<std::size_t>(line.size(), kDefKeyWidth));
}

// The digits are parsed on a cursor of their own, so a value that is no number cannot put the
// block's cursor into its failed state and stop the reading.
uint32_t LineNumber(std::string_view line)
{
    const std::string_view value = AfterKey(line);
    CKivTextCursor digits(value.data(), value.size());
    return digits.ReadUInt32();
}

void AddError(CKivStatusList* status, int32_t code)
{
    if (status != nullptr) {
        status->AddStatus(code, CKivStatusStruct::kError);
    }
}

} // namespace

bool CKivMenu::ReadDefinition(char** cursor, CKivStatusList* status)
{
    if (cursor == nullptr || *cursor == nullptr) {
        OSKeepAwake awake(1);
        // The other overload is not reached on this path, so the old definition is freed here too.
        // A failed read thus leaves the menu without its former definition, whichever overload was
        // called.
        FreeDefinition();
        AddError(status, KIV_DEF_NO_TEXT);
        return false;
    }
    return KivReadAt<KivCursorEnd::kWhereStopped>(
        cursor, [&](CKivTextCursor& text) { return ReadDefinition(text, status); });
}

bool CKivMenu::ReadDefinition(CKivTextCursor& cursor, CKivStatusList* status)
{
    OSKeepAwake awake(1);
    // Freed before the start line is checked: text that begins with something else also costs the
    // menu its old definition, and that case returns false without adding a status.
    FreeDefinition();
    if (!cursor.IsOk() || !cursor.StartsWith(kStart)) {
        return false;
    }
    cursor.ReadLine();
    // Level 0 of the stack is m_record itself, so lines decode straight into the menu and not into
    // a temporary. That is why a failure further down has to free the definition again.
    CKivMenuLineStack stack(&m_record);
    int result = KIV_DECODE_OK;
    bool body = false;
    while (!cursor.AtEnd() && result == KIV_DECODE_OK) {
        if (KivDefKeyAt(cursor, kBodyKey)) {
            body = true;
            while (result == KIV_DECODE_OK && KivDefKeyAt(cursor, kBodyKey)) {
                // The pieces are joined in a copy before decoding because a counted text may run
                // across the break. The copy must outlive the cursor made over it.
                std::string line(AfterKey(cursor.ReadLine()));
                while (cursor.StartsWith(kContinuedKey)) {
                    line.append(AfterKey(cursor.ReadLine()));
                }
                CKivTextCursor text(line.data(), line.size());
                result = DecodeMenuLine(text, stack, m_formatVersion);
            }
            // The body ends the block's reading: the cursor stays on the line after it.
            break;
        }
        if (KivDefKeyAt(cursor, kEncryptedKey)) {
            body = true;
            // One key, taken at the first enciphered line, serves the whole body.
            const uint32_t key = GetBodyKey();
            while (result == KIV_DECODE_OK && KivDefKeyAt(cursor, kEncryptedKey)) {
                CGNString line;
                if (ReadEncryptedDefValue(cursor, key, kEncryptedKey, line) != 0) {
                    result = KIV_DEF_MALFORMED_VALUE;
                    break;
                }
                CKivTextCursor text(line.CStr(), static_cast<std::size_t>(line.GetLength()));
                // Version 0 is below the bound that ReadSql tests, so an enciphered body may hold
                // a kind-4 line whatever m_formatVersion is.
                result = DecodeMenuLine(text, stack, 0);
                // Each value is followed by a line of its own that parts it from the next.
                if (result == KIV_DECODE_OK) {
                    cursor.ReadLine();
                }
            }
            break;
        }
        if (cursor.StartsWith(kEnd)) {
            cursor.ReadLine();
            break;
        }
        // A line with none of the three keys is consumed and dropped. Header lines count only
        // ahead of the body, since the first body line leads out of this loop.
        const std::string_view line = cursor.ReadLine();
        CGNString value;
        if (KivDefKeyIn(line, kNameKey)) {
            GetDefLineValue(line, value);
            SetName(value.CStr());
            SetStoredName(value.CStr());
        } else if (KivDefKeyIn(line, kRefreshKey)) {
            m_refreshCode = LineNumber(line);
        } else if (KivDefKeyIn(line, kTimestampKey)) {
            m_timestamp = LineNumber(line);
        }
    }
    if (result != KIV_DECODE_OK) {
        // A body that does not decode leaves no half of a definition behind.
        FreeDefinition();
        AddError(status, result);
        return false;
    }
    // A block that reaches its end without a body line still returns true, but does not set m_held
    // here; WriteDefinition refuses a menu that does not have it set.
    if (body) {
        m_held = true;
        m_kind = m_record.menuType;
    }
    return true;
}

bool CKivMenu::WriteDefinition(CGNString& out) const
{
    std::vector<std::string> lines;
    // A line feed in the name would split the name line in two, so such a menu has no text.
    if (!m_held || std::strchr(GetName(), '\n') != nullptr || !EncodeMenuLines(m_record, lines, m_formatVersion)) {
        return false;
    }
    // The block is built apart and joined to out as the last step, so a false return leaves out as
    // it was.
    CGNString block(kStart);
    block.AppendFormat("\n%s%s\n%s%u\n%s%u\n", kNameKey, GetName(), kRefreshKey, m_refreshCode, kTimestampKey,
        m_timestamp);
    // The body is written plain, with one key line per menu line and no continuation lines.
    for (const std::string& line : lines) {
        block += kBodyKey;
        block += line.c_str();
        block += '\n';
    }
    block += "end\n";
    out += block;
    return true;
}
