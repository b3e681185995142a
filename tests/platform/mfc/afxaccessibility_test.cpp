// A window's object for screen readers: its answers come from the window's virtuals, a window
// may forget its pointer to it, and the object outlives the window for a reader that holds it,
// released once (the sanitizer build sees a leak or a second release).
#include "platform/mfc/afxctrl.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/mfc/afxapp.h"

namespace afxaccessibility_test {

std::u16string Take(BSTR text) {
    std::u16string result = text ? std::u16string(text, SysStringLen(text)) : u"(null)";
    SysFreeString(text);
    return result;
}

// A button whose value is a text its owner sets, and which forgets its object as it goes.
class CSpokenButton : public CButton {
public:
    CSpokenButton() { EnableActiveAccessibility(); }
    CString m_message;

    HRESULT get_accValue(VARIANT, BSTR* value) override {
        int length = MultiByteToWideChar(CP_ACP, 0, m_message, -1, nullptr, 0);
        *value = SysAllocStringLen(nullptr, static_cast<UINT>(length - 1));
        MultiByteToWideChar(CP_ACP, 0, m_message, -1, *value, length);
        return S_OK;
    }
    void OnDestroy() {
        CButton::OnDestroy();
        m_pStdObject = nullptr;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CSpokenButton, CButton)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

TEST(Accessibility, AReaderAsksTheWindowAndKeepsItsObjectPastTheWindow) {
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "parent", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr));
    CSpokenButton button;
    ASSERT_TRUE(button.Create("Caf\xC3\xA9", BS_PUSHBUTTON | WS_VISIBLE, CRect(0, 0, 80, 20), &parent, 1));
    button.m_message = "Details \xE2\x82\xAC";

    IAccessible* object = nullptr;
    ASSERT_EQ(AccessibleObjectFromWindow(button, OBJID_CLIENT, &object), S_OK);
    EXPECT_EQ(button.m_pStdObject, object);
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR text = nullptr;
    EXPECT_EQ(object->get_accName(self, &text), S_OK);
    EXPECT_EQ(Take(text), u"Caf\u00E9");
    EXPECT_EQ(object->get_accValue(self, &text), S_OK);
    EXPECT_EQ(Take(text), u"Details \u20AC");
    IAccessible* again = nullptr;
    ASSERT_EQ(AccessibleObjectFromWindow(button, OBJID_CLIENT, &again), S_OK);
    EXPECT_EQ(again, object) << "one object per window";
    again->Release();

    button.DestroyWindow();
    EXPECT_EQ(button.m_pStdObject, nullptr);
    EXPECT_EQ(object->get_accName(self, &text), E_FAIL) << "the window is gone";
    EXPECT_EQ(text, nullptr);
    object->Release();

    CButton plain;
    ASSERT_TRUE(plain.Create("Plain", BS_PUSHBUTTON, CRect(0, 0, 80, 20), &parent, 2));
    EXPECT_EQ(AccessibleObjectFromWindow(plain, OBJID_CLIENT, &object), E_FAIL) << "not enabled";
    EXPECT_EQ(object, nullptr);
}

}  // namespace afxaccessibility_test
