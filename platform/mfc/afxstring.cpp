/*
 * Edits text held in one std::string, which may contain NUL bytes, though Compare and
 * CompareNoCase stop at the first one. Editing positions and counts outside the text are cut to
 * its bounds, while a search with a bad start answers -1. Text from the string tables comes in
 * through LoadString, which the constructor, Format by id and the AfxFormatString functions share.
 * Formatting builds its result apart and then assigns it to the text.
 */
#include "platform/mfc/afxstring.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/mfc/afxmodule.h"
#include "platform/win32/winuser.h"

namespace {

char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Turns a caller's signed position or count into one std::string accepts: with limit 5, -2 becomes
// 0 and 9 becomes 5.
size_t Clamp(int value, size_t limit) { return value < 0 ? 0 : std::min(static_cast<size_t>(value), limit); }

// "%1" and "%2" replaced in one pass, so that an argument's own "%2" stays as it is.
std::string Substitute(std::string_view text, const char* first, const char* second) {
    std::string result;
    for (size_t i = 0; i < text.size(); ++i) {
        // The pre-increment below steps over the digit as well, so "%1 of %2" with "a%2" and "b"
        // gives "a%2 of b". A null second leaves "%2" in the text; a "%" at the very end is copied
        // as it is.
        if (text[i] == '%' && i + 1 < text.size() && (text[i + 1] == '1' || (second && text[i + 1] == '2'))) {
            const char* argument = text[++i] == '1' ? first : second;
            result += argument ? argument : "";
        } else {
            result += text[i];
        }
    }
    return result;
}

}  // namespace

CString::CString(const char* text) {
    // A resource id is a pointer value that fits in 16 bits, not an address, so this test must
    // come before anything reads through the pointer.
    if (text && IS_INTRESOURCE(text))
        LoadString(static_cast<UINT>(reinterpret_cast<ULONG_PTR>(text)));
    else if (text)
        text_ = text;
}

CString::CString(const char* text, int length) {
    if (text && length > 0) text_.assign(text, static_cast<size_t>(length));
}

CString::CString(char ch, int repeat) : text_(static_cast<size_t>(std::max(repeat, 0)), ch) {}

char CString::GetAt(int index) const { return index >= 0 && index < GetLength() ? text_[index] : 0; }

void CString::SetAt(int index, char ch) {
    if (index >= 0 && index < GetLength()) text_[index] = ch;
}

// Unlike the constructor, this does not test for a resource id: the pointer must be null or real
// text.
CString& CString::operator=(const char* text) {
    text_ = text ? text : "";
    return *this;
}

CString& CString::operator+=(const CString& text) {
    text_ += text.text_;
    return *this;
}

CString& CString::operator+=(const char* text) {
    if (text) text_ += text;
    return *this;
}

CString& CString::operator+=(char ch) {
    text_ += ch;
    return *this;
}

CString operator+(const CString& a, const char* b) { return CString(a.text_ + (b ? b : "")); }

CString operator+(const char* a, const CString& b) { return CString((a ? a : "") + b.text_); }

int CString::Compare(const char* text) const { return std::strcmp(text_.c_str(), text ? text : ""); }

int CString::CompareNoCase(const char* text) const {
    const unsigned char* a = reinterpret_cast<const unsigned char*>(text_.c_str());
    const unsigned char* b = reinterpret_cast<const unsigned char*>(text ? text : "");
    // Bytes are compared as unsigned, so UTF-8 bytes above 127 sort after ASCII. The loop ends at
    // the first difference or at a NUL in both: "A" against "b" gives 97 - 98 = -1.
    for (;; ++a, ++b) {
        int x = static_cast<unsigned char>(FoldAscii(static_cast<char>(*a)));
        int y = static_cast<unsigned char>(FoldAscii(static_cast<char>(*b)));
        if (x != y || !x) return x - y;
    }
}

CString CString::Mid(int first) const { return Mid(first, GetLength()); }

CString CString::Mid(int first, int count) const {
    // The start is clamped first, because the count may only cover what remains after it: Mid(3,
    // 10) of "hello" starts at 3, cuts the count to 2 and gives "lo".
    size_t start = Clamp(first, text_.size());
    return CString(text_.substr(start, Clamp(count, text_.size() - start)));
}

CString CString::Left(int count) const { return CString(text_.substr(0, Clamp(count, text_.size()))); }

CString CString::Right(int count) const {
    size_t n = Clamp(count, text_.size());
    return CString(text_.substr(text_.size() - n));
}

int CString::Find(char ch, int start) const {
    if (start < 0 || start > GetLength()) return -1;
    size_t at = text_.find(ch, static_cast<size_t>(start));
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::Find(const char* text, int start) const {
    // A start equal to the length is allowed, and there an empty text is found at that position;
    // anything past it would be out of range.
    if (!text || start < 0 || start > GetLength()) return -1;
    size_t at = text_.find(text, static_cast<size_t>(start));
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::ReverseFind(char ch) const {
    size_t at = text_.rfind(ch);
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::FindOneOf(const char* chars) const {
    size_t at = chars ? text_.find_first_of(chars) : std::string::npos;
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

CString& CString::MakeUpper() {
    for (char& c : text_)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return *this;
}

CString& CString::MakeLower() {
    for (char& c : text_) c = FoldAscii(c);
    return *this;
}

CString& CString::TrimLeft(const char* chars) {
    // When nothing but the given characters is left, the search yields npos, which the minimum
    // turns into the length, so the whole text goes. A null set trims nothing.
    text_.erase(0, std::min(text_.find_first_not_of(chars ? chars : ""), text_.size()));
    return *this;
}

CString& CString::TrimRight(const char* chars) {
    size_t last = text_.find_last_not_of(chars ? chars : "");
    text_.erase(last == std::string::npos ? 0 : last + 1);
    return *this;
}

int CString::Replace(char from, char to) {
    int count = 0;
    for (char& c : text_)
        if (c == from) {
            c = to;
            ++count;
        }
    return count;
}

int CString::Replace(const char* from, const char* to) {
    if (!from || !*from) return 0;
    std::string_view old(from);
    std::string_view replacement(to ? to : "");
    int count = 0;
    // The search goes on after the inserted text, so a replacement that contains the old text
    // cannot loop forever: "a" to "aa" turns "aba" into "aabaa" with a count of 2.
    for (size_t at = text_.find(old); at != std::string::npos; at = text_.find(old, at + replacement.size())) {
        text_.replace(at, old.size(), replacement);
        ++count;
    }
    return count;
}

int CString::Remove(char ch) {
    size_t before = text_.size();
    std::erase(text_, ch);
    return static_cast<int>(before - text_.size());
}

int CString::Insert(int index, const char* text) {
    // A negative index inserts at the front and one past the end appends; a null text changes
    // nothing but still returns the length.
    if (text) text_.insert(Clamp(index, text_.size()), text);
    return GetLength();
}

int CString::Insert(int index, char ch) {
    text_.insert(Clamp(index, text_.size()), 1, ch);
    return GetLength();
}

int CString::Delete(int index, int count) {
    size_t start = Clamp(index, text_.size());
    text_.erase(start, Clamp(count, text_.size() - start));
    return GetLength();
}

void CString::Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void CString::Format(UINT formatId, ...) {
    // The loaded format is never null, so an id without a string formats "" and leaves this text
    // empty.
    CString format;
    format.LoadString(formatId);
    va_list args;
    va_start(args, formatId);
    FormatV(format, args);
    va_end(args);
}

void CString::FormatV(const char* format, va_list args) {
    if (!format) {
        text_.clear();
        return;
    }
    // vsnprintf uses up the argument list it is given, so the measuring pass works on a copy and
    // the writing pass gets the original.
    va_list measure;
    va_copy(measure, args);
    int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length < 0) {
        text_.clear();
        return;
    }
    // The text is replaced only after formatting ends, so an argument may point into this same
    // string. The length leaves out the NUL: "%d items" with 12 measures 8 and is written with a
    // limit of 9.
    std::string result(static_cast<size_t>(length), '\0');
    std::vsnprintf(result.data(), result.size() + 1, format, args);
    text_ = std::move(result);
}

BOOL CString::LoadString(UINT id) {
    const char* text = afx::FindString(id);
    text_ = text ? text : "";
    // The result tells a stored empty string (TRUE) from an id that has no string (FALSE); the
    // text is empty in both cases.
    return text != nullptr;
}

char* CString::GetBuffer(int minLength) {
    // Only grows the text, padding it with NULs that count in GetLength until ReleaseBuffer cuts
    // them off: GetBuffer(10), writing "hello" into an empty text, then ReleaseBuffer() leaves
    // length 5.
    if (minLength > GetLength()) text_.resize(static_cast<size_t>(minLength));
    return text_.data();
}

char* CString::GetBufferSetLength(int length) {
    text_.resize(static_cast<size_t>(std::max(length, 0)));
    return text_.data();
}

void CString::ReleaseBuffer(int newLength) {
    // The scan is bounded by the size, so a buffer filled without a NUL keeps its full length. A
    // newLength beyond the size is ignored rather than growing the text.
    if (newLength < 0)
        text_.resize(strnlen(text_.c_str(), text_.size()));
    else if (static_cast<size_t>(newLength) < text_.size())
        text_.resize(static_cast<size_t>(newLength));
}

void AfxFormatString1(CString& result, UINT id, const char* argument) {
    // The load overwrites result before the argument is read, so the argument must not point into
    // result.
    result.LoadString(id);
    result = CString(Substitute(result.str(), argument, nullptr));
}

void AfxFormatString2(CString& result, UINT id, const char* argument1, const char* argument2) {
    result.LoadString(id);
    // A null second argument becomes "", so "%2" is removed here instead of staying as it does in
    // AfxFormatString1.
    result = CString(Substitute(result.str(), argument1, argument2 ? argument2 : ""));
}
