/*
 * Keeps container records in memory together with the query they answer, so that a caller can tell
 * whether a held list still fits a new request. SetQuery empties the list and stores the server,
 * types, filter word and owners; IsSameQuery later compares a request with those stored values.
 * Types and owner records live in vectors, and the API-style counted lists are views of them, so
 * both halves change together in SetTypes and SetOwners. Items are heap copies that the list owns:
 * adding copies, removing deletes.
 */
#include "objectmodel/objects/kivcontainerinfo.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "objectmodel/core/kvfmemory.h"
#include "platform/ncmn/gnassert.h"
#include "platform/ncmn/mbstring.h"

namespace {

const char* const kSource = "kivcontainerinfo";

// Both type and name must match. The name comparison stops at the first zero byte, so leftover
// bytes behind it do not matter, and at the field size, so a name that fills the field needs no
// terminator.
bool SameOwner(const KivContainerOwnerStruct& a, const KivContainerOwnerStruct& b)
{
    return a.type == b.type && std::strncmp(a.ownerName, b.ownerName, sizeof a.ownerName) == 0;
}

} // namespace

CKivContainerInfo::CKivContainerInfo() : m_type(0), m_secondNumber(0)
{
}

CKivContainerInfo::CKivContainerInfo(const char* name, uint32_t type, const char* ownerName, uint32_t secondNumber)
    : m_name(name), m_ownerName(ownerName), m_type(type), m_secondNumber(secondNumber)
{
}

CKivContainerInfo::CKivContainerInfo(const KivContainerInfoStruct& record)
    : m_type(record.type), m_secondNumber(record.type)
{
    // The record's name field is one byte longer than a name; the name is cut to fit.
    m_name.SetName(CGNString(record.name, static_cast<int>(strnlen(record.name, sizeof record.name))));
    // An absent, empty or null owner list leaves the owner name empty. Of several owners the first
    // alone is taken: with three records, the names in the second and third are dropped.
    if (record.owners != nullptr && record.owners->numItems > 0 && record.owners->ownerList != nullptr) {
        const KivContainerOwnerStruct& owner = record.owners->ownerList[0];
        m_ownerName.SetName(CGNString(owner.ownerName, static_cast<int>(strnlen(owner.ownerName, sizeof owner.ownerName))));
    }
}

CKivContainerInfoList::CKivContainerInfoList()
    : CGNList(10, 10), m_server(nullptr), m_typeList{}, m_filterWord(0), m_ownerList{}, m_loaded(false)
{
    SetTypes({0});
}

// Delegating first gives the members defined values before SetQuery frees and replaces them.
CKivContainerInfoList::CKivContainerInfoList(CKivServer* server, uint32_t containerType, uint32_t filterWord,
    const KivContainerOwnerList* owners)
    : CKivContainerInfoList()
{
    SetQuery(server, containerType, filterWord, owners);
}

CKivContainerInfoList::CKivContainerInfoList(CKivServer* server, const KivUnsignedIntList& containerTypes,
    uint32_t filterWord, const KivContainerOwnerList* owners)
    : CKivContainerInfoList()
{
    SetQuery(server, containerTypes, filterWord, owners);
}

// The delegated constructor makes a valid empty list, which the assignment needs because it frees
// the old items first.
CKivContainerInfoList::CKivContainerInfoList(const CKivContainerInfoList& other)
    : CKivContainerInfoList()
{
    *this = other;
}

CKivContainerInfoList& CKivContainerInfoList::operator=(const CKivContainerInfoList& other)
{
    if (!CopyFrom(other)) {
        CGN_REPORT(kSource);
    }
    return *this;
}

bool CKivContainerInfoList::CopyFrom(const CKivContainerInfoList& other)
{
    // Without this check, self-assignment would delete the very items that are to be copied.
    if (this == &other) {
        return true;
    }
    m_server = other.m_server;
    // The types are passed by value, so this list's view points into its own vector and stays
    // valid when the other list goes away.
    SetTypes(other.m_types);
    m_filterWord = other.m_filterWord;
    SetOwners(other.GetOwnerList());
    m_loaded = other.m_loaded;
    Free();
    for (int i = 0; i < other.GetCount(); ++i) {
        if (!AddItem(*other.GetAt(i))) {
            return false;
        }
    }
    return true;
}

CKivContainerInfoList::~CKivContainerInfoList()
{
    Free();
}

// The items are deleted before the base call, after which their pointers could no longer be
// reached through the list.
void CKivContainerInfoList::Free()
{
    for (int i = 0; i < GetCount(); ++i) {
        delete GetAt(i);
    }
    CGNList::Free();
}

// The list owns the copy only once the base has accepted it; until then a failure must delete it
// here. Deleting null, when the allocation failed, does nothing.
bool CKivContainerInfoList::AddItem(const CKivContainerInfo& item)
{
    auto* copy = KivNew<CKivContainerInfo>(item);
    if (copy == nullptr || !CGNList::AddItem(copy)) {
        delete copy;
        return false;
    }
    return true;
}

bool CKivContainerInfoList::InsertItem(int index, const CKivContainerInfo& item)
{
    auto* copy = KivNew<CKivContainerInfo>(item);
    if (copy == nullptr || !CGNList::InsertItem(index, copy)) {
        delete copy;
        return false;
    }
    return true;
}

void CKivContainerInfoList::DeleteItem(int index)
{
    if (index < 0 || index >= GetCount()) {
        return;
    }
    delete GetAt(index);
    CGNList::DeleteItem(index);
}

bool CKivContainerInfoList::FindByName(const char* name, bool exact) const
{
    const char* wanted = name != nullptr ? name : "";
    for (int i = 0; i < GetCount(); ++i) {
        const char* itemName = GetAt(i)->GetName();
        if ((exact ? std::strcmp(wanted, itemName) : mbstrcoll(wanted, itemName)) == 0) {
            return true;
        }
    }
    return false;
}

// The cast is unchecked and relies on the list holding nothing but CKivContainerInfo pointers, as
// AddItem and InsertItem put in.
CKivContainerInfo* CKivContainerInfoList::GetAt(int index) const
{
    return static_cast<CKivContainerInfo*>(GetItem(index));
}

const KivContainerOwnerList* CKivContainerInfoList::GetOwnerList() const
{
    return m_owners.empty() ? nullptr : &m_ownerList;
}

void CKivContainerInfoList::SetTypes(std::vector<uint32_t> types)
{
    m_types = std::move(types);
    m_typeList.numItems = static_cast<uint32_t>(m_types.size());
    // The view must be set again after each change of the vector, whose storage may have moved.
    m_typeList.intList = m_types.data();
}

void CKivContainerInfoList::SetOwners(const KivContainerOwnerList* owners)
{
    m_owners.clear();
    if (owners != nullptr && owners->ownerList != nullptr) {
        m_owners.assign(owners->ownerList, owners->ownerList + owners->numItems);
    }
    m_ownerList.numItems = static_cast<uint32_t>(m_owners.size());
    m_ownerList.ownerList = m_owners.data();
}

// Owners are compared in order, unlike types: records A, B do not match B, A. A null list counts
// as zero owners and so matches a query without owners.
bool CKivContainerInfoList::SameOwners(const KivContainerOwnerList* owners) const
{
    const uint32_t count = owners == nullptr || owners->ownerList == nullptr ? 0 : owners->numItems;
    return count == m_owners.size()
        && std::equal(m_owners.begin(), m_owners.end(), owners == nullptr ? nullptr : owners->ownerList, SameOwner);
}

void CKivContainerInfoList::SetQuery(CKivServer* server, uint32_t containerType,
    uint32_t filterWord, const KivContainerOwnerList* owners)
{
    Free();
    SetTypes({containerType});
    m_server = server;
    m_filterWord = filterWord;
    SetOwners(owners);
    m_loaded = false;
}

void CKivContainerInfoList::SetQuery(CKivServer* server, const KivUnsignedIntList& containerTypes,
    uint32_t filterWord, const KivContainerOwnerList* owners)
{
    Free();
    std::vector<uint32_t> types;
    if (containerTypes.intList != nullptr) {
        types.assign(containerTypes.intList, containerTypes.intList + containerTypes.numItems);
    }
    // The given types were copied out above, before this call replaces m_types, so the argument
    // may be this list's own type list.
    SetTypes(std::move(types));
    m_server = server;
    m_filterWord = filterWord;
    SetOwners(owners);
    m_loaded = false;
}

bool CKivContainerInfoList::IsSameQuery(const CGNString& serverName, uint32_t containerType,
    uint32_t filterWord, const KivContainerOwnerList* owners) const
{
    // A query of several types never matches here, even when they are equal: held types {3, 3} do
    // not match type 3.
    return m_types.size() == 1 && m_types[0] == containerType && IsSameLoad(serverName, filterWord, owners);
}

bool CKivContainerInfoList::IsSameQuery(const CGNString& serverName, const KivUnsignedIntList& containerTypes,
    uint32_t filterWord, const KivContainerOwnerList* owners) const
{
    std::vector<uint32_t> given;
    if (containerTypes.intList != nullptr) {
        given.assign(containerTypes.intList, containerTypes.intList + containerTypes.numItems);
    }
    // The same types as often each: {1, 1} is not {1, 2}.
    std::vector<uint32_t> held = m_types;
    // Sorting copies leaves the stored query order alone. Given {2, 1, 2} and held {2, 2, 1} both
    // become {1, 2, 2} and match.
    std::sort(given.begin(), given.end());
    std::sort(held.begin(), held.end());
    return held == given && IsSameLoad(serverName, filterWord, owners);
}
