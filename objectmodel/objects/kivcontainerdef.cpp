// The container block of definition text: "begin container" ... "end", with its owner lines
// and "reference {" ... "}" sub-blocks.

#include <cstring>
#include <string>
#include <string_view>

#include "objectmodel/core/kvfcursor.h"
#include "objectmodel/core/kvfmemory.h"
#include "objectmodel/definitions/kvfdeftext.h"
#include "objectmodel/objects/kivcontainer.h"
#include "objectmodel/objects/kivcontainertext.h"

namespace {

const char kStart[] = "begin container";
const char kEnd[] = "end";
const char kNameKey[] = "   name           : ";
const char kTypeKey[] = "   type           : ";
const char kTimestampKey[] = "   timestamp      : ";
const char kOwnerCountKey[] = "   num-owning-obj : ";
const char kOwnerTypeKey[] = "   owning-obj-type: ";
const char kOwnerNameKey[] = "   owning-obj-name: ";
const char kOwnersKey[] = "   owning-obj     : ";
const char kLabelKey[] = "   label          : ";
const char kDescriptionKey[] = "   description    : ";
const char kPropsKey[] = "   object-prop    : ";
const char kReferenceStart[] = "reference {";

constexpr uint32_t kOwnerTypeForms = 2;
// The fewest bytes that one owner takes in definition text ("t\l\\").
constexpr std::size_t kMinOwnerBytes = 4;

// Whether a line (without its line feed) goes on in the next one.
bool Continues(std::string_view line)
{
    return !line.empty() && line.back() == '&';
}

// The part of a line after its 20-column key.
std::string_view AfterKey(std::string_view line)
{
    return line.substr(std::min<std::size_t>(line.size(), kDefKeyWidth));
}

} // namespace

bool CKivContainer::ReadDefinition(char** cursor)
{
    return KivReadAt<KivCursorEnd::kPastOnSuccess>(cursor, [this](CKivTextCursor& text) { return ReadDefinition(text); });
}

bool CKivContainer::ReadDefinition(CKivTextCursor& cursor)
{
    if (!cursor.IsOk() || !cursor.StartsWith(kStart)) {
        return false;
    }
    cursor.ReadLine();
    while (!cursor.AtEnd()) {
        if (cursor.StartsWith(kEnd)) {
            cursor.ReadLine();
            return true;
        }
        if (KivDefKeyAt(cursor, kOwnersKey)) {
            if (!ReadOwningObjLines(cursor)) {
                return cursor.Fail();
            }
            continue;
        }
        if (KivDefKeyAt(cursor, kPropsKey)) {
            // The value is read from its own joined text, so the reader cannot run on past its lines.
            const CGNString joined = ReadJoinedValue(cursor, kPropsKey);
            CKivTextCursor props(joined.CStr(), static_cast<std::size_t>(joined.GetLength()));
            if (!m_props.ReadDefinition(props)) {
                return cursor.Fail();
            }
            // A save sends KIV_PROPERTY_SAVED_TEXT with the text that was read.
            TakePropTexts();
            continue;
        }
        if (cursor.StartsWith(kReferenceStart)) {
            auto* item = KivNew<CKivReferenceItem>();
            if (item == nullptr || !item->ReadDefinition(cursor) || !m_references.Add(item)) {
                delete item;
                return cursor.Fail();
            }
            continue;
        }
        const std::string_view line = cursor.ReadLine();
        CGNString value;
        if (KivDefKeyIn(line, kNameKey)) {
            GetDefLineValue(line, value);
            SetName(value.CStr());
            SetStoredName(value.CStr());
        } else if (KivDefKeyIn(line, kTypeKey)) {
            m_type = KivDefLineNumber(line);
        } else if (KivDefKeyIn(line, kTimestampKey)) {
            const std::string_view number = AfterKey(line);
            CKivTextCursor digits(number.data(), number.size());
            m_timestamp = digits.ReadUInt32();
        } else if (KivDefKeyIn(line, kOwnerCountKey)) {
            const auto count = static_cast<int32_t>(KivDefLineNumber(line));
            if (count < 0 || !cursor.CanHold(count, kMinOwnerBytes)) {
                return cursor.Fail();
            }
            m_ownerRoom = static_cast<std::size_t>(count);
        } else if (KivDefKeyIn(line, kOwnerTypeKey)) {
            m_ownerType = KivDefLineNumber(line);
            // An owner of forms may name one form on the next line; any other line is read as
            // itself.
            if (m_ownerType == kOwnerTypeForms && KivDefKeyAt(cursor, kOwnerNameKey)) {
                GetDefLineValue(cursor.ReadLine(), value);
                if (static_cast<std::size_t>(m_ownerNames.GetCount()) >= m_ownerRoom
                    || !AddOwnerFromText(value.CStr(), static_cast<std::size_t>(value.GetLength()))) {
                    return cursor.Fail();
                }
            }
        } else if (KivDefKeyIn(line, kLabelKey)) {
            KivDefLineText(line, kKivMaxLabelBytes, m_label);
        } else if (KivDefKeyIn(line, kDescriptionKey)) {
            KivDefLineText(line, kKivMaxDescriptionBytes, m_description);
        }
    }
    return true;
}

bool CKivContainer::ReadOwningObjLines(CKivTextCursor& cursor)
{
    while (cursor.IsOk() && KivDefKeyAt(cursor, kOwnersKey)) {
        // The value goes on over the lines that end with "&", up to the first that does not.
        std::string value(kOwnersKey);
        for (;;) {
            std::string_view line = cursor.ReadLine();
            const bool continues = Continues(line);
            if (continues) {
                line.remove_suffix(1);
            }
            value.append(AfterKey(line));
            if (!continues || cursor.AtEnd()) {
                break;
            }
        }
        CKivTextCursor text(value.data(), value.size());
        if (!ReadOwningObjValue(text)) {
            return cursor.Fail();
        }
    }
    return cursor.IsOk();
}

bool CKivContainer::ReadOwningObjValue(CKivTextCursor& cursor)
{
    if (!KivDefKeyAt(cursor, kOwnersKey) || !cursor.SkipBytes(kDefKeyWidth)) {
        return false;
    }
    const int32_t count = cursor.ReadInt32();
    if (count < 0 || !cursor.CanHold(count, kMinOwnerBytes)) {
        return cursor.Fail();
    }
    for (int32_t i = 0; i < count && cursor.IsOk(); ++i) {
        cursor.SkipPast('\\');
        m_ownerType = static_cast<uint32_t>(cursor.ReadInt32());
        if (m_ownerType != kOwnerTypeForms) {
            // Only the names of forms are kept.
            cursor.SkipPast('\\');
            cursor.SkipPast('\\');
            continue;
        }
        cursor.SkipPast('\\');
        const int32_t length = cursor.ReadInt32();
        cursor.SkipPast('\\');
        if (length < 0 || static_cast<std::size_t>(length) > cursor.GetLeft()) {
            return cursor.Fail();
        }
        if (length > 0) {
            const std::string_view name = cursor.ReadBytes(static_cast<std::size_t>(length));
            if (!cursor.IsOk() || !AddOwnerFromText(name.data(), name.size())) {
                return cursor.Fail();
            }
        }
    }
    return cursor.SkipPast('\\');
}

bool CKivContainer::AddOwnerFromText(const char* name, std::size_t length)
{
    // The name ends at its first zero byte; longer than a name it is cut to one. An empty name
    // names no owner.
    const std::string text(name != nullptr ? name : "", name != nullptr ? strnlen(name, length) : 0);
    return text.empty() || m_ownerNames.Add(CKivNameType(text.c_str()));
}

bool CKivContainer::WriteDefinition(CGNString& out) const
{
    CGNString block(kStart);
    block += '\n';
    KivAppendDefLine(block, kNameKey, CGNString(GetName()));
    // Numbers are written as the reader's atoi reads them back.
    block.AppendFormat("%s%d\n%s%u\n", kTypeKey, static_cast<int32_t>(m_type), kTimestampKey, m_timestamp);
    // Only the names of form owners are kept; other owners are known by their type alone.
    const int count = m_ownerType == kOwnerTypeForms ? m_ownerNames.GetCount() : 0;
    if (count > 0) {
        block.AppendFormat("%s%d\n%s%d\\", kOwnerCountKey, count, kOwnersKey, count);
        for (int i = 0; i < count; ++i) {
            const char* name = m_ownerNames.GetItemAt(i)->GetName();
            block.AppendFormat("%d\\%zu\\%s\\", static_cast<int32_t>(m_ownerType), std::strlen(name), name);
        }
        block += '\n';
    } else if (m_ownerType != 0) {
        block.AppendFormat("%s%d\n", kOwnerTypeKey, static_cast<int32_t>(m_ownerType));
    }
    if (!m_label.IsEmpty()) {
        KivAppendDefLine(block, kLabelKey, m_label);
    }
    if (!m_description.IsEmpty()) {
        KivAppendDefLine(block, kDescriptionKey, m_description);
    }
    // The copy drops properties without an id, which no text can hold.
    CKivPropList props(m_props);
    if (props.GetCount() > 0) {
        CGNString text(props.GetDefinitionText());
        // The reader drops one "&" at the end of the line, which marks a continued value.
        if (!text.IsEmpty() && text.CStr()[text.GetLength() - 1] == '&') {
            text += '&';
        }
        block.AppendFormat("%s%s\n", kPropsKey, text.CStr());
    }
    for (int i = 0; i < m_references.GetCount(); ++i) {
        if (!m_references.GetAt(i)->WriteDefinition(block)) {
            return false;
        }
    }
    block += "end\n";
    out += block;
    return true;
}
