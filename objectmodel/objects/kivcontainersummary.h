#pragma once

#include "objectmodel/core/kvfobject.h"
#include "platform/ncmn/gnlist.h"

// The summary lists of guides, applications, packing lists and web services. A list holds
// pointers to containers (every kind derives from CKivNamedObject and is deleted through
// its virtual destructor). Free and the destructor only forget the items, so a list may
// hold items that another list owns; FreeAll deletes them.
class CKivContainerSummaryList : public CGNList
{
public:
    CKivContainerSummaryList() : CGNList(10, 10) {}

    // Appends the item itself; the list then holds it.
    bool AddItemPtr(CKivNamedObject* item) { return CGNList::AddItem(item); }
    // Deletes every item, then empties the list.
    void FreeAll();
};

class CKivGuideSummaryList : public CKivContainerSummaryList
{
};

class CKivAppSummaryList : public CKivContainerSummaryList
{
};

class CKivPackSummaryList : public CKivContainerSummaryList
{
};

class CKivWebServiceSummaryList : public CKivContainerSummaryList
{
};
