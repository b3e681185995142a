/*
 * Loads resources by pointing the class library's current resource handle at the localized module
 * for the length of a load, or for the life of an object built with the switch flag. The handle
 * put back is the one given to the constructor, not the one current at the time of the call, so
 * the caller has to pass the handle it wants in force afterwards.
 */
#include "foundation/nresource.h"

#include <cstdarg>

#include "foundation/vorlixmodule.h"
#include "platform/mfc/afxcmn.h"
#include "platform/mfc/afxmodule.h"

NResource::NResource(HINSTANCE restoreHandle, int switchHandle)
    : m_hRestore(restoreHandle)
    , m_bSwitch(switchHandle)
{
    if (m_bSwitch) {
        AfxSetResourceHandle(GetLocalizedResourceHandle());
    }
}

NResource::~NResource()
{
    if (m_bSwitch) {
        AfxSetResourceHandle(m_hRestore);
    }
}

CString NResource::LoadStringA(UINT id)
{
    AfxSetResourceHandle(GetLocalizedResourceHandle());
    CString text;
    text.LoadString(id);
    AfxSetResourceHandle(m_hRestore);
    return text;
}

CString NResource::Format(UINT formatId, ...)
{
    AfxSetResourceHandle(GetLocalizedResourceHandle());
    CString format;
    format.LoadString(formatId);
    CString text;
    va_list arguments;
    va_start(arguments, formatId);
    // The arguments have to match the placeholders of the loaded string, in number and type, in
    // every language it exists in.
    text.FormatV(format, arguments);
    va_end(arguments);
    AfxSetResourceHandle(m_hRestore);
    return text;
}

HICON NResource::LoadIconA(UINT id)
{
    const LPCSTR name = MAKEINTRESOURCEA(id);
    HICON icon = ::LoadIconA(GetLocalizedResourceHandle(), name);
    HINSTANCE own = GetLibraryModuleHandle();
    if (icon == nullptr && own != nullptr) {
        // The library's own module holds what its localized resource library lacks.
        icon = ::LoadIconA(own, name);
    }
    return icon;
}

int NResource::CreateImageList(CImageList* list, UINT bitmapId, int cx, int grow, COLORREF mask)
{
    // Tested before the switch, so this return leaves the current handle alone.
    if (list == nullptr) {
        return 0;
    }
    AfxSetResourceHandle(GetLocalizedResourceHandle());
    const int created = list->Create(bitmapId, cx, grow, mask);
    AfxSetResourceHandle(m_hRestore);
    return created;
}
