#pragma once

#include "objectmodel/core/kvfclist.h"
#include "objectmodel/objects/kivsummarystruct.h"

// Summary lists of forms, active links, escalations, filters and character menus: core lists
// of the summary records of the server's objects, which the host fills, with a name search,
// an insert in name order and a sort by name.
class CKivSchemaSummaryList : public CKivSummaryCoreList<CKivObjectSummaryStruct>
{
};

class CKivFilterSummaryList : public CKivSummaryCoreList<CKivObjectSummaryStruct>
{
};

class CKivActLinkSummaryList : public CKivSummaryCoreList<CKivObjectSummaryStruct>
{
};

class CKivEscalationSummaryList : public CKivSummaryCoreList<CKivEscalSummaryStruct>
{
};

class CKivMenuSummaryList : public CKivSummaryCoreList<CKivObjectSummaryStruct>
{
};
