// The class library's path routines. Paths are POSIX paths in which "\" is a separator too; the
// one root, which stands where Windows has a drive or a network share, is "/".
#pragma once
#include "platform/mfc/afxstring.h"

// The root of the path: "/" for a path that starts with a separator, else (a relative path, an
// empty or null one) an empty text.
void AfxGetRoot(LPCSTR path, CString& root);
