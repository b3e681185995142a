#pragma once

#include "platform/mfc/afxstring.h"
#include "platform/win32/wintypes.h"
#include "resources/resource.h"

// The string of the id from the library's resources (the localized resource library's first);
// empty when none holds it.
CString LoadRelatedString(UINT id);
