#include "platform/kivapi/server/kivembeddedworkflow.h"

#include <algorithm>

#include "platform/kivapi/kivalloc.h"
#include "platform/kivapi/server/kivembeddedcall.h"

std::string KivEmbeddedObjectName(const char* name)
{
    return name != nullptr ? KivEmbeddedText(name, KIV_NAME_SIZE) : std::string();
}

void KivEmbeddedReadForms(const KivWorkflowConnect& forms, CKivEmbeddedWorkflowObject& object)
{
    object.connectType = forms.type;
    object.forms.clear();
    const KivNameList* list = forms.formList;
    for (uint32_t i = 0; list != nullptr && list->nameList != nullptr && i < list->numItems; ++i) {
        object.forms.push_back(KivEmbeddedText(list->nameList[i], KIV_NAME_SIZE));
    }
}

bool KivEmbeddedPutForms(const CKivEmbeddedWorkflowObject& object, KivWorkflowConnect& out)
{
    out.type = object.connectType;
    out.formList = static_cast<KivNameList*>(KivApiAlloc(sizeof(KivNameList)));
    return out.formList != nullptr && KivEmbeddedPutNames(object.forms, out.formList);
}

bool KivEmbeddedPutIds(const std::vector<uint32_t>& ids, KivInternalIdList& out)
{
    if (ids.empty()) {
        return true;
    }
    out.internalIdList = static_cast<uint32_t*>(KivApiAllocArray(ids.size(), sizeof(uint32_t)));
    if (out.internalIdList == nullptr) {
        return false;
    }
    out.numItems = static_cast<uint32_t>(ids.size());
    std::copy(ids.begin(), ids.end(), out.internalIdList);
    return true;
}

bool KivEmbeddedPutNewText(const std::string& text, char*& out)
{
    out = KivApiStrDup(text.c_str());
    return out != nullptr;
}
