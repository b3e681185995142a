/*
 * Finds the root from the first character alone: "\docs\a" gives "/", "docs/a" gives "".
 */
#include "platform/mfc/afxpath.h"

void AfxGetRoot(LPCSTR path, CString& root) {
    root = path && (path[0] == '/' || path[0] == '\\') ? "/" : "";
}
