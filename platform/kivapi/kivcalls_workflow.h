#pragma once

#include <cstdint>

#include "platform/kivapi/kivrec_core.h"
#include "platform/kivapi/kivrec_server.h"
#include "platform/kivapi/kivrec_values.h"

// Client API calls that list a server's workflow objects and run its direct SQL reads. The
// conventions of kivcalls.h hold.

// The names of the server's active links, filters or escalations, in the server's order:
// with a form name, only those attached to that form (an empty name keeps all); with
// changedSince above 0, only those changed at or after that time. The reserved word is
// taken as given.
int32_t ClientApiGetListActiveLink(CKivControlStruct* control, const char* formName,
    uint32_t changedSince, int32_t reserved, KivNameList* out, KivStatusList* status);
int32_t ClientApiGetListFilter(CKivControlStruct* control, const char* formName,
    uint32_t changedSince, int32_t reserved, KivNameList* out, KivStatusList* status);
int32_t ClientApiGetListEscalation(CKivControlStruct* control, const char* formName,
    uint32_t changedSince, int32_t reserved, KivNameList* out, KivStatusList* status);

// The rows of a SQL statement, at most maxRows of them when it is above 0, each a list of
// column values; rowCount receives their number.
int32_t ClientApiSqlQuery(CKivControlStruct* control, const char* statement, uint32_t maxRows,
    KivValueListList* rows, uint32_t* rowCount, KivStatusList* status);
