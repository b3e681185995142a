#pragma once

#include "objectmodel/core/kvfclist.h"
#include "objectmodel/objects/kivsummarystruct.h"

// Summary lists of forms, active links, escalations, filters and character menus: core lists
// of the summary records of the server's objects, which the host fills.
class CKivSchemaSummaryList : public CKivCoreList
{
};

class CKivFilterSummaryList : public CKivCoreList
{
};

class CKivActLinkSummaryList : public CKivCoreList
{
};

// Summaries of escalations, kept in name order.
class CKivEscalationSummaryList : public CKivSummaryCoreList<CKivEscalSummaryStruct>
{
};

class CKivMenuSummaryList : public CKivCoreList
{
};
