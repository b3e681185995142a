/*
 * The lookup starts from the module that MFC currently uses for resources.
 */
#include "picker/relatedstrings.h"

#include "foundation/nresource.h"
#include "platform/mfc/afxmodule.h"

CString LoadRelatedString(UINT id)
{
    return NResource(AfxGetResourceHandle(), 0).LoadStringA(id);
}
