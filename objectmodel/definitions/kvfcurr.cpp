/*
 * Copies a currency field and turns the currency lists of a definition text into currency details.
 * ReadCurrencyCodes gathers one list's text from the lines at a cursor, and ParseCurrencyCodes
 * splits such a text into codes and precisions. The two getters at the end ask the field's limit
 * for a list and hand back its first code.
 */
#include "objectmodel/definitions/kvfcurr.h"

#include <algorithm>
#include <string_view>

#include "objectmodel/core/kvfcursor.h"
#include "objectmodel/core/kvfmemory.h"
#include "objectmodel/definitions/kvfdeftext.h"
#include "platform/kivapi/kivalloc.h"

CKivBaseField* CKivCurrencyField::Clone() const
{
    auto* clone = KivNew<CKivCurrencyField>(*this);
    if (clone != nullptr) {
        // Set after the copy, so that a field with a null value passes its default on as the
        // clone's current value.
        clone->SetValue(GetValueOrDefault());
    }
    return clone;
}

bool CKivCurrencyField::LinkToFieldList(CKivBaseFieldList* fields, void* arg)
{
    return CKivDataField::LinkToFieldList(fields, arg);
}

bool CKivCurrencyField::ReadCurrencyCodes(CKivTextCursor& cursor, CGNString& value, const char* key)
{
    value.Empty();
    if (!cursor.IsOk() || key == nullptr) {
        return false;
    }
    // Looks ahead on a copy: the cursor must still be on the first line when the joined form reads
    // it.
    CKivTextCursor next = cursor;
    next.ReadLine();
    if (!next.AtEnd() && next.StartsWith(key)) {
        value = ReadJoinedValue(cursor, key);
        return cursor.IsOk();
    }
    CKivTextCursor line = cursor;
    const std::string_view text = line.ReadLine();
    GetDefLineValue(text, value);
    // Bounded by the line's length, so a line shorter than the key never moves the cursor onto the
    // next one.
    cursor.SkipBytes(std::min<std::size_t>(text.size(), kDefKeyWidth));
    return true;
}

bool CKivCurrencyField::ReadCurrencyCodes(char** cursor, char** value, const char* key)
{
    if (value == nullptr) {
        return false;
    }
    *value = nullptr;
    CGNString joined;
    // A text that ends the codes early still gives what it held: the cursor shows how far it got.
    const bool read = KivReadAt<KivCursorEnd::kWhereStoppedNullAtEnd>(cursor, [&](CKivTextCursor& text) {
        static_cast<void>(ReadCurrencyCodes(text, joined, key));
        return true;
    });
    if (!read) {
        return false;
    }
    *value = KivRuntimeStrDup(joined.CStr());
    return *value != nullptr;
}

bool CKivCurrencyField::ParseCurrencyCodes(const char* text, CKivCurrencyDetailList& out, bool* outOfMemory)
{
    CKivTextCursor cursor(text);
    if (cursor.AtEnd()) {
        return true;
    }
    const int32_t count = cursor.ReadInt32();
    if (count < 1) {
        return true;
    }
    if (!cursor.SkipPast('\\')) {
        return false;
    }
    // For "2\USD\2\EUR\0" the count 2 is already read; the rounds append USD with precision 2,
    // then EUR with precision 0.
    for (int32_t i = 0; i < count; ++i) {
        const std::string_view code = cursor.ReadField();
        if (!cursor.IsOk() || code.size() >= KIV_CURRENCY_CODE_SIZE) {
            return false;
        }
        const uint32_t precision = cursor.ReadUInt32();
        const CGNString codeText = KivTextOf(code);
        if (!out.AddItem(CKivCurrencyDetail(codeText.CStr(), precision))) {
            if (outOfMemory != nullptr) {
                *outOfMemory = true;
            }
            return false;
        }
        // A separator must follow each entry but the last, after which the text may simply end.
        if (i + 1 < count) {
            if (!cursor.SkipPast('\\')) {
                return false;
            }
        } else {
            cursor.SkipPastOrEnd('\\');
        }
    }
    return true;
}

void CKivCurrencyField::GetFirstFunctionalCode(CGNString& out) const
{
    out.Empty();
    CKivCurrencyDetailList list;
    m_limit.GetFunctionalCurrencies(list);
    if (list.GetCount() > 0) {
        out = list.GetAt(0)->GetCode();
    }
}

void CKivCurrencyField::GetFirstAllowableCode(CGNString& out) const
{
    out.Empty();
    CKivCurrencyDetailList list;
    m_limit.GetAllowableCurrencies(list);
    if (list.GetCount() > 0) {
        out = list.GetAt(0)->GetCode();
    }
}
