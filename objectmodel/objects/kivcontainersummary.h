#pragma once

#include "objectmodel/core/kvfobject.h"
#include "platform/ncmn/gnlist.h"

class CKivApplication;
class CKivContainer;
class CKivPackingList;
class CKivWebService;

// The summary lists of guides, applications, packing lists and web services. A list holds
// pointers to containers (every kind derives from CKivNamedObject and is deleted through
// its virtual destructor). Free and the destructor only forget the items, so a list may
// hold items that another list owns; FreeAll deletes them.
class CKivContainerSummaryList : public CGNList
{
public:
    CKivContainerSummaryList() : CGNList(10, 10) {}

    // Deletes every item, then empties the list.
    void FreeAll();

protected:
    // Appends the item itself; the list then holds it.
    [[nodiscard]] bool AddItemPtr(CKivNamedObject* item) { return CGNList::AddItem(item); }
};

// A summary list of one container kind. The copies that it adds are the kind's summary
// copies (for guides, whole copies); the names order and find the items.
template <class T>
class CKivContainerSummaryListOf : public CKivContainerSummaryList
{
public:
    // Append a copy of the item, or the item itself, which the list then holds.
    [[nodiscard]] bool AddItem(const T& item);
    [[nodiscard]] bool AddItemPtr(T* item) { return CKivContainerSummaryList::AddItemPtr(item); }
    // Inserts a copy before the first item whose name is not below the item's (byte order
    // when exact, else collation), so a new item goes before equal names; else appends.
    [[nodiscard]] bool InsertSorted(const T& item, bool exact);
    // Inserts a copy at index (0 ... count); false (nothing kept) for another index.
    [[nodiscard]] bool InsertAt(int index, const T& item);
    // Deletes the item at index; nothing outside the list.
    void DeleteAt(int index);
    // The first item from start on whose name equals the name and whose skip flag is clear;
    // index is left alone when there is none.
    bool FindFrom(const char* name, int& index, int start, bool exact) const;
    // Null outside the list.
    T* GetAt(int index) const { return static_cast<T*>(GetItem(index)); }

private:
    static T* MakeCopy(const T& item);
};

extern template class CKivContainerSummaryListOf<CKivContainer>;
extern template class CKivContainerSummaryListOf<CKivApplication>;
extern template class CKivContainerSummaryListOf<CKivPackingList>;
extern template class CKivContainerSummaryListOf<CKivWebService>;

class CKivGuideSummaryList : public CKivContainerSummaryListOf<CKivContainer>
{
};

class CKivAppSummaryList : public CKivContainerSummaryListOf<CKivApplication>
{
};

class CKivPackSummaryList : public CKivContainerSummaryListOf<CKivPackingList>
{
};

class CKivWebServiceSummaryList : public CKivContainerSummaryListOf<CKivWebService>
{
};
