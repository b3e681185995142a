/*
 * Serves accessibility value queries with the owner's text, converted from the ANSI code page into
 * a newly allocated BSTR.
 */
#include "foundation/accessiblebutton.h"

#include "platform/win32/winnls.h"

IMPLEMENT_DYNAMIC(CAccessibleButton, CButton)

BEGIN_MESSAGE_MAP(CAccessibleButton, CButton)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CAccessibleButton::CAccessibleButton()
{
    EnableActiveAccessibility();
}

HRESULT CAccessibleButton::get_accValue(VARIANT, BSTR* value)
{
    if (value == nullptr) {
        return E_POINTER;
    }
    // With -1 as input length the count includes the NUL: "Send" gives 5, so the BSTR gets 4
    // characters plus the terminator SysAllocStringLen adds.
    const int length = ::MultiByteToWideChar(CP_ACP, 0, m_strAccessMsg, -1, nullptr, 0);
    *value = ::SysAllocStringLen(nullptr, static_cast<UINT>(length > 0 ? length - 1 : 0));
    if (*value == nullptr) {
        return E_OUTOFMEMORY;
    }
    if (length > 1) {
        ::MultiByteToWideChar(CP_ACP, 0, m_strAccessMsg, -1, *value, length);
    }
    return S_OK;
}

void CAccessibleButton::OnDestroy()
{
    CButton::OnDestroy();
    m_pStdObject = nullptr;
}
