// Interim forms of the value's display text and of the currency text split. The regional
// display text and the currency parser replace both; nothing else lives in this file.

#include "objectmodel/values/kvfvalue.h"

void CKivValueStruct::GetDisplayText(CGNString& out) const
{
    out.Empty();
    switch (m_value.dataType) {
    case KIV_DATA_TYPE_KEYWORD:
    case KIV_DATA_TYPE_INTEGER:
    case KIV_DATA_TYPE_TIME:
    case KIV_DATA_TYPE_DATE:
    case KIV_DATA_TYPE_TIME_OF_DAY:
        out.sprintf("%d", m_value.u.intVal);
        break;
    case KIV_DATA_TYPE_ENUM:
    case KIV_DATA_TYPE_BITMASK:
    case KIV_DATA_TYPE_ULONG:
        out.sprintf("%u", m_value.u.ulongVal);
        break;
    case KIV_DATA_TYPE_REAL:
        out.sprintf("%.*f", m_precision < 0 ? 6 : m_precision, m_value.u.realVal);
        break;
    case KIV_DATA_TYPE_NULL:
        break;
    default:
        out = GetTextRef();
        break;
    }
}

void KivSplitCurrencyText(const CGNString& text, CGNString& amount, CGNString& code)
{
    CGNString trimmed;
    text.LeftRightTrim(trimmed);
    const int blank = trimmed.Find(' ');
    if (blank < 0) {
        amount = trimmed;
        code.Empty();
        return;
    }
    amount.CopyNBytes(trimmed.CStr(), blank);
    code = trimmed.CStr() + blank + 1;
    code.Trim();
}
