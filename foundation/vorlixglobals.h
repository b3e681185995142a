// The library's global objects. vorlixmodule.cpp builds them at load in the order below and
// destroys them at unload in the reverse order; the library's entry routine runs after the last is
// built and before the first is destroyed. The message catalogue (CKivMessageCatalog::Instance)
// is built right after the trace.
#pragma once

#include "foundation/nmessagestation.h"
#include "foundation/ntrace.h"
#include "platform/mfc/afxstring.h"
#include "platform/ncmn/gnstring.h"

// The dummy file name that the folder picker puts into its hidden file-name box: "dwr".
extern const CString g_strFolderPickerFileName;
// The help file's temporary copy, for clients of type 3.
extern CGNString g_strHelpCopyPath;
// The one station of the message pumps, with a period of 250 ms.
extern NMessageStation g_MessageStation;
// The What's-This part of the help file, and the help file, found anew at each help request.
extern CGNString g_strWhatsThisHelpPath;
extern CGNString g_strHelpFilePath;
// The library's trace: lines 1, 2 ... in "Debug" of the host's profile, switched on by "Trace".
extern NTrace g_Trace;

// The kind of client the host is (SetClientType); 0 until set.
extern int g_nClientType;
