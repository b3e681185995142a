/*
 * Fills value lists, and lists of such lists, from their client API counterparts. SetFromApiList
 * wraps AssignFromApi, which drops the old items and adds the new ones in order; the outer list
 * fills each row through the row's own AssignFromApi.
 */
#include "objectmodel/values/kvfvaluelist.h"

#include "objectmodel/core/kvfmemory.h"
#include "platform/ncmn/gnassert.h"

namespace {

const char* const kSource = "kvfvaluelist";

} // namespace

CKivValueList* CKivValueList::SetFromApiList(const KivValueList* list)
{
    // A failure is only reported: the caller gets this either way, with the items added before it
    // still in the list.
    if (!AssignFromApi(list)) {
        CGN_REPORT(kSource);
    }
    return this;
}

bool CKivValueList::AssignFromApi(const KivValueList* list)
{
    Free();
    // A null source leaves the list empty and counts as success.
    if (list == nullptr || list->valueList == nullptr) {
        return true;
    }
    CKivValueStruct work;
    for (uint32_t i = 0; i < list->numItems; ++i) {
        work.SetFromApiValue(&list->valueList[i]);
        if (!AddValue(work)) {
            return false;
        }
    }
    return true;
}

CKivValueListList* CKivValueListList::SetFromApiList(const KivValueListList* list)
{
    if (!AssignFromApi(list)) {
        CGN_REPORT(kSource);
    }
    return this;
}

bool CKivValueListList::AssignFromApi(const KivValueListList* list)
{
    Free();
    if (list == nullptr || list->valueListList == nullptr) {
        return true;
    }
    // Each row is built in its place: a copy could not say that it came out whole.
    for (uint32_t i = 0; i < list->numItems; ++i) {
        auto* row = KivNew<CKivValueList>();
        // The row joins the list before it is filled, and is not filled if that fails. A row that
        // fails halfway stays in the list.
        if (!AdoptItem(row) || !row->AssignFromApi(&list->valueListList[i])) {
            return false;
        }
    }
    return true;
}
