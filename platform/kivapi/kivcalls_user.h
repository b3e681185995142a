#pragma once

#include <cstdint>

#include "platform/kivapi/kivrec_core.h"
#include "platform/kivapi/kivrec_server.h"
#include "platform/kivapi/kivrec_user.h"

// Client API calls on the server's users, with the conventions of kivcalls.h.

// The users of a list kind (KIV_USER_LIST_*), in name order, each with its licences: the
// registered users with their notification mechanism and e-mail address (an empty text when
// they have none), the connected users with their connect and last access times and the
// licence type each works under now; kind 0 answers the calling user alone, with all of it.
// The list is released with ClientApiFreeLicenseList. Another kind fails with
// KIV_EMBEDDED_MSG_BAD_USER_LIST. The reserved word is taken as given.
[[nodiscard]] int32_t ClientApiGetListUser(CKivControlStruct* control, uint32_t kind, uint32_t reserved, KivUserList* out,
    KivStatusList* status);
