// Shared by the tests of containers and their references.
#pragma once

#include "objectmodel/objects/kivreference.h"

namespace objectstest {

// A new reference item that holds a text value (type 32800, character data).
inline CKivReferenceItem* TextValueItem(const char* text)
{
    auto* item = new CKivReferenceItem;
    item->SetType(32800);
    item->SetDataType(1);
    item->GetValue().SetCharValue(text, false);
    return item;
}

}  // namespace objectstest
