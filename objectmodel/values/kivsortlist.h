#pragma once

#include <cstdint>

#include "objectmodel/core/kvfclist.h"
#include "objectmodel/core/kvfstrct.h"
#include "platform/kivapi/kivrec_entry.h"
#include "platform/ncmn/gnlist.h"
#include "platform/ncmn/gnstring.h"

// One key of the sort order of an entry list: a field and the order (1 ascending,
// 2 descending).
class CKivSortStruct : public CKivListItemStruct
{
public:
    CKivSortStruct();
    CKivSortStruct(uint32_t fieldId, uint32_t order);
    CKivSortStruct(const CKivSortStruct& other);
    CKivSortStruct& operator=(const CKivSortStruct& other);

    void SetFieldId(uint32_t fieldId) { m_fieldId = fieldId; }
    void SetOrder(uint32_t order) { m_order = order; }
    uint32_t GetFieldId() const { return m_fieldId; }
    uint32_t GetOrder() const { return m_order; }

    // "<field>d/<order>d".
    void GetText(CGNString& out) const override;
    [[nodiscard]] CKivListItemStruct* Clone(const CKivListItemStruct* source) const override;
    [[nodiscard]] bool CopyTo(void* target) const override;

protected:
    bool IsEqualContent(const CKivListItemStruct& other) const override;

private:
    uint32_t m_fieldId;
    uint32_t m_order;
};

// The sort order of an entry list, first key first.
class CKivSortList : public CKivCoreList
{
public:
    CKivSortList() = default;
    CKivSortList(const CKivSortList& other);
    CKivSortList& operator=(const CKivSortList& other);

    void CopyFrom(const CKivSortList& other);
    // Replaces the keys by the records'; an order other than 1 becomes 2.
    // False when memory runs out (the keys made before stay).
    [[nodiscard]] bool FromApiList(const KivSortList& list);
    // The count and the list's own array, valid while the list is unchanged. False only
    // when the list has keys and no array could be built.
    [[nodiscard]] bool GetApiList(KivSortList* out) { return CKivCoreList::GetApiList(out); }
    CKivSortStruct* GetAt(int index) { return static_cast<CKivSortStruct*>(CKivCoreList::GetAt(index)); }
};
