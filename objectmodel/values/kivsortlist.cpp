/*
 * Holds the sort order of an entry list as keys of field id and order, and converts it from API
 * records. Each key can clone itself, compare itself and write itself out as one API record, which
 * are the operations the generic core list works with. Copying a list and loading one both free
 * the old keys first and then add the new ones one by one.
 */
#include "objectmodel/values/kivsortlist.h"

#include <cstdlib>
#include <cstring>

#include "objectmodel/core/kvfmemory.h"
#include "platform/ncmn/gnassert.h"
#include "platform/ncmn/mbstring.h"

namespace {

const char* const kSource = "kivsortlist";

} // namespace

// ---- CKivSortStruct ----

CKivSortStruct::CKivSortStruct()
    : CKivListItemStruct(sizeof(KivSortStruct))
    , m_fieldId(0)
    , m_order(0)
{
}

// Stores the order unchecked; FromApiList is the place that narrows it to the two known values.
CKivSortStruct::CKivSortStruct(uint32_t fieldId, uint32_t order)
    : CKivListItemStruct(sizeof(KivSortStruct))
    , m_fieldId(fieldId)
    , m_order(order)
{
}

CKivSortStruct::CKivSortStruct(const CKivSortStruct& other) = default;

CKivSortStruct& CKivSortStruct::operator=(const CKivSortStruct& other)
{
    if (this != &other) {
        m_fieldId = other.m_fieldId;
        m_order = other.m_order;
    }
    return *this;
}

void CKivSortStruct::GetText(CGNString& out) const
{
    // The d after each number is a literal letter: field 7 with order 2 gives "7d/2d".
    out.sprintf("%ud/%ud", m_fieldId, m_order);
}

CKivListItemStruct* CKivSortStruct::Clone(const CKivListItemStruct* source) const
{
    if (source == nullptr) {
        return KivNew<CKivSortStruct>();
    }
    // The cast is unchecked, so a source that is not null must be a CKivSortStruct.
    return KivNew<CKivSortStruct>(static_cast<const CKivSortStruct&>(*source));
}

// The target needs room for one KivSortStruct, the same size that the constructors pass to the
// base class.
bool CKivSortStruct::CopyTo(void* target) const
{
    if (target == nullptr) {
        return false;
    }
    const KivSortStruct record{m_fieldId, m_order};
    std::memcpy(target, &record, sizeof record);
    return true;
}

bool CKivSortStruct::IsEqualContent(const CKivListItemStruct& other) const
{
    const auto& key = static_cast<const CKivSortStruct&>(other);
    return key.m_fieldId == m_fieldId && key.m_order == m_order;
}

// ---- CKivSortList ----

CKivSortList::CKivSortList(const CKivSortList& other)
    : CKivCoreList()
{
    CopyFrom(other);
}

CKivSortList& CKivSortList::operator=(const CKivSortList& other)
{
    if (this != &other) {
        CopyFrom(other);
    }
    return *this;
}

void CKivSortList::CopyFrom(const CKivSortList& other)
{
    // Without this check, copying a list to itself would free the keys it is about to read.
    if (this == &other) {
        return;
    }
    Free(true);
    for (const CKivListItem* node = other.m_head; node != nullptr; node = node->GetNext()) {
        // A key that cannot be added is reported and the loop goes on, so the copy may lack keys.
        if (!Add(node->GetItem())) {
            CGN_REPORT(kSource);
        }
    }
}

bool CKivSortList::FromApiList(const KivSortList& list)
{
    Free(true);
    // A null array leaves the list empty and counts as success.
    for (uint32_t i = 0; list.sortList != nullptr && i < list.numItems; ++i) {
        const KivSortStruct& record = list.sortList[i];
        const CKivSortStruct key(record.fieldId,
            record.sortOrder == KIV_SORT_ASCENDING ? KIV_SORT_ASCENDING : KIV_SORT_DESCENDING);
        if (!Add(&key)) {
            return false;
        }
    }
    return true;
}
