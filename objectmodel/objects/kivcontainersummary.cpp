#include "objectmodel/objects/kivcontainersummary.h"

void CKivContainerSummaryList::FreeAll()
{
    for (int i = 0; i < GetCount(); ++i) {
        delete static_cast<CKivNamedObject*>(GetItem(i));
    }
    Free();
}
