/*
 * Reads and writes definition lines made of a fixed-width key and a value, with line feeds inside
 * a value swapped for byte 1.
 */
#include "objectmodel/objects/kivcontainertext.h"

#include "objectmodel/definitions/kvfdeftext.h"
#include "platform/ncmn/gnnumber.h"

bool KivDefKeyIn(std::string_view line, const char* key)
{
    // The key must have at least kDefKeyWidth bytes, padding included, because that many are read.
    return line.starts_with(std::string_view(key, kDefKeyWidth));
}

bool KivDefKeyAt(const CKivTextCursor& cursor, const char* key)
{
    return cursor.StartsWith(std::string_view(key, kDefKeyWidth));
}

uint32_t KivDefLineNumber(std::string_view line)
{
    // A line shorter than the key gives an empty value instead of an out-of-range substr.
    const std::string_view value = line.substr(std::min<std::size_t>(line.size(), kDefKeyWidth));
    return static_cast<uint32_t>(OSStrToInt32N(value.data(), value.size()));
}

void KivDefLineText(std::string_view line, int maxBytes, CGNString& out)
{
    CGNString value;
    GetDefLineValue(line, value);
    DecodeDefLineBreaks(value);
    // With maxBytes 255, a 300-byte value passes 255 and a 200-byte one passes 0, which means no
    // cut.
    out = CGNString(value.CStr(), value.GetLength() > maxBytes ? maxBytes : 0);
}

void KivAppendDefLine(CGNString& out, const char* key, const CGNString& value)
{
    CGNString marked(value);
    marked.Replace('\n', '\x01');
    out += key;
    out += marked;
    out += '\n';
}
