// Where the library's compiled help file is, and how it is shown. The help file ("vorlix.chm",
// string 50000) is looked for beside the host's program for the user's language. Clients of
// type 3 use a temporary copy of it instead, which the host makes with UpdateVorlixHelpLocation
// and removes with CleanUpVorlixHelpFile.
#pragma once

#include "platform/win32/wintypes.h"

// The help file for the user's default language, found anew at each call; null when none is
// found. Clients of type 3: the help copy's path (empty before the host made one).
const char* GetHelpFilePath();
// The help file followed by the part that holds the What's-This popups (string 50001); null when
// no help file is found, and always for clients of type 3.
const char* GetWhatsThisHelpPath();

// The kind of client the host is; 0 until set.
void SetClientType(int type);
int GetClientType();

// Clients of type 3 only: when the wanted language (the global locale's, or the user's default
// when useUserLanguage is nonzero) differs from languageId, finds the help file for it and copies
// it into the temporary folder; languageId becomes the wanted language once the copy is made, so
// that a failed attempt is tried again on the next call.
void UpdateVorlixHelpLocation(ULONG& languageId, int useUserLanguage);
// Clients of type 3 only: deletes the temporary copy of the help file, when one was made.
void CleanUpVorlixHelpFile();

// HTML Help's HtmlHelpA, loaded on first use (from the path registered for the HTML Help control,
// else "hhctrl.ocx"); when it cannot be loaded, every call answers null and no further load is
// tried.
HWND NHtmlHelp(HWND caller, const char* file, UINT command, DWORD_PTR data);
