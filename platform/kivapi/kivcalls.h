#pragma once

#include <cstdint>

#include "platform/kivapi/kivrec_core.h"
#include "platform/kivapi/kivrec_server.h"
#include "platform/ncmn/gnmessages.h"

// Client API calls on a server. Each takes the control record first and fills the status
// list last; it returns 0 for success, 1 for a warning and 2 or more for an error. Results
// come back in out records that the call empties first and the caller frees with the free
// routine of their kind. A call whose server, user or password is not accepted answers an
// error status, return code 2 and no data.

// The values of the requested server-information items, in the order asked. An item that
// the server does not give fails the call with KIV_MSG_UNKNOWN_INFO_ITEM.
[[nodiscard]] int32_t ClientApiGetServerInfo(CKivControlStruct* control, const KivUnsignedIntList* items,
    KivServerInfoList* out, KivStatusList* status);

// Stores the values of the given server-information items; the server answers them to
// every later read.
[[nodiscard]] int32_t ClientApiSetServerInfo(CKivControlStruct* control, const KivServerInfoList* items,
    KivStatusList* status);

// Checks the control record's user and password and answers the user's three flags;
// any flag pointer may be null.
[[nodiscard]] int32_t ClientApiVerifyUser(CKivControlStruct* control, char* flag1, char* flag2, char* flag3,
    KivStatusList* status);

// The values of the requested server items, in the order asked.
[[nodiscard]] int32_t ClientApiQueryServerItems(CKivControlStruct* control, const KivUnsignedIntList* items,
    KivServerItemList* out, KivStatusList* status);

// The containers of the given types (every type when the list is empty); with owner records
// given, only the containers that have one of them. The filter word, changedSince and the
// option are taken as given.
[[nodiscard]] int32_t ClientApiGetListContainer(CKivControlStruct* control, uint32_t changedSince,
    const KivUnsignedIntList* types, uint32_t ownerFilter, const KivContainerOwnerList* owners,
    int32_t option, KivContainerInfoList* out, KivStatusList* status);
