#pragma once

#include "objectmodel/core/kvflist.h"
#include "objectmodel/definitions/kvfactn.h"
#include "platform/kivapi/kivrec_core.h"
#include "platform/ncmn/gnstring.h"

// The work records of the related-objects search: what it reads of an active link, a filter or
// an escalation (its name, the forms it is attached to and, for active links and filters, its
// actions and else actions), and of a form. A record is cleared, given a name and filled by a
// fetch routine of CRelatedObjects; the search keeps a summary of each and lets it go.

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

// What the search reads of a form in one call: whether it is a join and its two members, the
// forms that its definition names (up to two, in order), and the status text of a failed read.
struct FormStructREL
{
    FormStructREL();
    void SetName(const char* objectName);

    char name[KIV_NAME_SIZE];
    bool isJoin;
    CKivNameType memberA;
    CKivNameType memberB;
    CKivNameList forms;
    CGNString statusText;
};

// Each empties the name and every list of the record.
void ClearActiveLinkREL(ActiveLinkStructREL& record);
void ClearFilterREL(FilterStructREL& record);
void ClearFormListREL(EscalationStructREL& record);
void ClearFormREL(FormStructREL& record);
