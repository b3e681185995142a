#include "objectmodel/objects/kivactorcache.h"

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

// Appends item to the list, which owns it from then on; when it cannot be added it is deleted
// and the caller's pointer emptied.
template <class List, class Item>
bool Adopt(List& list, Item*& item)
{
    if (list.AdoptItem(item)) {
        return true;
    }
    item = nullptr;
    return false;
}

} // namespace

// ---- CActorViewCacheList ----

bool CActorViewCacheList::AddItem(CActorViewCacheItem*& item)
{
    return Adopt(*this, item);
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

bool CUserActorCacheList::AddItem(CUserActorCacheItem*& item)
{
    return Adopt(*this, item);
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
