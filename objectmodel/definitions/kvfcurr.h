#pragma once

#include "objectmodel/definitions/kvffield.h"

// A currency field (19): an amount with a currency code, whose limit is a currency limit.
class CKivCurrencyField : public CKivDataField
{
public:
    explicit CKivCurrencyField(int32_t kind = KIV_FIELD_CURRENCY) : CKivDataField(kind) {}

    // A copy whose current value is this field's value, or its default value when the value
    // is null.
    [[nodiscard]] CKivBaseField* Clone() const override;
    [[nodiscard]] bool LinkToFieldList(CKivBaseFieldList* fields, void* arg) override;
    CKivCurrencyField* AsCurrencyField() override { return this; }
    // Reads the lists of allowable and functional currencies ("allow-codes", "func-codes",
    // each continued over lines of the same key with "&"); a list that names none becomes the
    // server's currencies when the field has a server. Every other line goes to the data
    // field's reader.
    using CKivBaseField::ParseDefinitionLine;
    [[nodiscard]] bool ParseDefinitionLine(CKivTextCursor& cursor, int flag, CKivStatusList* status = nullptr) override;

    // The value of a list key at the cursor's line. Continued over the lines right after it that
    // repeat the key, the parts are joined (one trailing "&" of each dropped) and the cursor
    // moves to the line after the last of them (the char** form: null at the end of the text);
    // on one line the value runs to the line's end and the cursor stays on it, past the key.
    // The char** form hands the text back as a new C-heap text that the caller frees; false
    // only when that cannot be had (or without a cursor).
    [[nodiscard]] static bool ReadCurrencyCodes(char** cursor, char** value, const char* key);
    [[nodiscard]] static bool ReadCurrencyCodes(CKivTextCursor& cursor, CGNString& value, const char* key);
    // Appends the currencies of a list text ("count\code\precision\..."). True for an empty
    // text or a count below 1; false at the first malformed entry or a code longer than three
    // bytes, the entries before it staying in out. An entry that cannot be stored for want of
    // memory gives false too, and sets *outOfMemory when given.
    [[nodiscard]] static bool ParseCurrencyCodes(const char* text, CKivCurrencyDetailList& out,
                                                 bool* outOfMemory = nullptr);
    // The code of the first functional (allowable) currency of the limit; empty when none.
    void GetFirstFunctionalCode(CGNString& out) const;
    void GetFirstAllowableCode(CGNString& out) const;

private:
    // The currency codes of the field's server into out; out stays as it is without a server.
    void TakeServerCurrencies(CKivCurrencyDetailList& out) const;
};
