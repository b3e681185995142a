/*
 * Treats a web service as a container whose texts and values are references, each found by its
 * type code. Loading and saving are left to the container, with all reference types requested on
 * load. Some codes may occur several times: AddText appends another, GetAllValues collects them,
 * and SetText reduces them to one.
 */
#include "objectmodel/objects/kivwebservice.h"

#include "platform/ncmn/gnassert.h"
#include "platform/ncmn/mbstring.h"

namespace {

const char* const kSource = "kivwebservice";

} // namespace

CKivWebService::CKivWebService()
{
    SetType(kKivContainerWebService);
}

CKivWebService::CKivWebService(const CKivWebService& summary, CKivFromSummary)
{
    SetType(kKivContainerWebService);
    TakeSummaryParts(summary);
    if (summary.GetOwnerCount() > 0) {
        SetSingleOwnerName(summary.GetOwnerName(0));
    }
}

CKivWebService::~CKivWebService() = default;

bool CKivWebService::LoadFromServer(CKivServer* server, const char* name, CKivStatusList* status)
{
    return CKivContainer::LoadFromServer(name, kKivRefAll, server, status);
}

bool CKivWebService::SaveToServer(CKivServer* server, CKivStatusList* status, bool create)
{
    GiveReferencesPermissionGroups();
    return CKivContainer::SaveToServer(server, status, create);
}

void CKivWebService::SetValueText(const char* text)
{
    // Changes the first such reference in place, so it keeps its position in the list.
    if (CKivReferenceItem* item = FindReference(kKivWsValue)) {
        item->GetValue().SetCharValue(text, true);
    } else {
        AddText(kKivWsValue, text);
    }
}

void CKivWebService::GetValue(CKivValueStruct& out) const
{
    // The reference that SetValueText sets.
    out.SetNull();
    if (const CKivReferenceItem* item = FindReference(kKivWsValue)) {
        out = item->GetValue();
    }
}

void CKivWebService::GetAllValues(uint32_t code, CKivValueList& out) const
{
    out.Free();
    const CKivReferenceList& references = GetReferenceList();
    // Nothing is deleted here, so the search goes on behind the last match.
    for (int i = references.IndexOfType(code); i >= 0; i = references.IndexOfType(code, i + 1)) {
        if (!out.AddValue(references.GetAt(i)->GetValue())) {
            CGN_REPORT(kSource);
        }
    }
}

void CKivWebService::AddText(uint32_t code, const char* text)
{
    // Data type 1 makes the item a value reference, since only 0 stands for an object name.
    if (CKivReferenceItem* item = GetReferenceList().AppendNew(code, 1)) {
        item->GetValue().SetCharValue(text, true);
    }
}

void CKivWebService::RemoveAll(uint32_t code)
{
    GetReferenceList().DeleteType(code);
}

bool CKivWebService::GetText(uint32_t code, CGNString& out) const
{
    const CKivReferenceItem* item = FindReference(code);
    if (item == nullptr) {
        return false;
    }
    out = item->GetValue().GetTextRef();
    return true;
}

void CKivWebService::SetText(uint32_t code, const char* text)
{
    // The old references are deleted first, so text must not point into one of them. The new one
    // goes to the end of the list.
    RemoveAll(code);
    AddText(code, text);
}

void CKivWebService::SetSingleOwnerName(const char* name)
{
    // Zero-filled, so a name cut to fit still ends with a zero.
    KivNameType entry = {};
    mbstrncpy(entry, name != nullptr ? name : "", sizeof entry - 1);
    const KivNameList names{1, &entry};
    SetOwnerNamesFromApi(names);
}
