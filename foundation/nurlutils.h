// URL routines of the hosts' web content: percent-encoding of URL texts and form values, opening
// a web page in the user's browser, and navigating the system's browser object to a page by an
// HTTP POST of form fields. Only web pages are opened or posted to: an "http" or "https" URL with
// a host and no control characters; anything else (a program, a local file, another scheme) is
// refused and nothing is started.
#pragma once

#include "platform/mfc/afxstring.h"
#include "platform/ncmn/gnlist.h"
#include "platform/win32/exdisp.h"

// Replaces in place every byte of the text but ASCII letters, digits and '/' by '%' and two
// upper-case hexadecimal digits, or by 'x' when encode is 0. 1 when a byte was replaced.
int NEncodeURL(CString* text, int encode);

// Opens the web page in the user's browser: through the shell's "open", else by starting the
// program registered for ".htm" files with the URL as its one argument. Above 32 on success; a
// refused URL gives SE_ERR_ACCESSDENIED.
HINSTANCE NGotoURL(CString& url, int showCommand);

// The value for a URL parameter: one pair of enclosing double quotes dropped, "%3D" and "%2C"
// made "=" and "," again, then in UTF-8 with every byte but ASCII letters and digits written as
// '%' and two upper-case hexadecimal digits. Allocated with new[] (release with delete[]); an
// empty text for a null or empty value, null only when memory runs out.
[[nodiscard]] char* EncodeDvURLParameterValue(const char* value);

// Posts the items ("name=value" texts; one without '=' adds nothing but the "&" that follows it
// when it is not the last) and, when CH is not 0, "CH=<CH>" to the URL. Every value is
// percent-encoded: as EncodeDvURLParameterValue does when encodeAll is 1 or the name is "pwd",
// else its UTF-8 bytes as they are. The browser is made when none is given. The result code of
// the navigation; E_INVALIDARG for a refused URL, E_OUTOFMEMORY when memory runs out.
LONG URLNavigateByPOST(const char* url, const CGNStringList& items, IWebBrowserApp* browser, ULONG CH, int encodeAll);
// Posts the body, with "&enc=UTF-8" added, as form data in UTF-8 and makes the browser visible.
LONG URLNavigateByPOST(const char* url, const char* body, IWebBrowserApp* browser);
