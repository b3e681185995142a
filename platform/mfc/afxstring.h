// The class library's text: a UTF-8 string that converts to const char*, loads from the string
// tables of the current resource module and its extension modules, formats in the manner of printf
// and lends its buffer for writing. Positions and lengths count bytes.
#pragma once
#include <cstdarg>
#include <string>
#include <string_view>

#include "platform/win32/wintypes.h"

class CString {
public:
    CString() = default;
    // A null text is empty; an integer resource id (MAKEINTRESOURCE) loads that string.
    CString(const char* text);  // NOLINT(google-explicit-constructor): the library's texts convert
    CString(const char* text, int length);
    CString(char ch, int repeat = 1);
    CString(std::string text) : text_(std::move(text)) {}
    CString(std::string_view text) : text_(text) {}

    int GetLength() const { return static_cast<int>(text_.size()); }
    BOOL IsEmpty() const { return text_.empty(); }
    void Empty() { text_.clear(); }
    const std::string& str() const { return text_; }
    operator const char*() const { return text_.c_str(); }

    // Out-of-range positions read as 0 and are not written.
    char GetAt(int index) const;
    char operator[](int index) const { return GetAt(index); }
    void SetAt(int index, char ch);

    CString& operator=(const char* text);
    CString& operator+=(const CString& text);
    CString& operator+=(const char* text);
    CString& operator+=(char ch);
    friend CString operator+(const CString& a, const CString& b) { return CString(a.text_ + b.text_); }
    friend CString operator+(const CString& a, const char* b);
    friend CString operator+(const char* a, const CString& b);
    friend CString operator+(const CString& a, char b) { return CString(a.text_ + b); }

    friend bool operator==(const CString& a, const CString& b) { return a.text_ == b.text_; }
    friend bool operator==(const CString& a, const char* b) { return a.Compare(b) == 0; }
    friend auto operator<=>(const CString& a, const CString& b) { return a.text_ <=> b.text_; }
    friend auto operator<=>(const CString& a, const char* b) { return a.Compare(b) <=> 0; }

    // Byte-wise, and byte-wise over ASCII case-folded letters; a null text is empty.
    int Compare(const char* text) const;
    int CompareNoCase(const char* text) const;

    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString Left(int count) const;
    CString Right(int count) const;

    // The first position at or after start, or -1.
    int Find(char ch, int start = 0) const;
    int Find(const char* text, int start = 0) const;
    int ReverseFind(char ch) const;
    int FindOneOf(const char* chars) const;

    // ASCII letters only: other UTF-8 characters are kept as they are.
    CString& MakeUpper();
    CString& MakeLower();
    // Spaces, tabs, carriage returns and line feeds, or the characters given.
    CString& TrimLeft(const char* chars = " \t\r\n\f\v");
    CString& TrimRight(const char* chars = " \t\r\n\f\v");
    CString& Trim(const char* chars = " \t\r\n\f\v") { return TrimRight(chars).TrimLeft(chars); }

    // Each returns the number of replacements or removals, or the new length.
    int Replace(char from, char to);
    int Replace(const char* from, const char* to);
    int Remove(char ch);
    int Insert(int index, const char* text);
    int Insert(int index, char ch);
    int Delete(int index, int count = 1);

    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // The format is the string of that id (see LoadString); empty when there is none.
    void Format(UINT formatId, ...);
    void FormatV(const char* format, va_list args);

    // The string of that id from the current resource module, else from the first module of the
    // extension-module chain that holds it; FALSE, leaving the text empty, when none does.
    BOOL LoadString(UINT id);

    // At least minLength bytes to write, with room for a NUL after them; ReleaseBuffer(-1) then
    // takes the text up to the first NUL, ReleaseBuffer(n) its first n bytes.
    char* GetBuffer(int minLength = 0);
    char* GetBufferSetLength(int length);
    void ReleaseBuffer(int newLength = -1);

private:
    std::string text_;
};

// The string of that id with "%1" replaced by the argument.
void AfxFormatString1(CString& result, UINT id, const char* argument);
void AfxFormatString2(CString& result, UINT id, const char* argument1, const char* argument2);
