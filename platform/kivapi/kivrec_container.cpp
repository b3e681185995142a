/*
 * Releases container references and the lists that hold one inner list per container. The
 * list-of-lists routines all go through FreeListList and differ only in the array member and the
 * inner free routine they hand it. Ownership runs from the outer record to its array, from there
 * to the inner lists and then to their items, and it is released from the inside out.
 */
#include "platform/kivapi/kivrec_container.h"

#include "platform/kivapi/kivalloc.h"
#include "platform/kivapi/kivfree_util.h"

KIV_ASSERT_COUNTED_LIST(KivReferenceList, referenceList);
KIV_ASSERT_COUNTED_LIST(KivReferenceListList, referenceListList);
KIV_ASSERT_COUNTED_LIST(KivContainerOwnerListList, ownerListList);
KIV_ASSERT_COUNTED_LIST(KivPermissionListList, permissionListList);
KIV_ASSERT_COUNTED_LIST(KivInternalIdListList, idListList);
KIV_ASSERT_COUNTED_LIST(KivPropListList, propListList);

namespace {

// Frees each inner list of a list of lists with its own routine, then the array.
template <class Outer, class Inner>
void FreeListList(Outer* list, Inner* Outer::*items, void (*freeInner)(Inner*, bool), bool freeStruct)
{
    if (list == nullptr) {
        return;
    }
    // The member pointer yields the record's own array pointer, which KivFreeItems takes by
    // reference and sets to null. With three inner lists, freeInner runs on elements 0 to 2 and
    // the array is then released once.
    KivFreeItems(list->*items, list->numItems, freeInner);
    KivFinishRecord(list, freeStruct);
}

void FreeReference(KivReferenceStruct* reference, bool)
{
    KivApiRelease(reference->label);
    KivApiRelease(reference->description);
    // With data type 0 the union holds the characters of objectName, and freeing valueRef would
    // read them as pointers. Otherwise both parts are embedded in the reference, so they are
    // emptied in place.
    if (reference->dataType != 0) {
        ClientApiFreeInternalIdList(&reference->u.valueRef.groupIds, false);
        ClientApiFreeValue(&reference->u.valueRef.value, false);
    }
}

} // namespace

void ClientApiFreeReferenceList(KivReferenceList* list, bool freeStruct)
{
    if (list == nullptr) {
        return;
    }
    KivFreeItems(list->referenceList, list->numItems, FreeReference);
    KivFinishRecord(list, freeStruct);
}

void ClientApiFreeReferenceListList(KivReferenceListList* list, bool freeStruct)
{
    FreeListList(list, &KivReferenceListList::referenceListList, ClientApiFreeReferenceList, freeStruct);
}

void ClientApiFreeContainerOwnerListList(KivContainerOwnerListList* list, bool freeStruct)
{
    FreeListList(list, &KivContainerOwnerListList::ownerListList, ClientApiFreeContainerList, freeStruct);
}

void ClientApiFreePermissionListList(KivPermissionListList* list, bool freeStruct)
{
    FreeListList(list, &KivPermissionListList::permissionListList, ClientApiFreePermissionList, freeStruct);
}

void ClientApiFreeInternalIdListList(KivInternalIdListList* list, bool freeStruct)
{
    FreeListList(list, &KivInternalIdListList::idListList, ClientApiFreeInternalIdList, freeStruct);
}

void ClientApiFreePropListList(KivPropListList* list, bool freeStruct)
{
    FreeListList(list, &KivPropListList::propListList, ClientApiFreePropList, freeStruct);
}
