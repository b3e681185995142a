#pragma once

#include <array>
#include <cstdint>

#include "objectmodel/core/kvflist.h"
#include "objectmodel/objects/kivcontainer.h"
#include "objectmodel/objects/kivobjecttype.h"

// The names of a packing list's members, one list per fixed object type.
using CKivPackingNameLists = std::array<CKivNameList, KivObjectType::kFixedCount>;

// Reference types of a packing list beyond the object references: the group markers that say
// of which kind the container references after them are, and the value references that name
// a group, distributed mapping or distributed pool in their label.
constexpr uint32_t kKivRefMarkerGuides = 32783;
constexpr uint32_t kKivRefMarkerApplications = 32784;
constexpr uint32_t kKivRefMarkerPackingLists = 32785;
constexpr uint32_t kKivRefGroup = 32786;
constexpr uint32_t kKivRefDistMapping = 32787;
constexpr uint32_t kKivRefDistPool = 32792;
constexpr uint32_t kKivRefMarkerFilterGuides = 32793;
constexpr uint32_t kKivRefMarkerWebServices = 32801;

// A container of type 3 that lists server objects of every kind that belong together. Its
// flat reference list translates to and from one name list per object type; a save gives
// every member the groups of the packing list's permissions.
class CKivPackingList : public CKivContainer
{
public:
    CKivPackingList();
    // The summary's name (also as the stored name), label, description, timestamp,
    // properties, flags and property number; a packing list of type 3 without members.
    CKivPackingList(const CKivPackingList& summary, CKivFromSummary);
    CKivPackingList(const CKivPackingList& other) = default;
    CKivPackingList& operator=(const CKivPackingList& other) = default;
    ~CKivPackingList() override;

    using CKivContainer::LoadFromServer;
    // The full read with every reference.
    [[nodiscard]] bool LoadFromServer(CKivServer* server, const char* name, CKivStatusList* status);
    // Gives every reference the group ids of the permissions, then saves.
    [[nodiscard]] bool SaveToServer(CKivServer* server, CKivStatusList* status, bool create);

    // Empties the lists and fills them from the references in order. A container reference
    // before any group marker is reported and left out. False when memory runs out (a name is
    // then missing).
    [[nodiscard]] bool SplitReferencesByType(CKivPackingNameLists& lists) const;
    // Replaces the references by those of the lists, ordered by object type, each container
    // kind behind its marker (also for an empty list).
    void BuildReferencesFromLists(const CKivPackingNameLists& lists);
    // The first reference of the type; null when there is none.
    CKivReferenceItem* FindReference(uint32_t referenceType) const;

    // The permission entry at index; null outside the list.
    CKivPermissionStruct* GetPermissionAt(int index) { return GetPermissionList().GetAt(index); }
};
