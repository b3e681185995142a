#pragma once

#include "objectmodel/definitions/kvffield.h"

// A currency field (19): an amount with a currency code, whose limit is a currency limit.
class CKivCurrencyField : public CKivDataField
{
public:
    explicit CKivCurrencyField(int32_t kind = KIV_FIELD_CURRENCY) : CKivDataField(kind) {}

    // A copy whose current value is this field's value, or its default value when the value
    // is null.
    CKivBaseField* Clone() const override;
    bool LinkToFieldList(CKivBaseFieldList* fields, void* arg) override;
    CKivCurrencyField* AsCurrencyField() override { return this; }
};
