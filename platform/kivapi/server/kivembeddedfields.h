#pragma once

#include "platform/kivapi/kivrec_core.h"
#include "platform/kivapi/kivrec_limit.h"
#include "platform/kivapi/kivrec_qual.h"
#include "platform/kivapi/server/kivembeddedforms.h"

// Converters between the field definitions of an embedded server's model and the client API
// records. The readers of qualifiers and limits return false for a part that the server does
// not keep; the writers build records of API blocks and return false when memory runs out
// (what they made is then released and the record left empty). Default values convert as every
// value does (kivembeddedvalue.h).

bool KivEmbeddedReadQualifier(const KivQualifierStruct& qualifier, CKivEmbeddedQualifier& out);
bool KivEmbeddedPutQualifier(const CKivEmbeddedQualifier& qualifier, KivQualifierStruct& out);

bool KivEmbeddedReadLimit(const KivFieldLimitStruct& limit, CKivEmbeddedLimit& out);
bool KivEmbeddedPutLimit(const CKivEmbeddedLimit& limit, KivFieldLimitStruct& out);

void KivEmbeddedReadDisplay(const KivDisplayInstanceList& list, CKivEmbeddedDisplay& out);
bool KivEmbeddedPutDisplay(const CKivEmbeddedDisplay& display, KivDisplayInstanceList& out);

// Takes over the checks that the entry calls make (maximum length, range) from the limit.
void KivEmbeddedApplyLimitChecks(CKivEmbeddedField& field);
