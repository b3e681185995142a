/*
 * Converts text between UTF-8 and UTF-16 and manages length-prefixed UTF-16 strings on the C heap.
 * Both conversions take one path: the arguments are checked, the whole result is built in a local
 * string, and Deliver reports its length or copies it out, so a failed call leaves the caller's
 * buffer untouched. A caller that does not know the size calls twice, first with size 0 and then
 * with a buffer. The BSTR functions share one block layout: the pointer handed out lies just past
 * a byte count, and freeing and measuring step back to it.
 */
#include "platform/win32/winnls.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/utf8.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool KnownCodePage(UINT codePage) { return codePage == CP_ACP || codePage == CP_UTF8; }

template <class Char>
size_t LengthOf(const Char* text) {
    size_t n = 0;
    while (text[n]) ++n;
    return n;
}

// Copies the result out as the conversions do: its length when asked, else into the buffer.
template <class Char>
int Deliver(const std::basic_string<Char>& result, Char* buffer, int size) {
    if (size == 0) return static_cast<int>(result.size());
    // A short buffer gets nothing rather than a cut text: a result of 6 units fails with size 5
    // and fits with size 6. No NUL is added here, so the output ends in one only if the converted
    // input did.
    if (result.size() > static_cast<size_t>(size)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(buffer, result.data(), result.size() * sizeof(Char));
    return static_cast<int>(result.size());
}

}  // namespace

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int length, LPWSTR buffer, int size) {
    if (!KnownCodePage(codePage) || !text || length < -1 || length == 0 || size < 0 || (size > 0 && !buffer)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (flags & ~MB_ERR_INVALID_CHARS) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    size_t count = length == -1 ? std::strlen(text) + 1 : static_cast<size_t>(length);
    std::u16string result;
    for (size_t at = 0; at < count;) {
        const utf8::Decoded decoded = utf8::Decode(text + at, count - at);
        at += decoded.length;
        char32_t code = decoded.code;
        // Codes in this range carry a raw input byte from 0x80 to 0xFF that did not decode as a
        // character.
        if (code >= utf8::kRawByteBase + 0x80 && code <= utf8::kRawByteBase + 0xFF) {
            if (flags & MB_ERR_INVALID_CHARS) {
                SetLastError(ERROR_NO_UNICODE_TRANSLATION);
                return 0;
            }
            code = kReplacement;
        }
        if (code >= 0x10000) {
            // Beyond 16 bits a character takes a surrogate pair: U+1F600 leaves 0xF600, whose
            // upper bits 0x3D give 0xD83D and lower ten bits 0x200 give 0xDE00.
            result += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            result += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            result += static_cast<char16_t>(code);
        }
    }
    return Deliver(result, buffer, size);
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR text, int length, LPSTR buffer, int size,
                        LPCSTR defaultChar, LPBOOL usedDefault) {
    if (!KnownCodePage(codePage) || !text || length < -1 || length == 0 || size < 0 || (size > 0 && !buffer) ||
        defaultChar || usedDefault) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (flags & ~WC_ERR_INVALID_CHARS) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    size_t count = length == -1 ? LengthOf(text) + 1 : static_cast<size_t>(length);
    std::string result;
    for (size_t at = 0; at < count; ++at) {
        char32_t code = text[at];
        if (code >= 0xD800 && code <= 0xDBFF && at + 1 < count && text[at + 1] >= 0xDC00 && text[at + 1] <= 0xDFFF) {
            // The increment inside the expression consumes the low half, so the loop goes on after
            // the pair. A half without its partner falls to the next branch.
            code = 0x10000 + ((code - 0xD800) << 10) + (text[++at] - 0xDC00);
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            if (flags & WC_ERR_INVALID_CHARS) {
                SetLastError(ERROR_NO_UNICODE_TRANSLATION);
                return 0;
            }
            code = kReplacement;
        }
        char bytes[4];
        result.append(bytes, utf8::Encode(code, bytes));
    }
    return Deliver(result, buffer, size);
}

// A BSTR is preceded by its byte length, as on Windows, and ends with a NUL.
BSTR SysAllocStringLen(LPCOLESTR text, UINT length) {
    if (length > (UINT32_MAX - sizeof(OLECHAR)) / sizeof(OLECHAR)) return nullptr;  // the byte count must fit
    // For 3 units the block holds 4 bytes of count, 6 of text and 2 for the NUL; the count stored
    // is 6, without the NUL.
    auto* block = static_cast<unsigned char*>(std::malloc(sizeof(uint32_t) + (static_cast<size_t>(length) + 1) * sizeof(OLECHAR)));
    if (!block) return nullptr;
    uint32_t bytes = length * static_cast<uint32_t>(sizeof(OLECHAR));
    std::memcpy(block, &bytes, sizeof bytes);
    auto* chars = reinterpret_cast<OLECHAR*>(block + sizeof(uint32_t));
    // A null text gives a zero-filled string of the requested length.
    if (text) std::memcpy(chars, text, length * sizeof(OLECHAR));
    else std::memset(chars, 0, length * sizeof(OLECHAR));
    chars[length] = 0;
    return chars;
}

BSTR SysAllocString(LPCOLESTR text) { return text ? SysAllocStringLen(text, static_cast<UINT>(LengthOf(text))) : nullptr; }

void SysFreeString(BSTR text) {
    if (text) std::free(reinterpret_cast<unsigned char*>(text) - sizeof(uint32_t));
}

UINT SysStringLen(BSTR text) {
    if (!text) return 0;
    uint32_t bytes;
    std::memcpy(&bytes, reinterpret_cast<unsigned char*>(text) - sizeof(uint32_t), sizeof bytes);
    // Reading the stored count instead of searching for a NUL keeps embedded NULs in the length.
    return bytes / sizeof(OLECHAR);
}
