#pragma once

#include "platform/kivapi/server/kivembedded.h"

// Puts the server's distributed mapping and pool forms, named by KIV_SERVER_INFO_DIST_MAP_FORM
// and KIV_SERVER_INFO_DIST_POOL_FORM, with the fields that mappings and pools are kept in: ordinary forms whose entries
// the entry calls find, make and change. A form of the same name is replaced; an item that
// names no form gives none.
void KivEmbeddedPutDistributedForms(CKivEmbeddedModel& model);
