// A push button whose accessibility value, what a screen reader asks for, is a text that its
// owner sets (the login error dialog gives its OK button the whole report this way).
#pragma once

#include "platform/mfc/afxctrl.h"

class CAccessibleButton : public CButton
{
    DECLARE_DYNAMIC(CAccessibleButton)

public:
    CAccessibleButton();

    void SetAccessMsg(CString text) { m_strAccessMsg = text; }
    CString GetAccessMsg(CString) const { return m_strAccessMsg; }

    // The value, for every child alike.
    HRESULT get_accValue(VARIANT child, BSTR* value) override;

protected:
    // The class library's pointer to the window's accessible object goes with the window.
    void OnDestroy();

    DECLARE_MESSAGE_MAP()

private:
    CString m_strAccessMsg;
};
