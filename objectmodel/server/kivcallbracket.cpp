#include "objectmodel/server/kivcallbracket.h"

int32_t* KivApiTimeCounter()
{
    return CGNLclSt::Instance()->GetLocalVariable("cumm_kivtime");
}
