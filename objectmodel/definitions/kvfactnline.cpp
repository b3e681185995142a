/*
 * Reads values from definition lines through a shared text cursor, which moves on as lines are
 * taken. A value continued over several lines is first joined into one string, and a mapping list
 * is then parsed from that string with a second cursor, so its failures are passed back by failing
 * the caller's cursor.
 */
#include "objectmodel/definitions/kvfactnline.h"

#include "objectmodel/core/kvfcursor.h"
#include "objectmodel/definitions/kvfdeftext.h"
#include "objectmodel/definitions/kvfpayload.h"
#include "platform/ncmn/gnnumber.h"

bool ReadDefLine(CKivTextCursor& cursor, std::string_view& line)
{
    const std::size_t start = cursor.GetOffset();
    line = cursor.ReadLine();
    // The offset passes the text's end only if a line feed was consumed: five characters read from
    // offset 10 end at 15 without one.
    return cursor.IsOk() && cursor.GetOffset() > start + line.size();
}

bool ReadDefKeyValue(CKivTextCursor& cursor, CGNString& out, bool needLineFeed)
{
    // Reading on a copy leaves the caller's cursor in place when the line is refused.
    CKivTextCursor at = cursor;
    std::string_view line;
    const bool fed = ReadDefLine(at, line);
    if (line.size() < static_cast<std::size_t>(kDefKeyWidth) || (needLineFeed && !fed)) {
        return false;
    }
    GetDefLineValue(line, out);
    cursor = at;
    return true;
}

void JoinDefKeyLines(CKivTextCursor& cursor, const char* key, CGNString& out)
{
    out.Empty();
    CGNString part;
    while (!cursor.AtEnd() && cursor.StartsWith(key)) {
        GetDefLineValue(cursor.ReadLine(), part);
        // Nothing is put between the parts, so a value may be split anywhere.
        out += part;
    }
}

void AppendDefMessageText(CKivMessageStruct& message, CGNString part)
{
    // Only the new part is converted, since the held text already was.
    DecodeDefLineBreaks(part);
    part.ClientFormat();
    const char* held = message.GetMessageText();
    if (held != nullptr && held[0] != '\0') {
        CGNString joined(held);
        joined += part;
        part = joined;
    }
    message.SetMessageText(part);
}

void AddDefError(CKivStatusList* status, int32_t number)
{
    if (status != nullptr) {
        status->AddStatus(number, CKivStatusStruct::kError);
    }
}

bool ReadDefMappingList(CKivTextCursor& cursor, const char* key, CKivFieldAssignList& list, CKivStatusList& status,
                        unsigned definitionVersion)
{
    list.Free(true);
    CGNString text;
    JoinDefKeyLines(cursor, key, text);
    CKivTextCursor mappings(text.CStr(), static_cast<std::size_t>(text.GetLength()));
    const int32_t count = mappings.ReadInt32Field();
    if (!mappings.IsOk()) {
        return cursor.Fail();
    }
    if (count < 0) {
        AddDefError(&status, KIV_DEF_MALFORMED_VALUE);
        return cursor.Fail();
    }
    for (int32_t i = 0; i < count; ++i) {
        CKivFieldAssignStruct assignment;
        // Assignments added before a failure stay in the list.
        if (!assignment.ReadDefinition(mappings, status, definitionVersion) || !list.Add(assignment)) {
            return cursor.Fail();
        }
    }
    return true;
}
