#include "objectmodel/server/kivcallbracket.h"

int32_t* KivApiTimeCounter()
{
    return CGNLclSt::Instance()->GetLocalVariable("cumm_kivtime");
}

void KivTakeApiStatus(CKivStatusList* target, const KivStatusList& status)
{
    if (target != nullptr) {
        target->SetFromApi(status);
    }
}
