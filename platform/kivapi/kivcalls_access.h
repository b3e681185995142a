#pragma once

#include <cstdint>

#include "platform/kivapi/kivrec_entry.h"
#include "platform/kivapi/kivrec_group.h"
#include "platform/kivapi/kivrec_server.h"

// Client API calls on the server's groups and the roles of its applications, with the
// conventions of kivcalls.h.

// The server's groups in its order (user null or empty), or the groups of the given user,
// whose password must be given with it (a wrong one fails with 173).
[[nodiscard]] int32_t ClientApiGetListGroup(CKivControlStruct* control, const char* user, const char* password,
    KivGroupInfoList* out, KivStatusList* status);

// The roles of an application (user null or empty), or those of them that the given user
// holds, the user's password given with it (a wrong one fails with 173). An application that
// the server does not hold fails with 8050.
[[nodiscard]] int32_t ClientApiGetListRole(CKivControlStruct* control, const char* application, const char* user,
    const char* password, KivRoleInfoList* out, KivStatusList* status);
