// The Win32 subset the library runs on, in one include.
#pragma once

#include "platform/win32/wintypes.h"
#include "platform/win32/commctrl.h"
#include "platform/win32/dlgres.h"
#include "platform/win32/wincrypt.h"
#include "platform/win32/winfile.h"
#include "platform/win32/wininet.h"
#include "platform/win32/winkernel.h"
#include "platform/win32/winmodule.h"
#include "platform/win32/winmsg.h"
#include "platform/win32/winprofile.h"
#include "platform/win32/winreg.h"
#include "platform/win32/winres.h"
#include "platform/win32/winshell.h"
#include "platform/win32/winsys.h"
#include "platform/win32/winthread.h"
#include "platform/win32/winuser.h"
