#pragma once

#include <cstdint>
#include <vector>

#include "objectmodel/core/kvflist.h"
#include "platform/kivapi/kivrec_entry.h"
#include "platform/ncmn/gnstring.h"

class CKivEntryListList;

// The id of an entry: text parts of at most 15 bytes each. The object is laid out as the
// client API's entry-id record, so it is handed to the API as it stands (GetApi); it owns
// its parts, which live on the C heap.
class CKivEntryId : private KivEntryIdStruct
{
public:
    CKivEntryId();
    explicit CKivEntryId(const KivEntryIdStruct& id);
    CKivEntryId(const CKivEntryId& other);
    ~CKivEntryId();

    // Replaces the parts by a copy of the other's; no parts when the copy cannot be made.
    CKivEntryId& operator=(const CKivEntryId& other);
    CKivEntryId& operator=(const KivEntryIdStruct& id);

    // The same number of parts, each equal as text.
    bool operator==(const CKivEntryId& other) const;

    // Parts from the pieces of the text between "|"; an empty text gives no parts. False
    // only when the parts cannot be allocated (the id then has none).
    bool FromText(const CGNString& text);
    // The parts joined by "|".
    void ToText(CGNString& out) const;

    uint32_t GetPartCount() const { return numItems; }
    KivEntryIdStruct* GetApi() { return this; }
    const KivEntryIdStruct* GetApi() const { return this; }

private:
    // Frees the parts and takes a copy of the record's.
    void CopyParts(const KivEntryIdStruct& id);
    void FreeParts();
};

// Entry ids, each with a number that the caller gives with it. The ids and the numbers stay
// in step: whatever adds or removes an id does the same to its number.
class CKivEntryIdList : private CKivOwnerList<CKivEntryId>
{
public:
    CKivEntryIdList();
    CKivEntryIdList(const CKivEntryIdList& other);
    CKivEntryIdList& operator=(const CKivEntryIdList& other);
    ~CKivEntryIdList() override;

    using CGNList::GetCount;

    // Room for n ids and n numbers.
    [[nodiscard]] bool Reserve(int n);
    // Appends a copy of the id with its number; when either cannot be stored, neither stays.
    [[nodiscard]] bool Add(const KivEntryIdStruct* id, int32_t number);
    [[nodiscard]] bool InsertAt(int index, const KivEntryIdStruct* id, int32_t number);
    // Deletes the id at index with its number; false out of range.
    bool RemoveAt(int index);
    CKivEntryId* GetAt(int index) const { return CKivOwnerList::GetAt(index); }
    // The id at index and, when number is not null, its number.
    CKivEntryId* GetAt(int index, int32_t* number) const;
    // Deletes every id and the API form.
    void Free() override;

    // Replaces the list by the ids of the rows, each with the number 0.
    bool FromRows(const CKivEntryListList& rows);

    // The API form: one record per id that refers to the id's own parts. It stays the
    // list's and is valid until the next ToApi or a change of the list. Null when it cannot
    // be allocated.
    KivEntryIdList* ToApi();

private:
    void FreeApi();

    std::vector<int32_t> m_numbers;
    KivEntryIdList m_apiIds;
};

// Copies the count and the parts of an API entry id into dst, whose parts are new C-heap
// blocks that ClientApiFreeEntryId releases. False (dst left with no parts) when they
// cannot be allocated.
[[nodiscard]] bool CopyApiEntryId(KivEntryIdStruct* dst, const KivEntryIdStruct* src);
