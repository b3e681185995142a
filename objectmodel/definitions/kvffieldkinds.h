#pragma once

#include "objectmodel/definitions/kvffield.h"

// The field kinds that add no members of their own to their base, and the page field.

// Data fields of special kinds: bitmask (23), unit measure (22) and date (20).
class CKivBitmaskField : public CKivDataField
{
public:
    explicit CKivBitmaskField(int32_t kind = KIV_FIELD_BITMASK) : CKivDataField(kind) {}
    [[nodiscard]] CKivBaseField* Clone() const override;
    CKivBitmaskField* AsBitmaskField() override { return this; }
};

class CKivUnitMeasureField : public CKivDataField
{
public:
    explicit CKivUnitMeasureField(int32_t kind = KIV_FIELD_UNIT_MEASURE) : CKivDataField(kind) {}
    [[nodiscard]] CKivBaseField* Clone() const override;
    CKivUnitMeasureField* AsUnitMeasureField() override { return this; }
};

class CKivDateField : public CKivDataField
{
public:
    explicit CKivDateField(int32_t kind = KIV_FIELD_DATE) : CKivDataField(kind) {}
    [[nodiscard]] CKivBaseField* Clone() const override;
    CKivDateField* AsDateField() override { return this; }
};

// A data field that starts as display only (17), and the display field (18) made from it.
class CKivViewField : public CKivDataField
{
public:
    explicit CKivViewField(int32_t kind = KIV_FIELD_VIEW);
    [[nodiscard]] CKivBaseField* Clone() const override;
    CKivViewField* AsViewField() override { return this; }
};

class CKivDisplayField : public CKivViewField
{
public:
    CKivDisplayField();
    [[nodiscard]] CKivBaseField* Clone() const override;
    CKivDisplayField* AsDisplayField() override { return this; }
};

// Fields without a value: trim (6), control (7), page holder (14) and page (13).
class CKivTrimField : public CKivBaseField
{
public:
    CKivTrimField() : CKivBaseField(KIV_FIELD_TRIM) {}
    [[nodiscard]] CKivBaseField* Clone() const override;
    CKivTrimField* AsTrimField() override { return this; }
};

class CKivControlField : public CKivBaseField
{
public:
    CKivControlField() : CKivBaseField(KIV_FIELD_CONTROL) {}
    [[nodiscard]] CKivBaseField* Clone() const override;
    CKivControlField* AsControlField() override { return this; }
};

class CKivPageHolderField : public CKivBaseField
{
public:
    CKivPageHolderField() : CKivBaseField(KIV_FIELD_PAGE_HOLDER) {}
    [[nodiscard]] CKivBaseField* Clone() const override;
    CKivPageHolderField* AsPageHolderField() override { return this; }
};

class CKivPageField : public CKivBaseField
{
public:
    CKivPageField() : CKivBaseField(KIV_FIELD_PAGE) {}
    [[nodiscard]] CKivBaseField* Clone() const override;
    CKivPageField* AsPageField() override { return this; }

    // A flag kept for the host tools.
    bool GetPageFlag() const { return m_pageFlag; }
    void SetPageFlag(bool flag) { m_pageFlag = flag; }

private:
    bool m_pageFlag = false;
};
