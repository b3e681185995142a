#pragma once

#include <cstdint>

#include "platform/kivapi/kivrec_container.h"
#include "platform/kivapi/kivrec_core.h"
#include "platform/kivapi/kivrec_entry.h"
#include "platform/kivapi/kivrec_server.h"

// Client API calls that read and write whole container definitions (kivcalls.h gives the
// conventions). Every out pointer may be null: the call then does not answer that part.

// The definitions of the named containers (every container when the request is empty), one
// entry per name in every list asked for, in the order asked. A name that the server does
// not hold, or holds with a type outside the type list (when it is not empty), answers
// existence 0, empty parts and a warning (KIV_EMBEDDED_MSG_NO_CONTAINER). The filter word,
// the owner records and the option are taken as given.
int32_t ClientApiGetMultipleContainers(CKivControlStruct* control, uint32_t changedSince,
    const KivNameList* names, const KivUnsignedIntList* types, uint32_t filterWord,
    const KivContainerOwnerList* owners, uint32_t option, KivBooleanList* exist, KivNameList* outNames,
    KivPermissionListList* permissions, KivInternalIdListList* subadminGroups, KivContainerOwnerListList* ownerLists,
    KivTextList* labels, KivTextList* descriptions, KivUnsignedIntList* containerTypes,
    KivReferenceListList* references, KivTextList* helpTexts, KivNameList* ownerUsers, KivTimestampList* timestamps,
    KivNameList* lastChangedUsers, KivTextList* changeDiaries, KivPropListList* props, KivStatusList* status);
