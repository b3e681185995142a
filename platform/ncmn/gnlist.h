#ifndef VORLIX_PLATFORM_NCMN_GNLIST_H
#define VORLIX_PLATFORM_NCMN_GNLIST_H

#include <vector>

#include "platform/ncmn/gnstring.h"

// An ordered list of untyped pointers. The list never deletes what its
// entries point to: removing an entry or freeing the list only drops the
// pointers. Lists that own their items derive from it and override Free.
// Its storage grows from initialSize entries in steps of at least growBy.
class CGNList {
public:
    explicit CGNList(int initialSize = 10, int growBy = 10);
    // A copy holds the same pointers.
    CGNList(const CGNList& other);
    CGNList& operator=(const CGNList& other);
    virtual ~CGNList();

    // Empties the list.
    virtual void Free();
    // Exchanges two entries; false when either index is outside the list.
    virtual bool SwapItems(int first, int second);
    // The entries as one contiguous array of GetCount() pointers (null when
    // the list is empty). Valid until the list changes.
    virtual void** GetItemListPtr();

    bool AddItem(void* item);
    // Inserts so that item stands at index, 0 <= index <= GetCount().
    bool InsertItem(int index, void* item);
    // Removes the entry at index; false outside the list.
    bool DeleteItem(int index);
    // The entry at index; null outside the list.
    void* GetItem(int index) const;
    // Makes room for at least count entries without changing the list.
    bool AllocateItemList(int count);
    int GetCount() const { return static_cast<int>(m_items.size()); }

private:
    void Grow();

    std::vector<void*> m_items;
    int m_initialSize;
    int m_growBy;
};

// An ordered list of owned strings.
class CGNStringList : public CGNList {
public:
    explicit CGNStringList(int initialSize = 10, int growBy = 10);
    CGNStringList(const CGNStringList& other);
    CGNStringList& operator=(const CGNStringList& other);
    ~CGNStringList() override;

    // Deletes every string and empties the list.
    void Free() override;

    // Appends a copy of the text (a null text as an empty string).
    bool AddItem(const char* text);
    // Appends a copy unless an equal text (byte-wise) is present; true when
    // it was added.
    bool AddUnique(const char* text);
    bool InsertItem(int index, const char* text);
    // Deletes the string at index and removes its entry.
    bool DeleteItem(int index);
    // The string at index; null outside the list.
    CGNString* GetItem(int index) const;
    // Index of the first byte-wise equal text, -1 when none.
    int IndexOf(const char* text) const;
    // Replaces the list by the pieces of text between separators (as
    // CGNString::Split). Returns the count.
    int ParseFrom(const char* text, const char* separator);
};

// An ordered list of owned string lists.
class CGNStringListList : public CGNList {
public:
    explicit CGNStringListList(int initialSize = 10, int growBy = 10);
    CGNStringListList(const CGNStringListList& other);
    CGNStringListList& operator=(const CGNStringListList& other);
    ~CGNStringListList() override;

    // Deletes every string list and empties the list.
    void Free() override;

    // Appends a copy of the list.
    bool AddItem(const CGNStringList& list);
    bool InsertItem(int index, const CGNStringList& list);
    bool DeleteItem(int index);
    CGNStringList* GetItem(int index) const;
};

#endif
