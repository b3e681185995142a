/*
 * Converts a packing list's single reference list into one name list per object type and back, and
 * prepares the references for a save. Guides, applications, packing lists and web services share
 * one container reference type, so a marker reference before them tells the kinds apart and the
 * order of references carries meaning. One rule table drives both directions, which keeps
 * splitting and building in step.
 */
#include "objectmodel/objects/kivpackinglist.h"

#include "platform/ncmn/gnassert.h"

namespace {

const char* const kSource = "kvfpack";
constexpr int kLineOrphanContainer = 197;

// How each list is written into the references and read back from them.
struct CListRule
{
    uint32_t referenceType; // for container lists: the marker before them
    bool byLabel;           // a value reference named in its label
};

// The position is the OBJECT_TYPE value, so the rows must keep the order of that enum: row 10,
// GROUP, gives kKivRefGroup with the names in labels.
constexpr std::array<CListRule, KivObjectType::kFixedCount> kRules{{
    {kKivRefForm, false},
    {0, false},
    {kKivRefActiveLink, false},
    {kKivRefFilter, false},
    {kKivRefEscalation, false},
    {kKivRefMarkerGuides, false},
    {kKivRefMarkerFilterGuides, false},
    {kKivRefMarkerApplications, false},
    {kKivRefMarkerPackingLists, false},
    {kKivRefCharMenu, false},
    {kKivRefGroup, true},
    {kKivRefDistMapping, true},
    {kKivRefDistPool, true},
    {kKivRefMarkerWebServices, false},
}};

bool IsContainerList(int list)
{
    using namespace KivObjectType;
    return list == ACTIVE_LINK_GUIDE || list == FILTER_GUIDE || list == APPLICATION || list == PACKING_LIST
        || list == WEB_SERVICE;
}

// The list that a reference type fills; -1 for none. Markers and container references have
// lists of their own handling.
int ListOfType(uint32_t type)
{
    for (int list = 0; list < KivObjectType::kFixedCount; ++list) {
        // Form data has no reference type of its own; the 0 in its row would otherwise claim
        // references of type 0.
        if (list != KivObjectType::FORM_DATA && !IsContainerList(list) && kRules[list].referenceType == type) {
            return list;
        }
    }
    return -1;
}

int ListOfMarker(uint32_t type)
{
    for (int list = 0; list < KivObjectType::kFixedCount; ++list) {
        if (IsContainerList(list) && kRules[list].referenceType == type) {
            return list;
        }
    }
    return -1;
}

void AddReference(CKivReferenceList& references, uint32_t type, uint32_t dataType, const char* name, bool byLabel)
{
    // The item is appended before it is named, and a null name leaves it bare, as the markers
    // need.
    CKivReferenceItem* item = references.AppendNew(type, dataType);
    if (item == nullptr || name == nullptr) {
        return;
    }
    if (byLabel) {
        item->SetLabel(name);
    } else {
        item->SetObjectName(name);
    }
}

} // namespace

CKivPackingList::CKivPackingList()
{
    SetType(kKivContainerPackingList);
}

CKivPackingList::CKivPackingList(const CKivPackingList& summary, CKivFromSummary)
{
    SetType(kKivContainerPackingList);
    TakeSummaryParts(summary);
}

CKivPackingList::~CKivPackingList() = default;

bool CKivPackingList::LoadFromServer(CKivServer* server, const char* name, CKivStatusList* status)
{
    return CKivContainer::LoadFromServer(name, kKivRefAll, server, status);
}

bool CKivPackingList::SaveToServer(CKivServer* server, CKivStatusList* status, bool create)
{
    // Must come before the save so that the groups are part of what is written.
    GiveReferencesPermissionGroups();
    return CKivContainer::SaveToServer(server, status, create);
}

bool CKivPackingList::SplitReferencesByType(CKivPackingNameLists& lists) const
{
    for (CKivNameList& list : lists) {
        list.Free(true);
    }
    // The list that container references go to, set by the latest marker; -1 until one is seen.
    // Other references in between do not reset it: marker 32783, container A, a form, container B
    // puts both A and B into list 5.
    int containers = -1;
    const CKivReferenceList& references = GetReferenceList();
    for (int i = 0; i < references.GetCount(); ++i) {
        const CKivReferenceItem& item = *references.GetAt(i);
        const uint32_t type = item.GetType();
        if (type == kKivRefContainer) {
            if (containers < 0) {
                CGN_REPORT_AT(kSource, kLineOrphanContainer);
                continue;
            }
            if (!lists[containers].Add(CKivNameType(item.GetObjectName()))) {
                return false;
            }
        } else if (const int marker = ListOfMarker(type); marker >= 0) {
            containers = marker;
        } else if (const int list = ListOfType(type); list >= 0) {
            if (!lists[list].Add(CKivNameType(kRules[list].byLabel ? item.GetLabel().CStr() : item.GetObjectName()))) {
                return false;
            }
        }
    }
    // A reference whose type has no list was skipped on the way and does not make the split fail.
    return true;
}

void CKivPackingList::BuildReferencesFromLists(const CKivPackingNameLists& lists)
{
    CKivReferenceList& references = GetReferenceList();
    references.Free();
    for (int list = 0; list < KivObjectType::kFixedCount; ++list) {
        const CListRule& rule = kRules[list];
        uint32_t type = rule.referenceType;
        if (IsContainerList(list)) {
            AddReference(references, type, 1, nullptr, false);
            // After the marker the type switches to the shared container type, so a web service
            // list holding A becomes marker 32801 followed by a container reference named A.
            type = kKivRefContainer;
        }
        const CKivNameList& names = lists[list];
        for (int i = 0; i < names.GetCount(); ++i) {
            AddReference(references, type, rule.byLabel ? 1 : 0, names.GetItemAt(i)->GetName(), rule.byLabel);
        }
    }
}

CKivReferenceItem* CKivPackingList::FindReference(uint32_t referenceType) const
{
    return GetReferenceList().FindType(referenceType);
}
