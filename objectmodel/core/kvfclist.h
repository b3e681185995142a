#pragma once

#include <cstdint>

#include "objectmodel/core/kvfmemory.h"
#include "platform/ncmn/gnstring.h"

// Base of the wrappers of single client API structures that a CKivCoreList holds. It records
// the byte size of the wrapped structure: CopyTo zeroes that many bytes of its target, and
// the list's flat array is strided by it.
class CKivListItemStruct
{
public:
    explicit CKivListItemStruct(unsigned size);
    virtual ~CKivListItemStruct();

    // Replaces out with the wrapper's text; the base leaves out unchanged.
    virtual void GetText(CGNString& out) const;
    // A new object of the wrapper's own class: a copy of source, or a default one for null.
    // Null when memory runs out.
    [[nodiscard]] virtual CKivListItemStruct* Clone(const CKivListItemStruct* source) const = 0;
    // Zeroes GetSize() bytes of target, then writes the structure shallowly (pointers into
    // the wrapper). False for a null target.
    [[nodiscard]] virtual bool CopyTo(void* target) const = 0;

    unsigned GetSize() const { return m_size; }

    // Same size, same class and, for wrappers that compare their contents, the same contents.
    bool operator==(const CKivListItemStruct& other) const;

protected:
    CKivListItemStruct(const CKivListItemStruct&) = default;
    CKivListItemStruct& operator=(const CKivListItemStruct&) = default;

    // Content equality with a wrapper of the same class. The base has no contents to
    // compare; wrappers with fields override it.
    virtual bool IsEqualContent(const CKivListItemStruct& other) const;

    uint32_t m_size;
};

// The Clone of a wrapper class: a new copy of source, or a default object for null; null when
// memory runs out.
template <class Item>
CKivListItemStruct* KivCloneItem(const CKivListItemStruct* source)
{
    if (source == nullptr) {
        return KivNew<Item>();
    }
    return KivNew<Item>(static_cast<const Item&>(*source));
}

// One node of a CKivCoreList: it owns its item.
class CKivListItem
{
public:
    CKivListItem();
    // Holds the item's clone; nothing when item is null or the clone cannot be made.
    explicit CKivListItem(const CKivListItemStruct* item);
    CKivListItem(const CKivListItem& other);
    virtual ~CKivListItem();

    // Holds a clone of the other's item. Null when the clone cannot be made (the node then
    // keeps its item).
    CKivListItem* operator=(const CKivListItem& other);

    CKivListItemStruct* GetItem() const { return m_item; }
    // Takes ownership of item; the item held before is not deleted.
    void SetItem(CKivListItemStruct* item) { m_item = item; }
    CKivListItem* GetNext() const { return m_next; }
    void SetNext(CKivListItem* next) { m_next = next; }
    [[nodiscard]] bool CopyTo(void* slot) const;
    unsigned GetItemSize() const;

private:
    CKivListItemStruct* m_item;
    CKivListItem* m_next;
};

// A singly linked, owning list of wrappers with a cursor that serves sequential indexed reads
// in one step each, and a flat array of client API structures built on demand. Every indexed
// read moves the cursor, so a list belongs to one thread at a time.
class CKivCoreList
{
public:
    CKivCoreList()
        : m_head(nullptr)
        , m_tail(nullptr)
        , m_cursorIndex(-1)
        , m_cursorNode(nullptr)
        , m_apiArray(nullptr)
        , m_count(0)
    {
    }
    CKivCoreList(const CKivCoreList& other);
    virtual ~CKivCoreList();

    // Null when an item cannot be copied.
    CKivCoreList* operator=(const CKivCoreList& other);

    virtual int GetCount() const;
    virtual int GetCursorIndex() const;
    virtual CKivListItemStruct* GetCursorItem() const;
    // The items' texts joined by ",".
    virtual void GetText(CGNString& out) const;

    CKivListItemStruct* GetItem(int index);
    CKivListItemStruct* GetAt(int index);
    // The node at index, null when out of range; a found node becomes the cursor.
    CKivListItem* NodeAt(int index);
    void SetCursor(int index);

    // Append a clone of item.
    [[nodiscard]] bool Add(const CKivListItemStruct* item);
    // Append item itself (made with KivNew, null when it could not be made), which the list
    // owns from then on: when it cannot be stored it is deleted and the result is false.
    [[nodiscard]] bool Adopt(CKivListItemStruct* item);
    // Insert a clone so that it stands at index; -1 appends.
    [[nodiscard]] bool Insert(int index, const CKivListItemStruct* item);
    // Remove the node at index from the chain and hand it out undeleted.
    [[nodiscard]] bool Unlink(int index, CKivListItem*& node);
    bool Delete(int index);
    bool Swap(int i, int j);
    // Deletes every node; the flat array only when freeApiArray is set (else it stays, stale).
    void Free(bool freeApiArray);

    // Builds the flat array anew from the items; null for an empty list (an earlier array
    // is kept) or when it cannot be built (no array is kept).
    void* BuildApiArray();
    // Fills a counted-list record with the count and a freshly built array, which stays the
    // list's. False only when the array cannot be built for a non-empty list.
    [[nodiscard]] bool GetApiList(void* record);

    // Exchanges the items, cursors and flat arrays of the two lists; nothing is copied, so that
    // a list built aside can take another's place whole.
    void Exchange(CKivCoreList& other);
    // Appends clones of the other's items; an item that cannot be copied is reported.
    CKivCoreList& Append(const CKivCoreList& other);
    // Sets every node's item to null without deleting it.
    void ReleaseItems();

    bool operator==(const CKivCoreList& other) const;

    // Nodes stepped over by NodeAt on the calling thread since it started.
    static uint64_t GetStepCount();

protected:
    // Appends a node of its own; the list then owns it.
    void AppendNode(CKivListItem* node);
    [[nodiscard]] bool CopyItemsFrom(const CKivCoreList& other);

    CKivListItem* m_head;
    CKivListItem* m_tail;
    int32_t m_cursorIndex;
    CKivListItem* m_cursorNode;
    unsigned char* m_apiArray;
    int32_t m_count;
};
