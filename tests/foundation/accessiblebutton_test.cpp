// The accessible button in a dialog made from a template: a screen reader asking the button for
// its value hears the text the owner set (nothing when none was set), for the button and every
// child alike; the button keeps its class's run-time name; and a reader that still holds the
// button's object after the dialog has closed gets a failure, not a dangling window, and releases
// the object once (the sanitizer build sees a leak or a second release).
#include "foundation/accessiblebutton.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/mfc/afxdialog.h"
#include "platform/win32/automation/automation.h"
#include "platform/win32/dlgres.h"
#include "platform/win32/oleacc.h"

namespace accessiblebutton_test {

constexpr uint32_t kTemplateId = 64101;
const DLGCONTROL kControls[] = {
    {"Button", "OK", IDOK, BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP, 0, 60, 40, 50, 14},
};
const DLGRESOURCE kTemplate = {kTemplateId, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 170, 62,
                               "Report", "MS Sans Serif", 8, kControls, 1, nullptr};

// A dialog whose OK button is the accessible button, with the value its owner gives.
class CReportDialog : public CDialog
{
public:
    explicit CReportDialog(const char* value)
        : m_value(value)
    {
        InitModalIndirect(&kTemplate);
    }

    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        m_button.SubclassDlgItem(IDOK, this);
        if (m_value != nullptr) {
            m_button.SetAccessMsg(m_value);
        }
        return TRUE;
    }

    CAccessibleButton m_button;

private:
    const char* m_value;
};

VARIANT Child(LONG id)
{
    VARIANT child;
    VariantInit(&child);
    child.vt = VT_I4;
    child.lVal = id;
    return child;
}

std::u16string Take(BSTR text)
{
    std::u16string result = text != nullptr ? std::u16string(text, SysStringLen(text)) : u"(null)";
    SysFreeString(text);
    return result;
}

struct ValueCase
{
    const char* value;  // null: never set
    std::u16string heard;
};

TEST(AccessibleButton, AReaderHearsTheOwnersTextUntilTheDialogCloses)
{
    const ValueCase cases[] = {
        {nullptr, u""},
        {"", u""},
        {"Login failed on server \"alpha\"", u"Login failed on server \"alpha\""},
        {"Caf\xC3\xA9 \xE2\x82\xAC", u"Caf\u00E9 \u20AC"},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.value != nullptr ? c.value : "(never set)");
        automation::Session session;
        CReportDialog dialog(c.value);
        IAccessible* object = nullptr;
        automation::OnDialog(kTemplateId, [&](HWND hwnd) {
            HWND button = automation::Control(hwnd, IDOK);
            ASSERT_EQ(CWnd::FromHandlePermanent(button), &dialog.m_button) << "the button is subclassed";
            ASSERT_EQ(AccessibleObjectFromWindow(button, OBJID_CLIENT, &object), S_OK);
            for (LONG child : {CHILDID_SELF, LONG{1}, LONG{7}}) {
                BSTR text = nullptr;
                EXPECT_EQ(object->get_accValue(Child(child), &text), S_OK);
                ASSERT_NE(text, nullptr) << "an empty value is an empty text";
                EXPECT_EQ(Take(text), c.heard);
            }
            BSTR name = nullptr;
            EXPECT_EQ(object->get_accName(Child(CHILDID_SELF), &name), S_OK);
            EXPECT_EQ(Take(name), u"OK");
            automation::Click(button);
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(dialog.m_button.m_pStdObject, nullptr) << "the window forgot its object as it went";
        BSTR text = nullptr;
        EXPECT_EQ(object->get_accValue(Child(CHILDID_SELF), &text), E_FAIL) << "the button is gone";
        EXPECT_EQ(text, nullptr);
        object->Release();
        EXPECT_EQ(dialog.m_button.GetAccessMsg(CString()), c.value != nullptr ? c.value : "");
    }
}

TEST(AccessibleButton, AnswersDirectlyAndKnowsItsClass)
{
    CAccessibleButton button;
    EXPECT_STREQ(button.GetRuntimeClass()->m_lpszClassName, "CAccessibleButton");
    EXPECT_TRUE(button.IsKindOf(RUNTIME_CLASS(CButton)));
    EXPECT_EQ(button.get_accValue(Child(CHILDID_SELF), nullptr), E_POINTER);
    button.SetAccessMsg("Details");
    BSTR text = nullptr;
    EXPECT_EQ(button.get_accValue(Child(CHILDID_SELF), &text), S_OK);
    EXPECT_EQ(Take(text), u"Details");
}

} // namespace accessiblebutton_test
