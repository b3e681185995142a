/*
 * Empties variants, manages byte arrays and asks windows for their accessibility object. An array
 * is two heap blocks, header and data, freed together once its lock count is zero. Clearing a
 * variant goes through the same destroy call, so a locked array blocks that too.
 */
#include "platform/win32/oleauto.h"

#include <cstdlib>

void VariantInit(VARIANT* variant) {
    if (!variant) return;
    *variant = VARIANT{};
    variant->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANT* variant) {
    if (!variant) return E_INVALIDARG;
    if (variant->vt == VT_BSTR) SysFreeString(variant->bstrVal);
    if (variant->vt & VT_ARRAY) {
        HRESULT destroyed = SafeArrayDestroy(variant->parray);
        // Returns before the reset, so the variant still owns the locked array and can be cleared
        // again after unlocking.
        if (FAILED(destroyed)) return destroyed;
    }
    VariantInit(variant);
    return S_OK;
}

#include "platform/win32/oleacc.h"

HRESULT AccessibleObjectFromWindow(HWND window, LONG objectId, IAccessible** object) {
    if (!object) return E_POINTER;
    *object = reinterpret_cast<IAccessible*>(SendMessageA(window, WM_GETOBJECT, 0, objectId));
    return *object ? S_OK : E_FAIL;
}

SAFEARRAY* SafeArrayCreate(VARTYPE type, UINT dimensions, SAFEARRAYBOUND* bounds) {
    if (type != VT_UI1 || dimensions != 1 || !bounds) return nullptr;
    auto* array = static_cast<SAFEARRAY*>(std::calloc(1, sizeof(SAFEARRAY)));
    if (!array) return nullptr;
    // An empty array still gets one byte, so a null pointer here always means that memory ran out.
    array->pvData = std::calloc(bounds->cElements ? bounds->cElements : 1, 1);
    if (!array->pvData) {
        std::free(array);
        return nullptr;
    }
    array->cDims = 1;
    array->cbElements = 1;
    array->rgsabound[0] = *bounds;
    return array;
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE type, LONG lowerBound, ULONG count) {
    SAFEARRAYBOUND bound{count, lowerBound};
    return SafeArrayCreate(type, 1, &bound);
}

HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data) {
    if (!array || !data) return E_INVALIDARG;
    ++array->cLocks;
    *data = array->pvData;
    return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* array) {
    // Refuses an unlock without a matching lock, which would wrap the unsigned count and leave the
    // array impossible to destroy.
    if (!array || array->cLocks == 0) return E_INVALIDARG;
    --array->cLocks;
    return S_OK;
}

HRESULT SafeArrayDestroy(SAFEARRAY* array) {
    if (!array) return S_OK;
    if (array->cLocks) return DISP_E_ARRAYISLOCKED;
    std::free(array->pvData);
    std::free(array);
    return S_OK;
}
