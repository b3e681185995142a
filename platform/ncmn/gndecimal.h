#ifndef VORLIX_PLATFORM_NCMN_GNDECIMAL_H
#define VORLIX_PLATFORM_NCMN_GNDECIMAL_H

#include "platform/ncmn/gnstring.h"

// A decimal number text and its forms in the C locale ("." point, ","
// thousands separator) and in the regional settings of the global locale.
// The display buffer holds the text until a conversion succeeds.
class CGNDecimal {
public:
    explicit CGNDecimal(const char* text);

    // Reads the text as a plain number: blanks around it, one '-' or '+' in
    // front or one '-' behind, digits with at most one decimal point (the
    // regional symbol, or "." when the text holds no regional symbol), at
    // least one digit; no separators, no exponent. The display buffer then
    // holds it in C form: '-' when negative, the digits as they stand, and
    // "." before the fraction digits; group nonzero puts "," between groups
    // of three integer digits. Nonzero on success; the display buffer is
    // unchanged otherwise.
    int ConvertToCLocale(int group);

    // Reads the text in C form (as above with "." as the point, and ","
    // allowed between integer digits) and writes it in regional form: a
    // "0" before a point that no integer digit precedes, the regional
    // decimal symbol and, with group nonzero, the regional thousands
    // separator between groups of three integer digits. Nonzero on success.
    int ConvertToRegionalLocale(int group);

    // Multiplies the number in the display buffer (in C form, ungrouped) by
    // ten to the power exponent, moving its point; the result has no
    // leading zeros but one "0" before the point. An exponent beyond +-1000 is refused.
    // Nonzero on success.
    int ApplyExponent(int exponent);

    // Compares two numbers in C form (plain numbers as ConvertToCLocale reads them, with "."
    // as the point) exactly, digit by digit: order becomes -1, 0 or 1. False, with order
    // unchanged, when either text is not such a number.
    static bool Compare(const char* left, const char* right, int& order);

    const char* GetDisplayBuffer() const { return m_display; }
    void GetDisplayBuffer(CGNString& out) const { out = m_display; }

    static CGNString GetCLocaleDecimalSymbol() { return CGNString("."); }
    static CGNString GetCLocaleThousandSeparator() { return CGNString(","); }
    static CGNString GetRegionalDecimalSymbol();
    static CGNString GetRegionalThousandSeparator();

private:
    CGNString m_text;
    CGNString m_display;
};

// A currency text: an amount (a decimal number text) and a currency code of
// letters, in either order, separated by blanks ("12.50 EUR", "EUR 12.50";
// either part may be missing). The display buffer starts as the two parts in
// C layout: amount, one blank, code.
class CGNCurrency {
public:
    explicit CGNCurrency(const char* text);

    const CGNString& GetDecimalPortion() const { return m_amount; }
    void GetDecimalPortion(CGNString& out) const { out = m_amount; }
    const CGNString& GetCodePortion() const { return m_code; }
    void GetCodePortion(CGNString& out) const { out = m_code; }

    // Replace a part; the display buffer is rebuilt in C layout.
    void UpdateDecimalPortion(const char* amount);
    void UpdateCodePortion(const char* code);

    // The amount read in regional (or C) form becomes its C form
    // (CGNDecimal::ConvertToCLocale(0)), and the display buffer the C
    // layout. An empty amount stays empty. Nonzero on success; nothing
    // changes otherwise.
    int FormatCurrencyToCLocale();

    // The amount read in C form becomes its regional form
    // (CGNDecimal::ConvertToRegionalLocale(group)), and the display buffer
    // the regional layout (code first when the settings say so). Nonzero on
    // success; nothing changes otherwise.
    int FormatCurrencyToRegional(int group);

    const char* GetDisplayCurrency() const { return m_display; }
    void GetDisplayCurrency(CGNString& out) const { out = m_display; }

    // The display buffer becomes the parts in C layout.
    void ResetDisplayBuffer();

private:
    void Layout(bool codeFirst);

    CGNString m_amount;
    CGNString m_code;
    CGNString m_display;
};

#endif
