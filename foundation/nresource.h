// Loads strings, formatted messages, icons and image lists from the library's resource module
// (GetLocalizedResourceHandle: the localized resource library when one was found, else the
// library itself), falling back to the library's own resources for what the localized library
// lacks. The class library loads from its current resource handle: a load switches that handle to
// the resource module and then puts back the restore handle; an object built with the switch flag
// switches it for its whole life and puts the restore handle back when it is destroyed.
#pragma once

#include "platform/mfc/afxstring.h"
#include "platform/win32/wingdi.h"
#include "platform/win32/winuser.h"

class CImageList;

class NResource
{
public:
    NResource(HINSTANCE restoreHandle, int switchHandle);
    ~NResource();
    NResource(const NResource&) = default;
    NResource& operator=(const NResource&) = default;

    // Empty when no module holds the id.
    CString LoadStringA(UINT id);
    // The string of the id used as a printf format for the arguments.
    CString Format(UINT formatId, ...);
    // Null when no module holds the icon; the class library's current handle is not touched.
    HICON LoadIconA(UINT id);
    // CImageList::Create from the bitmap; nonzero on success.
    int CreateImageList(CImageList* list, UINT bitmapId, int cx, int grow, COLORREF mask);

private:
    HINSTANCE m_hRestore;
    int m_bSwitch;
};
