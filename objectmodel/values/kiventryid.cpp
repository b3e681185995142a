/*
 * Holds entry ids as text parts in the API's record layout, and lists of such ids with a number
 * beside each. An id owns its parts: assignment frees the old ones before it copies, and text
 * conversion splits or joins them at "|". The list keeps its numbers in a parallel vector, so each
 * insertion or removal must change both at the same index. For the API it builds an array of
 * records that only borrow the ids' parts.
 */
#include "objectmodel/values/kiventryid.h"

#include <cstdlib>
#include <cstring>

#include "objectmodel/core/kvfmemory.h"
#include "objectmodel/values/kiventrylist.h"
#include "platform/kivapi/kivalloc.h"
#include "platform/ncmn/gnassert.h"
#include "platform/ncmn/gnlist.h"
#include "platform/ncmn/mbstring.h"
#include "platform/ncmn/osutil.h"

bool CopyApiEntryId(KivEntryIdStruct* dst, const KivEntryIdStruct* src)
{
    return KivCopyEntryId(dst, src);
}

// ---- CKivEntryId ----

CKivEntryId::CKivEntryId()
    : KivEntryIdStruct{0, nullptr}
{
}

CKivEntryId::CKivEntryId(const KivEntryIdStruct& id)
    : CKivEntryId()
{
    // CopyParts frees the current parts first, so the delegated constructor must already have set
    // the record to empty.
    CopyParts(id);
}

CKivEntryId::CKivEntryId(const CKivEntryId& other)
    : CKivEntryId()
{
    CopyParts(other);
}

CKivEntryId::~CKivEntryId()
{
    FreeParts();
}

CKivEntryId& CKivEntryId::operator=(const CKivEntryId& other)
{
    return *this = static_cast<const KivEntryIdStruct&>(other);
}

CKivEntryId& CKivEntryId::operator=(const KivEntryIdStruct& id)
{
    // A record that refers to this id's own parts is this id.
    if (&id != this && id.entryIdList != entryIdList) {
        // Copying from a record that shares this part array would read parts that CopyParts has
        // just freed. Two ids whose part pointers are both null skip the copy as well.
        CopyParts(id);
    }
    return *this;
}

void CKivEntryId::CopyParts(const KivEntryIdStruct& id)
{
    FreeParts();
    if (!CopyApiEntryId(this, &id)) {
        CGNAssert::Instance()->cgnassert(0, "kiventryid", __LINE__);
    }
}

void CKivEntryId::FreeParts()
{
    OSKeepAwake awake(1);
    ClientApiFreeEntryId(this, false);
}

bool CKivEntryId::operator==(const CKivEntryId& other) const
{
    if (numItems != other.numItems) {
        return false;
    }
    for (uint32_t i = 0; i < numItems; ++i) {
        if (std::strcmp(entryIdList[i], other.entryIdList[i]) != 0) {
            return false;
        }
    }
    return true;
}

bool CKivEntryId::FromText(const CGNString& text)
{
    // The old parts go before the text is looked at, so an empty text or a failed allocation
    // leaves an id without parts.
    FreeParts();
    CGNStringList pieces;
    const int count = text.Split("|", pieces);
    if (count <= 0) {
        return true;
    }
    auto* parts = KivHeapNewArray<KivEntryIdPart>(static_cast<std::size_t>(count));
    if (parts == nullptr) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        // Longer pieces are cut to leave the last byte of the part for the terminator.
        mbstrncpy(parts[i], pieces.GetItem(i)->CStr(), KIV_ENTRY_ID_PART_SIZE - 1);
    }
    // Count and array are set together, once the parts are filled, so the id never counts parts
    // that it does not have.
    numItems = static_cast<uint32_t>(count);
    entryIdList = parts;
    return true;
}

void CKivEntryId::ToText(CGNString& out) const
{
    out.Empty();
    for (uint32_t i = 0; i < numItems; ++i) {
        // The bar goes before each part but the first: "A1" and "B2" give "A1|B2".
        if (i > 0) {
            out += '|';
        }
        out += CGNString(entryIdList[i], static_cast<int>(KIV_ENTRY_ID_PART_SIZE - 1));
    }
}

// ---- CKivEntryIdList ----

CKivEntryIdList::CKivEntryIdList()
    : m_apiIds{0, nullptr}
{
}

CKivEntryIdList::CKivEntryIdList(const CKivEntryIdList& other)
    : CKivEntryIdList()
{
    *this = other;
}

CKivEntryIdList& CKivEntryIdList::operator=(const CKivEntryIdList& other)
{
    if (this == &other) {
        return *this;
    }
    Free();
    // Without the room reserved, the adds below fail on their own.
    static_cast<void>(Reserve(other.GetCount()));
    for (int i = 0; i < other.GetCount(); ++i) {
        int32_t number = 0;
        const CKivEntryId* id = other.GetAt(i, &number);
        if (!Add(id->GetApi(), number)) {
            // Assignment cannot report failure, so a failed add leaves the list with the leading
            // ids copied so far, each with its number.
            break;
        }
    }
    return *this;
}

CKivEntryIdList::~CKivEntryIdList()
{
    FreeApi();
}

bool CKivEntryIdList::Reserve(int n)
{
    if (n < 0 || !AllocateItemList(n)) {
        return false;
    }
    // Growing a vector reports lack of memory by an exception; the wrapper turns that into false.
    return KivOnOutOfMemory(false, [&] {
        m_numbers.reserve(static_cast<std::size_t>(n));
        return true;
    });
}

bool CKivEntryIdList::Add(const KivEntryIdStruct* id, int32_t number)
{
    return InsertAt(GetCount(), id, number);
}

bool CKivEntryIdList::InsertAt(int index, const KivEntryIdStruct* id, int32_t number)
{
    // An index equal to the count is valid and appends, which is how Add uses this method.
    if (id == nullptr || index < 0 || index > GetCount()) {
        return false;
    }
    if (!CKivOwnerList::InsertItem(index, CKivEntryId(*id))) {
        return false;
    }
    const bool inserted = KivOnOutOfMemory(false, [&] {
        m_numbers.insert(m_numbers.begin() + index, number);
        return true;
    });
    if (!inserted) {
        // The id is already stored when its number fails, so it is taken out again; otherwise the
        // later numbers would belong to the wrong ids.
        CKivOwnerList::DeleteItem(index);
    }
    return inserted;
}

bool CKivEntryIdList::RemoveAt(int index)
{
    if (!CKivOwnerList::DeleteItem(index)) {
        return false;
    }
    // DeleteItem has already refused an index out of range, so the erase needs no check of its
    // own.
    m_numbers.erase(m_numbers.begin() + index);
    return true;
}

CKivEntryId* CKivEntryIdList::GetAt(int index, int32_t* number) const
{
    CKivEntryId* id = CKivOwnerList::GetAt(index);
    // For an index out of range the caller's number keeps its old value.
    if (id != nullptr && number != nullptr) {
        *number = m_numbers[static_cast<std::size_t>(index)];
    }
    return id;
}

void CKivEntryIdList::Free()
{
    FreeApi();
    CKivOwnerList::Free();
    m_numbers.clear();
}

bool CKivEntryIdList::FromRows(const CKivEntryListList& rows)
{
    Free();
    if (!Reserve(rows.GetCount())) {
        return false;
    }
    for (int i = 0; i < rows.GetCount(); ++i) {
        // A failure midway leaves the ids of the rows before it in the list.
        if (!Add(rows.GetAt(i)->GetEntryId().GetApi(), 0)) {
            return false;
        }
    }
    return true;
}

KivEntryIdList* CKivEntryIdList::ToApi()
{
    OSKeepAwake awake(1);
    FreeApi();
    // An empty list gives a record with count 0 and a null array, so that null is returned only
    // for a failed allocation.
    if (GetCount() == 0) {
        return &m_apiIds;
    }
    auto* records = KivHeapNewArray<KivEntryIdStruct>(static_cast<std::size_t>(GetCount()));
    if (records == nullptr) {
        return nullptr;
    }
    for (int i = 0; i < GetCount(); ++i) {
        // Copies the count and the part pointer, not the parts. Changing or deleting an id
        // afterwards leaves its record pointing at freed parts.
        records[i] = *GetAt(i)->GetApi();
    }
    m_apiIds.numItems = static_cast<uint32_t>(GetCount());
    m_apiIds.entryIdList = records;
    return &m_apiIds;
}

void CKivEntryIdList::FreeApi()
{
    // The ids' parts are the ids' own.
    KivApiRelease(m_apiIds.entryIdList);
    m_apiIds.entryIdList = nullptr;
    m_apiIds.numItems = 0;
}
