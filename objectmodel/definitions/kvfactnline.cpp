#include "objectmodel/definitions/kvfactnline.h"

#include <cstring>
#include <string>

#include "objectmodel/core/kvfpayload.h"
#include "objectmodel/definitions/kvfdeftext.h"
#include "platform/kivapi/kivtext.h"
#include "platform/ncmn/gnnumber.h"

bool TakeDefLineValue(const char* value, CGNString& out)
{
    const char* end = value != nullptr ? ClientApiStrChr(value, '\n') : nullptr;
    if (end == nullptr) {
        return false;
    }
    out.CopyNBytes(value, static_cast<int>(end - value));
    return true;
}

bool TakeDefKeyValue(const char* line, CGNString& out, bool needLineFeed)
{
    if (line == nullptr || strnlen(line, kDefKeyWidth) < static_cast<size_t>(kDefKeyWidth)) {
        return false;
    }
    if (needLineFeed) {
        return TakeDefLineValue(line + kDefKeyWidth, out);
    }
    GetDefLineValue(line, out);
    return true;
}

void JoinDefKeyLines(const char** line, const char* key, CGNString& out)
{
    out.Empty();
    CGNString part;
    const char* at = *line;
    while (at != nullptr && DefLineStartsWith(at, key)) {
        GetDefLineValue(at, part);
        out += part;
        at = NextDefLine(at);
    }
    *line = at;
}

void AppendDefMessageText(CKivMessageStruct& message, CGNString part)
{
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

bool ReadDefMappingList(const char** line, const char* key, CKivFieldAssignList& list, CKivStatusList& status,
                        unsigned definitionVersion)
{
    CGNString value;
    if (line == nullptr || !TakeDefKeyValue(*line, value)) {
        return false;
    }
    list.Free(true);
    const int separator = value.Find('\\');
    if (separator < 0) {
        return false;
    }
    const int32_t count = OSAtoi32(value);
    if (count < 0) {
        AddDefError(&status, KIV_DEF_MALFORMED_VALUE);
        return false;
    }
    std::string text(value.CStr() + separator + 1);
    *line = NextDefLine(*line);
    CGNString more;
    JoinDefKeyLines(line, key, more);
    text += more.CStr();

    char* p = text.data();
    for (int32_t i = 0; i < count; ++i) {
        CKivFieldAssignStruct assignment;
        if (!assignment.ReadDefinition(&p, status, definitionVersion) || !list.Add(assignment)) {
            return false;
        }
    }
    return true;
}
