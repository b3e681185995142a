#include "objectmodel/values/kvfvaluelist.h"

CKivValueList* CKivValueList::SetFromApiList(const KivValueList* list)
{
    Free();
    if (list == nullptr || list->valueList == nullptr) {
        return this;
    }
    CKivValueStruct work;
    for (uint32_t i = 0; i < list->numItems; ++i) {
        work.SetFromApiValue(&list->valueList[i]);
        AddValue(work);
    }
    return this;
}

CKivValueListList* CKivValueListList::SetFromApiList(const KivValueListList* list)
{
    Free();
    if (list == nullptr || list->valueListList == nullptr) {
        return this;
    }
    CKivValueList work;
    for (uint32_t i = 0; i < list->numItems; ++i) {
        work.SetFromApiList(&list->valueListList[i]);
        AddList(work);
    }
    return this;
}
