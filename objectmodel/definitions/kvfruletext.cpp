// Reading an active link from definition text.

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "objectmodel/core/kvfcursor.h"
#include "objectmodel/core/kvflist.h"
#include "objectmodel/core/kvfmemory.h"
#include "objectmodel/definitions/kvfactnline.h"
#include "objectmodel/definitions/kvfdeftext.h"
#include "objectmodel/definitions/kvfrule.h"
#include "platform/ncmn/gnnumber.h"
#include "platform/ncmn/osutil.h"

namespace {

constexpr char kBlockStart[] = "begin active link";
constexpr char kBlockEnd[] = "end";
// IsKey takes kDefKeyWidth characters from a key, so the keys given to it are padded to one width.
// A new key must be padded too, or the comparison would read past its end.
constexpr char kNameKey[] = "   name           : ";
constexpr char kTimestampKey[] = "   timestamp      : ";
constexpr char kOrderKey[] = "   actlink-order  : ";
constexpr char kFormKey[] = "   schema-name    : ";
constexpr char kMaskKey[] = "   actlink-mask   : ";
constexpr char kControlKey[] = "   actlink-control: ";
constexpr char kFocusKey[] = "   actlink-focus  : ";
constexpr char kEnableKey[] = "   enable         : ";
constexpr char kErrorOptionKey[] = "   errhandler-opt : ";
constexpr char kErrorNameKey[] = "   errhandler-name: ";
constexpr char kIntervalKey[] = "   interval       : ";
// The block starts are shorter than the padded keys, so they are matched whole with StartsWith and
// not through IsKey.
constexpr char kActionStart[] = "   action {";
constexpr char kElseStart[] = "   else {";
constexpr char kQueryKey[] = "   actlink-query  : ";

bool IsKey(const CKivTextCursor& cursor, const char* key)
{
    return cursor.StartsWith(std::string_view(key, kDefKeyWidth));
}

// The value of the line at the cursor; the cursor moves to the next line.
std::string_view TakeValue(CKivTextCursor& cursor)
{
    const std::string_view line = cursor.ReadLine();
    // The min keeps substr from throwing std::out_of_range when a line is shorter than the key
    // width; the value is then empty.
    return line.substr(std::min<size_t>(line.size(), kDefKeyWidth));
}

int32_t AsInt(std::string_view value)
{
    // The length is passed along because a view into the text has no terminator of its own.
    return OSStrToInt32N(value.data(), value.size());
}

uint32_t AsUnsigned(std::string_view value)
{
    return OSStrToUInt32N(value.data(), value.size());
}

// The number after the value's third backslash; 0 when it has fewer.
uint32_t AsInterval(std::string_view value)
{
    // Each round drops one field with its backslash: "1\2\3\600" becomes "2\3\600", then "3\600",
    // then "600", giving 600. "1\2" has no second backslash and gives 0.
    for (int fields = 0; fields < 3; ++fields) {
        const size_t separator = value.find('\\');
        if (separator == std::string_view::npos) {
            return 0;
        }
        value.remove_prefix(separator + 1);
    }
    return static_cast<uint32_t>(AsInt(value));
}

} // namespace

// The key is the definition's timestamp plus the sum of the converted name's bytes, modulo 2^32.
// Timestamp 1000 and name "AB" give 1000 + 65 + 66 = 1131.
uint32_t CKivActiveLink::GetScrambleKey() const
{
    const char* name = GetName();
    // The conversion keeps UTF-8 text as it is, so the name's own length bounds it.
    std::string converted(std::strlen(name) + 1, '\0');
    WindowsCodingToUnixCodingExt(name, converted.data(), static_cast<int>(converted.size()));
    uint32_t key = static_cast<uint32_t>(m_definitionTimestamp);
    for (const char* p = converted.c_str(); *p != '\0'; ++p) {
        // Bytes count as signed on every platform, so 0xC3 adds -61 and not 195. Plain char would
        // make the key depend on the compiler.
        key += static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*p)));
    }
    return key;
}

bool CKivActiveLink::ReadActionBlock(CKivTextCursor& cursor, CKivActionList& list, CKivStatusList& status)
{
    auto action = KivMakeUnique<CKivActionStruct>();
    if (action == nullptr) {
        return cursor.Fail(KIV_MSG_NO_MEMORY);
    }
    // The key uses the name and timestamp read so far, so both lines must come before the action
    // blocks in the text.
    action->SetScrambleKey(GetScrambleKey());
    action->SetDefinitionVersion(m_definitionVersion);
    // The action is released to the list only after it has been read in full; until then the
    // unique_ptr frees it on failure.
    return action->ReadDefinition(cursor, &status) && list.Adopt(action.release());
}

bool CKivActiveLink::ReadDefinition(char** cursor, CKivStatusList* status)
{
    return KivReadAt<KivCursorEnd::kPastOnSuccessNullAtEnd>(cursor, [&](CKivTextCursor& text) { return ReadDefinition(text, status); });
}

// Reads line by line straight into the members, so after a false return the link keeps what was
// read before the failure. Action blocks are added to the lists, which are not emptied first.
bool CKivActiveLink::ReadDefinition(CKivTextCursor& cursor, CKivStatusList* status)
{
    // The start line is only checked here. It matches no key, so the loop's last branch passes
    // over it.
    if (!cursor.IsOk() || !cursor.StartsWith(kBlockStart)) {
        return false;
    }
    // Stands in when the caller wants no messages, so the readers below always have a list to
    // write to.
    CKivStatusList scratch;
    CKivStatusList& problems = status != nullptr ? *status : scratch;
    while (!cursor.AtEnd()) {
        // Key lines begin with spaces, so only an "end" at the start of a line closes the block.
        if (cursor.StartsWith(kBlockEnd)) {
            cursor.ReadLine();
            return true;
        }
        if (IsKey(cursor, kNameKey)) {
            const std::string_view value = TakeValue(cursor);
            m_name.SetName(std::string(value).c_str());
        } else if (IsKey(cursor, kTimestampKey)) {
            m_definitionTimestamp = AsInt(TakeValue(cursor));
        } else if (IsKey(cursor, kOrderKey)) {
            // Kept as the text gives it: definition text is not held to the setter's range.
            m_order = static_cast<uint32_t>(AsInt(TakeValue(cursor)));
        } else if (IsKey(cursor, kFormKey)) {
            m_formName.SetName(std::string(TakeValue(cursor)).c_str());
        } else if (IsKey(cursor, kMaskKey)) {
            m_executeMask = static_cast<uint32_t>(AsInt(TakeValue(cursor)));
        } else if (IsKey(cursor, kControlKey)) {
            // Field ids are read as unsigned, so one above 2147483647 keeps its value.
            m_controlField = AsUnsigned(TakeValue(cursor));
        } else if (IsKey(cursor, kFocusKey)) {
            m_focusField = AsUnsigned(TakeValue(cursor));
        } else if (IsKey(cursor, kEnableKey)) {
            // Any number other than 0 is stored as 1, so 5 and -1 both mean 1.
            m_enabled = AsInt(TakeValue(cursor)) != 0 ? 1 : 0;
        } else if (IsKey(cursor, kErrorOptionKey)) {
            m_errorHandlerOption = AsInt(TakeValue(cursor)) != 0 ? 1 : 0;
        } else if (IsKey(cursor, kErrorNameKey)) {
            m_errorHandlerName.SetName(std::string(TakeValue(cursor)).c_str());
        } else if (IsKey(cursor, kIntervalKey)) {
            m_interval = AsInterval(TakeValue(cursor));
        } else if (cursor.StartsWith(kActionStart)) {
            if (!ReadActionBlock(cursor, m_actions, problems)) {
                return false;
            }
        } else if (cursor.StartsWith(kElseStart)) {
            if (!ReadActionBlock(cursor, m_elseActions, problems)) {
                return false;
            }
        } else if (IsKey(cursor, kQueryKey)) {
            CGNString joined;
            std::string value;
            if (ReadContinuedValue(cursor, joined, kQueryKey)) {
                const std::string_view all(joined.CStr(), static_cast<size_t>(joined.GetLength()));
                // The joined text still begins with the key, which is cut off here as TakeValue
                // does for a single line.
                value = all.substr(std::min<size_t>(all.size(), kDefKeyWidth));
            } else {
                value = TakeValue(cursor);
            }
            CKivTextCursor text(value.data(), value.size());
            // Decoded into a local, so a condition that cannot be read leaves the link's qualifier
            // as it was.
            CKivQualifierStruct qualifier;
            if (!qualifier.DecodeText(text, &problems)) {
                return false;
            }
            m_qualifier = qualifier;
        } else {
            // Unknown lines are skipped without a message.
            cursor.ReadLine();
        }
    }
    // Text that runs out before an "end" line is accepted as well.
    return true;
}
