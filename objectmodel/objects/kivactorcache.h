#pragma once

#include "objectmodel/core/kvflist.h"
#include "platform/ncmn/gnstring.h"

// Two small caches for the hosts: lists of records that answer a result text for a set of key
// texts. A lookup prefers a record whose keys all equal the request and otherwise takes
// records whose later keys are empty, which stand for any value; the request's own empty keys
// are plain values, never wildcards. Nothing in the library fills or asks them.

// A record of the actor-view cache: four keys and the result.
class CActorViewCacheItem
{
public:
    CActorViewCacheItem() = default;
    CActorViewCacheItem(const CGNString& key1, const CGNString& key2, const CGNString& key3, const CGNString& key4,
        const CGNString& result)
        : m_key1(key1), m_key2(key2), m_key3(key3), m_key4(key4), m_result(result)
    {
    }

    CGNString GetKey1() const { return m_key1; }
    CGNString GetKey2() const { return m_key2; }
    CGNString GetKey3() const { return m_key3; }
    CGNString GetKey4() const { return m_key4; }
    CGNString GetResult() const { return m_result; }

private:
    CGNString m_key1;
    CGNString m_key2;
    CGNString m_key3;
    CGNString m_key4;
    CGNString m_result;
};

// A record of the user-actor cache: three keys, the result, a number that ranks records that
// match alike, and a further text that lookups do not read.
class CUserActorCacheItem
{
public:
    CUserActorCacheItem() = default;
    CUserActorCacheItem(const CGNString& key1, const CGNString& key2, const CGNString& key3, const CGNString& result,
        int number, const CGNString& extra = CGNString())
        : m_key1(key1), m_key2(key2), m_key3(key3), m_result(result), m_number(number), m_extra(extra)
    {
    }

    CGNString GetKey1() const { return m_key1; }
    CGNString GetKey2() const { return m_key2; }
    CGNString GetKey3() const { return m_key3; }
    CGNString GetResult() const { return m_result; }
    int GetNumber() const { return m_number; }
    CGNString GetExtra() const { return m_extra; }

private:
    CGNString m_key1;
    CGNString m_key2;
    CGNString m_key3;
    CGNString m_result;
    int m_number = 0;
    CGNString m_extra;
};

// An owning list of actor-view records; copies hold copies of the records.
class CActorViewCacheList : public CKivOwnerList<CActorViewCacheItem>
{
public:
    // Appends the record, which the list owns from then on (it is deleted when it cannot be
    // added).
    [[nodiscard]] bool AddItem(CActorViewCacheItem*& item);

    // The result of the best record for the request; empty when none matches. Every record
    // must equal the first two keys; then, from best to worst: third and fourth keys equal;
    // third equal and fourth empty; third empty and fourth equal; both empty. Among records of
    // one level the first in the list wins; a record whose four keys all equal the request
    // ends the search.
    CGNString FindBestMatch(CGNString key1, CGNString key2, CGNString key3, CGNString key4) const;
};

// An owning list of user-actor records; copies hold copies of the records.
class CUserActorCacheList : public CKivOwnerList<CUserActorCacheItem>
{
public:
    [[nodiscard]] bool AddItem(CUserActorCacheItem*& item);

    // The result of the best record for the request; empty when none matches. Every record
    // must equal the first key. A record's second key is matched against the request's THIRD
    // key and its third key against the request's SECOND key (the stored records are kept in
    // that crossed order). Levels, best first: both equal; second equal and third empty;
    // second empty and third equal; both empty. A record of level 1 ends the search at once.
    // Among records of the lower levels the best level wins; among records of one level the
    // one with the larger number, and of equal numbers the first in the list.
    CGNString FindBestMatch(CGNString key1, CGNString key2, CGNString key3) const;
};
