#include "platform/win32/oleauto.h"

void VariantInit(VARIANT* variant) {
    if (!variant) return;
    *variant = VARIANT{};
    variant->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANT* variant) {
    if (!variant) return E_INVALIDARG;
    if (variant->vt == VT_BSTR) SysFreeString(variant->bstrVal);
    VariantInit(variant);
    return S_OK;
}

#include "platform/win32/oleacc.h"

HRESULT AccessibleObjectFromWindow(HWND window, LONG objectId, IAccessible** object) {
    if (!object) return E_POINTER;
    *object = reinterpret_cast<IAccessible*>(SendMessageA(window, WM_GETOBJECT, 0, objectId));
    return *object ? S_OK : E_FAIL;
}
