#include "objectmodel/definitions/kvffieldkinds.h"

#include <new>

CKivBaseField* CKivBitmaskField::Clone() const
{
    return new (std::nothrow) CKivBitmaskField(*this);
}

CKivBaseField* CKivUnitMeasureField::Clone() const
{
    return new (std::nothrow) CKivUnitMeasureField(*this);
}

CKivBaseField* CKivDateField::Clone() const
{
    return new (std::nothrow) CKivDateField(*this);
}

CKivViewField::CKivViewField(int32_t kind)
    : CKivDataField(kind)
{
    SetOption(KIV_FIELD_OPTION_DISPLAY_ONLY);
}

CKivBaseField* CKivViewField::Clone() const
{
    return new (std::nothrow) CKivViewField(*this);
}

CKivDisplayField::CKivDisplayField()
    : CKivViewField(KIV_FIELD_DISPLAY)
{
}

CKivBaseField* CKivDisplayField::Clone() const
{
    return new (std::nothrow) CKivDisplayField(*this);
}

CKivBaseField* CKivTrimField::Clone() const
{
    return new (std::nothrow) CKivTrimField(*this);
}

CKivBaseField* CKivControlField::Clone() const
{
    return new (std::nothrow) CKivControlField(*this);
}

CKivBaseField* CKivPageHolderField::Clone() const
{
    return new (std::nothrow) CKivPageHolderField(*this);
}

CKivBaseField* CKivPageField::Clone() const
{
    return new (std::nothrow) CKivPageField(*this);
}
