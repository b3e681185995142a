// Who runs the client process: the security identifier (SID) of the process user in binary and in
// text form, and the operating system's user name. Any thread may call them.
#pragma once

#include "platform/mfc/afxstring.h"
#include "platform/win32/winsys.h"

// 1 with *sid pointing to the SID of the process user; 0 when sid is null or the token cannot be
// read. The SID lies in storage of the library that stays valid until the process ends, so a
// pointer handed out never dangles, whatever the thread or later calls.
[[nodiscard]] int ClientGetBinarySid(void** sid);

// 1 with the SID's text ("S-1-22-1-1000") in buffer and its length, without the NUL, in *size; 0
// otherwise. A buffer smaller than 28 + 12 characters per sub-authority sets *size to that size and
// the thread's last error to ERROR_INSUFFICIENT_BUFFER.
[[nodiscard]] int ClientGetTextSid(char* buffer, ULONG* size);

// The text form of any valid SID, with the same contract as ClientGetTextSid.
[[nodiscard]] int ClientFormatTextSid(PSID sid, char* buffer, ULONG* size);

// The name of the user who runs the process (at most 256 characters).
CString ClientGetOSUserName();
