/*
 * Gives each field kind in this file a Clone that builds a new object from *this with its own
 * class's copy constructor. CKivBaseFieldList stores such clones, so a kind without an override
 * would be copied as its base.
 */
#include "objectmodel/definitions/kvffieldkinds.h"


#include "objectmodel/core/kvfmemory.h"

CKivBaseField* CKivBitmaskField::Clone() const
{
    return KivNew<CKivBitmaskField>(*this);
}

CKivBaseField* CKivUnitMeasureField::Clone() const
{
    return KivNew<CKivUnitMeasureField>(*this);
}

CKivBaseField* CKivDateField::Clone() const
{
    return KivNew<CKivDateField>(*this);
}

CKivViewField::CKivViewField(int32_t kind)
    : CKivDataField(kind)
{
    // Set in the constructor body, after the base is built, so CKivDisplayField starts with it
    // too.
    SetOption(KIV_FIELD_OPTION_DISPLAY_ONLY);
}

CKivBaseField* CKivViewField::Clone() const
{
    return KivNew<CKivViewField>(*this);
}

CKivDisplayField::CKivDisplayField()
    : CKivViewField(KIV_FIELD_DISPLAY)
{
}

CKivBaseField* CKivDisplayField::Clone() const
{
    return KivNew<CKivDisplayField>(*this);
}

CKivBaseField* CKivTrimField::Clone() const
{
    return KivNew<CKivTrimField>(*this);
}

CKivBaseField* CKivControlField::Clone() const
{
    return KivNew<CKivControlField>(*this);
}

CKivBaseField* CKivPageHolderField::Clone() const
{
    return KivNew<CKivPageHolderField>(*this);
}

CKivBaseField* CKivPageField::Clone() const
{
    return KivNew<CKivPageField>(*this);
}
