// Accessibility: the object a window gives to a screen reader, which asks it for the name and
// the value of the window or of a child (CHILDID_SELF: the window itself). A window answers
// WM_GETOBJECT for OBJID_CLIENT with its object, a reference added for the asker; a window
// without one answers 0.
#pragma once
#include "platform/win32/oleauto.h"
#include "platform/win32/winuser.h"

constexpr UINT WM_GETOBJECT = 0x003D;
constexpr LONG OBJID_CLIENT = -4;
constexpr LONG CHILDID_SELF = 0;

struct IAccessible {
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;  // the object goes with its last reference
    // A new BSTR that the caller frees; null with S_FALSE when there is none.
    virtual HRESULT get_accName(VARIANT child, BSTR* name) = 0;
    virtual HRESULT get_accValue(VARIANT child, BSTR* value) = 0;

protected:
    ~IAccessible() = default;
};

// The window's object for the id, as a screen reader gets it (the caller releases it); E_FAIL
// when the window gives none.
HRESULT AccessibleObjectFromWindow(HWND window, LONG objectId, IAccessible** object);
