// Error numbers of the encryption layer. Its functions return 0 for success or one of the
// message numbers: KIV_MSG_NO_MEMORY (an allocation failed), KIV_MSG_BAD_ARGUMENT (a hash text
// too short or a password too long to check), kCryptPasswordMismatch and the kCrypt* numbers
// from 9004 on.
#pragma once

// The table of message numbers is constants only: no code of the run-time layer comes with it.
#include "platform/ncmn/gnmessages.h"
