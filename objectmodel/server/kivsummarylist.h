#pragma once

#include "objectmodel/core/kvfclist.h"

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

class CKivEscalationSummaryList : public CKivCoreList
{
};

class CKivMenuSummaryList : public CKivCoreList
{
};
