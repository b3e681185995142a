#include "objectmodel/objects/kivactorcache.h"

#include <new>

namespace {

constexpr int kNoMatch = 5;

// The level of a record for one pair of keys, or kNoMatch: 1 both equal, 2 the first equal and
// the second empty, 3 the first empty and the second equal, 4 both empty.
int LevelOf(const CGNString& first, const CGNString& requestFirst, const CGNString& second,
    const CGNString& requestSecond)
{
    const bool firstEqual = first == requestFirst;
    const bool secondEqual = second == requestSecond;
    if (firstEqual && secondEqual) {
        return 1;
    }
    if (firstEqual && second.IsEmpty()) {
        return 2;
    }
    if (first.IsEmpty() && secondEqual) {
        return 3;
    }
    if (first.IsEmpty() && second.IsEmpty()) {
        return 4;
    }
    return kNoMatch;
}

template <class List, class Item>
void DeleteAll(List& list)
{
    for (int i = 0; i < list.GetCount(); ++i) {
        delete static_cast<Item*>(list.GetItem(i));
    }
}

template <class List, class Item>
void CopyAll(List& target, const List& source)
{
    for (int i = 0; i < source.GetCount(); ++i) {
        const Item* item = static_cast<const Item*>(source.GetItem(i));
        Item* copy = item != nullptr ? new (std::nothrow) Item(*item) : nullptr;
        if (copy != nullptr) {
            target.AddItem(copy);
        }
    }
}

} // namespace

// ---- CActorViewCacheList ----

CActorViewCacheList::CActorViewCacheList()
    : CGNList(10, 10)
{
}

CActorViewCacheList::CActorViewCacheList(const CActorViewCacheList& other)
    : CGNList(10, 10)
{
    CopyAll<CActorViewCacheList, CActorViewCacheItem>(*this, other);
}

CActorViewCacheList& CActorViewCacheList::operator=(const CActorViewCacheList& other)
{
    if (this != &other) {
        Free();
        CopyAll<CActorViewCacheList, CActorViewCacheItem>(*this, other);
    }
    return *this;
}

CActorViewCacheList::~CActorViewCacheList()
{
    CActorViewCacheList::Free();
}

void CActorViewCacheList::Free()
{
    DeleteAll<CActorViewCacheList, CActorViewCacheItem>(*this);
    CGNList::Free();
}

bool CActorViewCacheList::AddItem(CActorViewCacheItem*& item)
{
    if (item == nullptr || !CGNList::AddItem(item)) {
        delete item;
        item = nullptr;
        return false;
    }
    return true;
}

CGNString CActorViewCacheList::FindBestMatch(CGNString key1, CGNString key2, CGNString key3, CGNString key4) const
{
    CGNString answer;
    int best = kNoMatch;
    const int count = GetCount();
    for (int i = 0; i < count; ++i) {
        const CActorViewCacheItem* item = GetAt(i);
        if (item == nullptr || !(item->GetKey1() == key1) || !(item->GetKey2() == key2)) {
            continue;
        }
        const int level = LevelOf(item->GetKey3(), key3, item->GetKey4(), key4);
        if (level < best) {
            answer = item->GetResult();
            best = level;
        }
        if (best == 1) {
            break;
        }
    }
    return answer;
}

// ---- CUserActorCacheList ----

CUserActorCacheList::CUserActorCacheList()
    : CGNList(10, 10)
{
}

CUserActorCacheList::CUserActorCacheList(const CUserActorCacheList& other)
    : CGNList(10, 10)
{
    CopyAll<CUserActorCacheList, CUserActorCacheItem>(*this, other);
}

CUserActorCacheList& CUserActorCacheList::operator=(const CUserActorCacheList& other)
{
    if (this != &other) {
        Free();
        CopyAll<CUserActorCacheList, CUserActorCacheItem>(*this, other);
    }
    return *this;
}

CUserActorCacheList::~CUserActorCacheList()
{
    CUserActorCacheList::Free();
}

void CUserActorCacheList::Free()
{
    DeleteAll<CUserActorCacheList, CUserActorCacheItem>(*this);
    CGNList::Free();
}

bool CUserActorCacheList::AddItem(CUserActorCacheItem*& item)
{
    if (item == nullptr || !CGNList::AddItem(item)) {
        delete item;
        item = nullptr;
        return false;
    }
    return true;
}

CGNString CUserActorCacheList::FindBestMatch(CGNString key1, CGNString key2, CGNString key3) const
{
    CGNString answer;
    int best = kNoMatch;
    int bestNumber = 0;
    const int count = GetCount();
    for (int i = 0; i < count; ++i) {
        const CUserActorCacheItem* item = GetAt(i);
        if (item == nullptr || !(item->GetKey1() == key1)) {
            continue;
        }
        // The record's second key answers the request's third, and its third the second.
        const int level = LevelOf(item->GetKey2(), key3, item->GetKey3(), key2);
        if (level == kNoMatch) {
            continue;
        }
        if (level < best || (level == best && item->GetNumber() > bestNumber)) {
            answer = item->GetResult();
            best = level;
            bestNumber = item->GetNumber();
        }
        if (best == 1) {
            break;
        }
    }
    return answer;
}
