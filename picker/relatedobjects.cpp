// The list of related objects: its items, their index, and the search's progress and error texts.

#include "picker/relatedobjects.h"

#include <functional>
#include <new>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "objectmodel/core/kvfmessagecatalog.h"
#include "objectmodel/objects/kivreference.h"
#include "picker/relatedsearchstate.h"
#include "picker/relatedstrings.h"

// The position of the first item of each name and type. Its keys view the names of the items
// themselves, which do not change while they are in the list; a key is dropped before its item
// is deleted. Appending keeps the index; any other change of the order drops it, and the next
// lookup builds it anew. When memory runs out for it, lookups scan the list.
class CRelatedObjects::CItemIndex
{
public:
    // The first position of an item equal to the item; -1 when none; -2 when the index cannot
    // answer.
    int Find(const CRelatedObjects& list, const CRelatedItem& item)
    {
        if (!m_valid && !Build(list)) {
            return -2;
        }
        const auto found = m_positions.find(KeyOf(item));
        return found != m_positions.end() ? found->second : -1;
    }

    // The item now stands at the end of the list.
    void Appended(const CRelatedItem& item, int position)
    {
        if (!m_valid) {
            return;
        }
        try {
            m_positions.try_emplace(KeyOf(item), position);
        } catch (const std::bad_alloc&) {
            Drop();
        }
    }

    // The item at the end of the list is about to go.
    void RemovingLast(const CRelatedItem& item, int position)
    {
        if (!m_valid) {
            return;
        }
        const auto found = m_positions.find(KeyOf(item));
        // An earlier equal item keeps the key; the first one has nothing equal before it.
        if (found != m_positions.end() && found->second == position) {
            m_positions.erase(found);
        }
    }

    void Drop()
    {
        m_positions.clear();
        m_valid = false;
    }

    // The list is empty.
    void Reset()
    {
        m_positions.clear();
        m_valid = true;
    }

private:
    struct CKey
    {
        std::string_view name;
        ULONG type;
        bool operator==(const CKey&) const = default;
    };
    struct CKeyHash
    {
        size_t operator()(const CKey& key) const
        {
            return std::hash<std::string_view>()(key.name) ^ (static_cast<size_t>(key.type) * 0x9E3779B97F4A7C15ULL);
        }
    };

    static CKey KeyOf(const CRelatedItem& item) { return {std::string_view(item.GetName()), item.GetType()}; }

    bool Build(const CRelatedObjects& list)
    {
        try {
            m_positions.reserve(static_cast<size_t>(list.GetCount()));
            for (int i = 0; i < list.GetCount(); ++i) {
                m_positions.try_emplace(KeyOf(*list.GetItem(i)), i);
            }
        } catch (const std::bad_alloc&) {
            m_positions.clear();
            return false;
        }
        m_valid = true;
        return true;
    }

    std::unordered_map<CKey, int, CKeyHash> m_positions;
    bool m_valid = true;
};

CRelatedObjects::CRelatedObjects()
    : CGNList(10, 10)
    , m_statusCallback(nullptr)
    , m_vtrCallback(nullptr)
    , m_server(nullptr)
    , m_distMapFlag(0)
    , m_contentsOnly(0)
    , m_errorTarget(nullptr)
    , m_index(std::make_unique<CItemIndex>())
{
}

CRelatedObjects::CRelatedObjects(const CRelatedObjects& other)
    : CGNList(10, 10)
    , m_statusCallback(other.m_statusCallback)
    , m_vtrCallback(other.m_vtrCallback)
    , m_server(other.m_server)
    , m_distMapFlag(other.m_distMapFlag)
    , m_contentsOnly(other.m_contentsOnly)
    , m_errorTarget(other.m_errorTarget)
    , m_apiErrorText(other.m_apiErrorText)
    , m_index(std::make_unique<CItemIndex>())
{
    CopyItemsFrom(other);
}

CRelatedObjects& CRelatedObjects::operator=(const CRelatedObjects& other)
{
    if (this != &other) {
        m_statusCallback = other.m_statusCallback;
        m_vtrCallback = other.m_vtrCallback;
        m_server = other.m_server;
        m_distMapFlag = other.m_distMapFlag;
        m_contentsOnly = other.m_contentsOnly;
        m_errorTarget = other.m_errorTarget;
        m_apiErrorText = other.m_apiErrorText;
        CopyItemsFrom(other);
    }
    return *this;
}

CRelatedObjects::~CRelatedObjects()
{
    CRelatedObjects::Free();
}

void CRelatedObjects::CopyItemsFrom(const CRelatedObjects& other)
{
    Free();
    for (int i = 0; i < other.GetCount(); ++i) {
        AddItem(*other.GetItem(i));
    }
}

void CRelatedObjects::Free()
{
    m_index->Reset();
    for (int i = 0; i < GetCount(); ++i) {
        delete static_cast<CRelatedItem*>(CGNList::GetItem(i));
    }
    CGNList::Free();
}

bool CRelatedObjects::SwapItems(int first, int second)
{
    m_index->Drop();
    return CGNList::SwapItems(first, second);
}

void** CRelatedObjects::GetItemListPtr()
{
    // The caller may reorder the entries through the array.
    m_index->Drop();
    return CGNList::GetItemListPtr();
}

const CRelatedItem* CRelatedObjects::GetItem(int index) const
{
    return static_cast<const CRelatedItem*>(CGNList::GetItem(index));
}

unsigned char CRelatedObjects::AddItem(const CRelatedItem& item)
{
    return InsertItem(GetCount(), item);
}

unsigned char CRelatedObjects::InsertItem(int index, const CRelatedItem& item)
{
    if (index < 0 || index > GetCount()) {
        return 0;
    }
    auto* copy = new (std::nothrow) CRelatedItem(item);
    if (copy == nullptr) {
        return 0;
    }
    const bool atEnd = index == GetCount();
    if (!atEnd) {
        m_index->Drop();
    }
    if (!CGNList::InsertItem(index, copy)) {
        delete copy;
        return 0;
    }
    if (atEnd) {
        m_index->Appended(*copy, index);
    }
    return 1;
}

void CRelatedObjects::DeleteItem(int index)
{
    const CRelatedItem* item = GetItem(index);
    if (item == nullptr) {
        return;
    }
    if (index == GetCount() - 1) {
        m_index->RemovingLast(*item, index);
    } else {
        m_index->Drop();
    }
    CGNList::DeleteItem(index);
    delete item;
}

int CRelatedObjects::GetItemPos(const CRelatedItem& item)
{
    const int found = m_index->Find(*this, item);
    if (found != -2) {
        return found;
    }
    for (int i = 0; i < GetCount(); ++i) {
        if (*GetItem(i) == item) {
            return i;
        }
    }
    return -1;
}

int CRelatedObjects::AddUniqueStructItemToList(const CRelatedItem& item)
{
    if (GetItemPos(item) >= 0) {
        return 1;
    }
    if (AddItem(item) == 0) {
        SetErrorMessage(IDS_FIND_RELATED_ERROR);
        return 0;
    }
    return 1;
}

int CRelatedObjects::AddMultipleToList(const CKivNameList& names, CServerUtil::OBJECT_TYPE type)
{
    CRelatedItem item;
    for (int i = 0; i < names.GetCount(); ++i) {
        const CKivNameType* name = names.GetItemAt(i);
        if (name == nullptr) {
            continue;
        }
        item.Set(name->GetName(), static_cast<ULONG>(type));
        if (AddUniqueStructItemToList(item) == 0) {
            return 0;
        }
    }
    return 1;
}

int CRelatedObjects::AddFromReferenceList(const CKivReferenceList& references, uint32_t referenceType,
    CServerUtil::OBJECT_TYPE type)
{
    CRelatedItem item;
    for (int i = 0; i < references.GetCount(); ++i) {
        const CKivReferenceItem* reference = references.GetAt(i);
        if (reference == nullptr || reference->GetType() != referenceType) {
            continue;
        }
        item.Set(reference->GetObjectName(), static_cast<ULONG>(type));
        if (AddUniqueStructItemToList(item) == 0) {
            return 0;
        }
    }
    return 1;
}

void CRelatedObjects::SendStatusMessage(UINT formatId, const char* name)
{
    if (m_statusCallback == nullptr) {
        return;
    }
    // The string is filled by substitution, never used as a printf format.
    CGNString text(LoadRelatedString(formatId));
    if (name != nullptr) {
        CKivMessageCatalog::FillArguments(text, {name});
    }
    CString message(text.CStr());
    m_statusCallback(message);
}

void CRelatedObjects::SendStatusMessageForParts(UINT partId, const char* name)
{
    if (m_statusCallback == nullptr) {
        return;
    }
    const CString part = LoadRelatedString(partId);
    CGNString text(LoadRelatedString(IDS_SEARCHING_FOR));
    CKivMessageCatalog::FillArguments(text, {part, name != nullptr ? name : ""});
    CString message(text.CStr());
    m_statusCallback(message);
}

void CRelatedObjects::ClearStatusMessage()
{
    if (m_statusCallback == nullptr) {
        return;
    }
    CString empty;
    m_statusCallback(empty);
}

void CRelatedObjects::SetErrorText(const CGNString& text)
{
    CGNString converted(text);
    converted.ServerFormat();
    if (m_errorTarget != nullptr) {
        *m_errorTarget = converted.CStr();
    }
}

void CRelatedObjects::SetErrorMessage(int id)
{
    SetErrorText(CGNString(LoadRelatedString(static_cast<UINT>(id))));
}

void CRelatedObjects::GetapiErrorString()
{
    SetErrorText(m_apiErrorText);
}

void CRelatedObjects::CKivStatusToErrorString(const CKivStatusList* status)
{
    CGNString text;
    if (status != nullptr) {
        status->GetFullText(text);
    }
    SetErrorText(text);
}

void CRelatedObjects::KivStatusToErrorString(const KivStatusList& status)
{
    CKivStatusList converted;
    converted.SetFromApi(status);
    CKivStatusToErrorString(&converted);
}
