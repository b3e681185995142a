#include "objectmodel/definitions/kvfcurr.h"

#include <new>

CKivBaseField* CKivCurrencyField::Clone() const
{
    auto* clone = new (std::nothrow) CKivCurrencyField(*this);
    if (clone != nullptr) {
        clone->SetValue(GetValueOrDefault());
    }
    return clone;
}

bool CKivCurrencyField::LinkToFieldList(CKivBaseFieldList* fields, void* arg)
{
    return CKivDataField::LinkToFieldList(fields, arg);
}
