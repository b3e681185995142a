// Movable global memory and the clipboard of the process. A window opens the clipboard (one
// opener at a time), empties it to take it over, and puts data in it by format; the clipboard
// then owns that memory and frees it when it is next emptied. Data read from it stays the
// clipboard's.
#pragma once
#include "platform/win32/wintypes.h"

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

// Null when out of memory. GlobalFree returns null on success, the handle on failure (a block
// that is still locked is freed all the same, as on Windows).
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
LPVOID GlobalLock(HGLOBAL memory);
BOOL GlobalUnlock(HGLOBAL memory);  // FALSE once the block is no longer locked
SIZE_T GlobalSize(HGLOBAL memory);
HGLOBAL GlobalFree(HGLOBAL memory);

constexpr UINT CF_TEXT = 1;
constexpr UINT CF_UNICODETEXT = 13;

// FALSE (ERROR_ACCESS_DENIED) while another window holds it open.
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
// Frees what the clipboard holds and makes the opener its owner.
BOOL EmptyClipboard();
// Only while open; the clipboard takes the memory and frees what the format held (null on failure,
// when the memory stays the caller's).
HANDLE SetClipboardData(UINT format, HANDLE memory);
// Only while open; null when the format is not there.
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
HWND GetClipboardOwner();
