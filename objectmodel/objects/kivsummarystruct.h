#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "objectmodel/core/kvfclist.h"
#include "objectmodel/core/kvfmemory.h"
#include "objectmodel/core/kvfstrct.h"
#include "objectmodel/objects/kivsummarysort.h"
#include "platform/kivapi/kivrec_summary.h"
#include "platform/ncmn/mbstring.h"

// The summary of one escalation that the host keeps: its name, a second and third name,
// four numbers and when it runs, with a skip flag and two further flags beside the record.
class CKivEscalSummaryStruct : public CKivListItemStruct
{
public:
    CKivEscalSummaryStruct();
    // Copies carry a time record of their own.
    CKivEscalSummaryStruct(const CKivEscalSummaryStruct& other);
    CKivEscalSummaryStruct& operator=(const CKivEscalSummaryStruct& other);
    ~CKivEscalSummaryStruct() override;

    [[nodiscard]] CKivListItemStruct* Clone(const CKivListItemStruct* source) const override;
    // Writes the record; its time is a copy of its own, which the caller releases with
    // ClientApiFreeEscalationSummary. False for a null target or when memory runs out.
    [[nodiscard]] bool CopyTo(void* target) const override;

    // Kind 1 keeps the first value; any other kind becomes kind 2 with the four values.
    void SetTime(const KivEscalationTimeStruct& time);
    // Null when unset.
    const KivEscalationTimeStruct* GetTime() const { return m_time.get(); }

    const char* GetName() const { return m_name.GetName(); }
    void SetName(const char* name) { m_name.SetName(name); }
    void SetNames(const char* name2, const char* name3);
    void SetNumbers(uint32_t number1, uint32_t number2, uint32_t number3, uint32_t number4);
    bool GetSkipFlag() const { return m_skipFlag; }
    void SetSkipFlag(bool skip) { m_skipFlag = skip; }
    void SetFlags(bool flag1, bool flag2);

private:
    CKivNameType m_name;
    CKivNameType m_name2;
    uint32_t m_number1;
    std::unique_ptr<KivEscalationTimeStruct> m_time;
    uint32_t m_number2;
    CKivNameType m_name3;
    uint32_t m_number3;
    uint32_t m_number4;
    bool m_skipFlag;
    bool m_flag1;
    bool m_flag2;
};

// The summary of an object of a second kind: a name, a second name and four numbers, with a
// skip flag beside the record. The summary lists of forms, filters, active links and
// character menus hold them.
class CKivObjectSummaryStruct : public CKivListItemStruct
{
public:
    CKivObjectSummaryStruct();
    CKivObjectSummaryStruct(const CKivObjectSummaryStruct& other) = default;
    CKivObjectSummaryStruct& operator=(const CKivObjectSummaryStruct& other) = default;
    ~CKivObjectSummaryStruct() override;

    [[nodiscard]] CKivListItemStruct* Clone(const CKivListItemStruct* source) const override;
    [[nodiscard]] bool CopyTo(void* target) const override;

    const char* GetName() const { return m_name.GetName(); }
    void SetName(const char* name) { m_name.SetName(name); }
    void SetName2(const char* name) { m_name2.SetName(name); }
    void SetNumbers(uint32_t number1, uint32_t number2, uint32_t number3, uint32_t number4);
    bool GetSkipFlag() const { return m_skipFlag; }
    void SetSkipFlag(bool skip) { m_skipFlag = skip; }

private:
    CKivNameType m_name;
    uint32_t m_number1;
    uint32_t m_number2;
    uint32_t m_number3;
    CKivNameType m_name2;
    uint32_t m_number4;
    bool m_skipFlag;
};

// A core list of summary records (T has GetName and GetSkipFlag) kept in name order.
template <class T>
class CKivSummaryCoreList : public CKivCoreList
{
public:
    T* GetAt(int index) { return static_cast<T*>(CKivCoreList::GetAt(index)); }

    // Whether an item has the name byte for byte, skip flag or not; false for null.
    bool Contains(const char* name);
    // The first item from start on whose name equals the name (byte order when exact, else
    // collation) and whose skip flag is clear; index is left alone when there is none.
    bool FindByName(const char* name, int& index, int start, bool exact);
    bool FindFrom(const char* name, int& index, int start, bool exact) { return FindByName(name, index, start, exact); }
    // Inserts a clone before the first item whose name is not below the item's, so a new
    // item goes before equal names; else appends.
    [[nodiscard]] bool InsertSorted(const T& item, bool exact);
    // Orders the items by collated name; items whose names collate equal keep their order.
    // Each node is visited twice, whatever the order was.
    void SortByName();
    void Sort() { SortByName(); }

    // Records with copies of their own are made one at a time (CopyTo), never as the list's
    // flat array.
    void* BuildApiArray() = delete;
    bool GetApiList(void* record) = delete;
};

class CKivSecondSummaryList : public CKivSummaryCoreList<CKivObjectSummaryStruct>
{
};

template <class T>
bool CKivSummaryCoreList<T>::Contains(const char* name)
{
    if (name == nullptr) {
        return false;
    }
    for (int i = 0; i < GetCount(); ++i) {
        if (std::strcmp(GetAt(i)->GetName(), name) == 0) {
            return true;
        }
    }
    return false;
}

template <class T>
bool CKivSummaryCoreList<T>::FindByName(const char* name, int& index, int start, bool exact)
{
    const int found = KivFindName(GetCount(), name, start, exact, [this](int i) -> const T& { return *GetAt(i); });
    if (found < 0) {
        return false;
    }
    index = found;
    return true;
}

template <class T>
bool CKivSummaryCoreList<T>::InsertSorted(const T& item, bool exact)
{
    const int at = KivSortedPosition(GetCount(), item.GetName(), exact, [this](int i) { return GetAt(i)->GetName(); });
    return Insert(at, &item);
}

template <class T>
void CKivSummaryCoreList<T>::SortByName()
{
    const int count = GetCount();
    if (count < 2) {
        return;
    }
    std::vector<CKivListItemStruct*> items;
    // Without room for the pointers the list stays in its order.
    if (!KivOnOutOfMemory(false, [&] {
            items.reserve(static_cast<std::size_t>(count));
            return true;
        })) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        items.push_back(GetItem(i));
    }
    std::stable_sort(items.begin(), items.end(), [](const CKivListItemStruct* a, const CKivListItemStruct* b) {
        return mbstrcoll(static_cast<const T*>(a)->GetName(), static_cast<const T*>(b)->GetName()) < 0;
    });
    for (int i = 0; i < count; ++i) {
        NodeAt(i)->SetItem(items[static_cast<std::size_t>(i)]);
    }
}
