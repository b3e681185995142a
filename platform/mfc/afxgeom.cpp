/*
 * Orders a rectangle's edges by swapping, and hands intersection and union to the Win32 functions,
 * storing the result in the object.
 */
#include "platform/mfc/afxgeom.h"

#include <algorithm>

void CRect::NormalizeRect() {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
}

BOOL CRect::IntersectRect(const RECT* a, const RECT* b) { return ::IntersectRect(this, a, b); }

BOOL CRect::UnionRect(const RECT* a, const RECT* b) { return ::UnionRect(this, a, b); }
