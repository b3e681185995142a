#pragma once

#include "objectmodel/core/kvflist.h"
#include "objectmodel/definitions/kvfactn.h"
#include "platform/kivapi/kivrec_core.h"

// The work records of the related-objects search: what one step reads of an active link, a
// filter or an escalation (its name, the forms it is attached to and, for active links and
// filters, its actions and else actions). A step clears its record, sets the name, fills it
// with a fetch routine of CRelatedObjects and clears it again.

struct ActiveLinkStructREL
{
    ActiveLinkStructREL();
    // Sets the name: at most 254 bytes, never splitting a character; null empties it.
    void SetName(const char* objectName);

    char name[KIV_NAME_SIZE];
    CKivNameList forms;
    CKivActionList ifActions;
    CKivActionList elseActions;
};

struct FilterStructREL
{
    FilterStructREL();
    void SetName(const char* objectName);

    char name[KIV_NAME_SIZE];
    CKivNameList forms;
    CKivActionList ifActions;
    CKivActionList elseActions;
};

struct EscalationStructREL
{
    EscalationStructREL();
    void SetName(const char* objectName);

    char name[KIV_NAME_SIZE];
    CKivNameList forms;
};

// Each empties the name and every list of the record.
void ClearActiveLinkREL(ActiveLinkStructREL& record);
void ClearFilterREL(FilterStructREL& record);
void ClearFormListREL(EscalationStructREL& record);
