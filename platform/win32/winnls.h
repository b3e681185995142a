// Code pages: the ANSI code page (CP_ACP) and UTF-8 (CP_UTF8) are both UTF-8 here, so the
// conversions go between UTF-8 and UTF-16. BSTRs are counted UTF-16 texts on the C heap.
#pragma once
#include "platform/win32/wintypes.h"

constexpr UINT CP_ACP = 0;
constexpr UINT CP_UTF8 = 65001;
constexpr DWORD MB_ERR_INVALID_CHARS = 0x00000008;
constexpr DWORD WC_ERR_INVALID_CHARS = 0x00000080;

// A length of -1 converts up to and including the terminating NUL. A size of 0 asks for the length
// the result needs. Invalid input becomes U+FFFD unless the flag asks to fail with
// ERROR_NO_UNICODE_TRANSLATION; a result that does not fit fails with ERROR_INSUFFICIENT_BUFFER.
// Other code pages fail with ERROR_INVALID_PARAMETER.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int length, LPWSTR buffer, int size);
// The default-character arguments must be null for UTF-8, as on Windows.
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR text, int length, LPSTR buffer, int size,
                        LPCSTR defaultChar, LPBOOL usedDefault);

using BSTR = WCHAR*;
using OLECHAR = WCHAR;
using LPCOLESTR = const OLECHAR*;
// A copy of the text (null for a null text) that SysFreeString releases; SysStringLen counts its
// UTF-16 units.
BSTR SysAllocString(LPCOLESTR text);
BSTR SysAllocStringLen(LPCOLESTR text, UINT length);
void SysFreeString(BSTR text);
UINT SysStringLen(BSTR text);
