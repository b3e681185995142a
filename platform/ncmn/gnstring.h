#ifndef VORLIX_PLATFORM_NCMN_GNSTRING_H
#define VORLIX_PLATFORM_NCMN_GNSTRING_H

#include <cstdint>
#include <string>

class CGNStringList;

// An owning, always terminated UTF-8 text. Byte positions and lengths are
// bytes; nothing that cuts or copies part of a text splits a character.
// The C-text view stays valid until the text changes or is destroyed.
class CGNString {
public:
    CGNString();
    // The whole text, or its first maxBytes bytes (rounded down to a whole
    // character) when maxBytes is above 0. A null text gives an empty text.
    CGNString(const char* text, int maxBytes = 0);
    // Takes over the bytes of text as they stand.
    explicit CGNString(std::string&& text);
    CGNString(const CGNString& other);
    CGNString(CGNString&& other) noexcept;
    ~CGNString();

    CGNString& operator=(const CGNString& other);
    CGNString& operator=(CGNString&& other) noexcept;
    CGNString& operator=(const char* text);
    CGNString& operator+=(const CGNString& other);
    CGNString& operator+=(const char* text);
    CGNString& operator+=(char character);

    // Byte-wise equality; a null text equals the empty text.
    bool operator==(const CGNString& other) const;
    bool operator==(const char* text) const;

    // C-text view.
    operator const char*() const { return m_text.c_str(); }
    const char* CStr() const { return m_text.c_str(); }

    int GetLength() const;      // bytes
    int GetNumChars() const;    // characters
    bool IsEmpty() const { return m_text.empty(); }
    void Empty();
    // Empties the text after overwriting its bytes with zeros (OPENSSL_cleanse): for a copy
    // of a secret, once the call that took it is over.
    void Wipe();

    // printf-style formatting; replaces the text. Returns the new byte length.
    int sprintf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Appends formatted text.
    int AppendFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Becomes the first n bytes of source (never past its end, never
    // splitting a character).
    void CopyNBytes(const char* source, int n);
    // Appends text up to (not including) the first occurrence of stop, or the
    // whole text when stop does not occur.
    void AppendUntil(const char* text, char stop);
    // Copies into buffer at most size - 1 bytes without splitting a character
    // and terminates it. Returns false for a null buffer or a size below 1.
    bool GetString(char* buffer, int size) const;
    // Keeps at most the first n bytes (rounded down to a whole character).
    void LeftStringInBytes(int n);

    // Byte position of the first occurrence at or after byte position start,
    // -1 when none.
    int Find(const char* what, int start = 0) const;
    int Find(char character, int start = 0) const;
    // Pointer into the C-text view at the first occurrence, null when none.
    const char* StrChr(char character) const;
    const char* StrStr(const char* what) const;

    // Replaces every occurrence of what by with; returns the count replaced.
    int Replace(const char* what, const char* with);
    int Replace(char what, char with);

    // Pieces between separators, in order, into out (emptied first). An
    // empty text gives no pieces; n separators give n + 1 pieces.
    int Split(const char* separator, CGNStringList& out) const;

    // White space is blank, tab, CR, LF, VT and FF.
    void LeftTrim();
    void RightTrim();
    void Trim();
    // out becomes this text trimmed on both sides; this text is unchanged.
    void LeftRightTrim(CGNString& out) const;

    // Case mapping of every character (not only ASCII).
    void ToUpper();
    void ToLower();
    bool IsEqualNoCase(const char* text) const;
    // Collation in the user's locale (as mbstrcoll).
    int Collate(const char* text) const;

    // Decimal number at the start of the text (after white space), as a
    // signed 32-bit value; out-of-range values saturate.
    int32_t Number() const;

    // Line breaks of texts that come from a server become the client's form
    // ("\n"): the carriage returns before a line feed go, so that a text in
    // this form stays as it is. Code pages are UTF-8 on both sides.
    void ClientFormat();
    // Texts go to the server in the form they are held; nothing changes.
    void ServerFormat();
    // The text in UTF-8, which is the code page it is held in already:
    // bytes that start no valid sequence become U+FFFD.
    CGNString ConvertToUTF8() const;

    // The folder and the name joined with "\\" (none added after a folder
    // that ends in "\\" or "/"); the name alone for an empty folder.
    static CGNString MakeFilePath(const char* folder, const char* name);

private:
    std::string m_text;
};

CGNString operator+(const CGNString& left, const CGNString& right);
CGNString operator+(const CGNString& left, const char* right);

// Escapes backslash, double quote, LF, CR and tab in C notation
// (\\, \", \n, \r, \t) so that the text can stand inside double quotes.
CGNString ExpandSpecials(const char* text);
// Doubles every occurrence of quote.
CGNString ExpandQuotes(const char* text, char quote);

#endif
