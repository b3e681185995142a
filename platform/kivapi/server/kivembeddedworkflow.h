#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/kivapi/kivrec_core.h"
#include "platform/kivapi/kivrec_workflow.h"
#include "platform/kivapi/server/kivembedded.h"

// What the calls on active links, filters and escalations share: the name an object is asked
// by, the forms it is attached to, and the parts answered as new texts and id lists.

// A name field of a call as a string; empty for null.
std::string KivEmbeddedObjectName(const char* name);

// Takes the form attachment into the object: its connect type and its forms.
void KivEmbeddedReadForms(const KivWorkflowConnect& forms, CKivEmbeddedWorkflowObject& object);

// Builds the form attachment of API blocks; false when memory runs out (what was made stays in
// out for ClientApiFreeWorkflowConnect).
bool KivEmbeddedPutForms(const CKivEmbeddedWorkflowObject& object, KivWorkflowConnect& out);

// Builds an id list of API blocks; false when memory runs out.
bool KivEmbeddedPutIds(const std::vector<uint32_t>& ids, KivInternalIdList& out);

// A new API text; false when memory runs out.
bool KivEmbeddedPutNewText(const std::string& text, char*& out);

// Empties an out record of a call (null: the caller did not ask for it).
template <class Record>
void KivEmbeddedEmpty(Record* record)
{
    if (record != nullptr) {
        std::memset(record, 0, sizeof *record);
    }
}
