// The modal loop of the login's dialogs that load from the localized resources.
#pragma once

#include "foundation/vorlixmodule.h"
#include "objectmodel/core/kvfmemory.h"
#include "platform/mfc/afxmodule.h"

// Runs the dialog's loop (run()) with the localized resource library current and puts back the
// handle that was current, which saved keeps meanwhile (the dialog makes it current again for the
// owner's texts). The end code; -1 when memory ran out, so that no exception reaches the host.
template <class Run>
INT_PTR RunLocalizedModal(HINSTANCE& saved, Run run)
{
    saved = AfxGetResourceHandle();
    AfxSetResourceHandle(GetLocalizedResourceHandle());
    const INT_PTR result = KivOnOutOfMemory(INT_PTR{-1}, run);
    AfxSetResourceHandle(saved);
    return result;
}
