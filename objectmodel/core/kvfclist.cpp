/*
 * Keeps items in a singly linked chain of owning nodes and packs them into one flat block of
 * structures on request. Add, Insert and Append clone through the item's virtual Clone, while
 * Adopt takes the object itself; Add and Adopt meet in AppendNode. Indexed access runs through
 * NodeAt, which remembers the last node found as the cursor, an index and a node pointer that must
 * agree. Code that relinks nodes therefore has to update head, tail, count and both cursor fields
 * together. The flat block does not follow later edits of the chain: BuildApiArray or GetApiList
 * must run again after one.
 */
#include "objectmodel/core/kvfclist.h"

#include <cstddef>
#include <cstring>
#include <typeinfo>
#include <utility>

#include "objectmodel/core/kvfmemory.h"
#include "platform/kivapi/kivrec_core.h"
#include "platform/ncmn/gnassert.h"

namespace {

const char* const kSource = "kvfclist";

// One counter per thread, shared by all lists used on that thread; NodeAt raises it for every link
// it follows.
thread_local uint64_t t_stepCount = 0;

} // namespace

// ---- CKivListItemStruct ----

CKivListItemStruct::CKivListItemStruct(unsigned size)
    : m_size(size)
{
}

CKivListItemStruct::~CKivListItemStruct() = default;

void CKivListItemStruct::GetText(CGNString&) const
{
}

bool CKivListItemStruct::operator==(const CKivListItemStruct& other) const
{
    // The order matters: typeid sees the dynamic class, and IsEqualContent runs only once the
    // classes match, so an override may cast other to its own class.
    return m_size == other.m_size && typeid(*this) == typeid(other) && IsEqualContent(other);
}

bool CKivListItemStruct::IsEqualContent(const CKivListItemStruct&) const
{
    // A wrapper that does not override this equals any other of its class and size.
    return true;
}

// ---- CKivListItem ----

CKivListItem::CKivListItem()
    : m_item(nullptr)
    , m_next(nullptr)
{
}

// A failed clone still yields a node, with a null item, so callers test GetItem() as well as the
// node pointer.
CKivListItem::CKivListItem(const CKivListItemStruct* item)
    : m_item(nullptr)
    , m_next(nullptr)
{
    if (item != nullptr) {
        m_item = item->Clone(item);
        if (m_item == nullptr) {
            CGN_REPORT(kSource);
        }
    }
}

// Only the item is cloned. The link starts as null, so the copy belongs to no chain.
CKivListItem::CKivListItem(const CKivListItem& other)
    : CKivListItem(other.m_item)
{
}

CKivListItem::~CKivListItem()
{
    delete m_item;
}

// The link to the next node is left as it was, so a node can be assigned while it sits in a chain.
CKivListItem* CKivListItem::operator=(const CKivListItem& other)
{
    if (this == &other) {
        return this;
    }
    CKivListItemStruct* copy = nullptr;
    if (other.m_item != nullptr) {
        copy = other.m_item->Clone(other.m_item);
        if (copy == nullptr) {
            CGN_REPORT(kSource);
            return nullptr;
        }
    }
    // The old item goes only after the clone exists; deleting it earlier would lose it when Clone
    // fails.
    delete m_item;
    m_item = copy;
    return this;
}

bool CKivListItem::CopyTo(void* slot) const
{
    return m_item != nullptr && m_item->CopyTo(slot);
}

// A node without an item reports size 0.
unsigned CKivListItem::GetItemSize() const
{
    return m_item != nullptr ? m_item->GetSize() : 0;
}

// ---- CKivCoreList ----

CKivCoreList::CKivCoreList(const CKivCoreList& other)
    : CKivCoreList()
{
    // A copy cannot return a failure; CopyItemsFrom reports it.
    static_cast<void>(CopyItemsFrom(other));
}

CKivCoreList::~CKivCoreList()
{
    Free(true);
}

CKivCoreList* CKivCoreList::operator=(const CKivCoreList& other)
{
    if (this == &other) {
        return this;
    }
    // Own content is released before copying, so after a null result the list holds the items that
    // could be cloned, not its former ones.
    Free(true);
    return CopyItemsFrom(other) ? this : nullptr;
}

// Adds a clone of each of the other's items, walking its nodes so that its cursor stays;
// then takes over its cursor index and builds an array when it had one. A node without an
// item ends the copy; a failed Add skips that item. False after either.
bool CKivCoreList::CopyItemsFrom(const CKivCoreList& other)
{
    bool copied = true;
    for (const CKivListItem* node = other.m_head; node != nullptr; node = node->GetNext()) {
        if (node->GetItem() == nullptr) {
            CGN_REPORT(kSource);
            copied = false;
            break;
        }
        if (!Add(node->GetItem())) {
            CGN_REPORT(kSource);
            copied = false;
        }
    }
    // Each Add left the cursor on the newest node, so it is set again here. If a partial copy is
    // too short for the other's index, SetCursor clears it.
    SetCursor(other.GetCursorIndex());
    if (other.m_apiArray != nullptr) {
        BuildApiArray();
    }
    return copied;
}

int CKivCoreList::GetCount() const
{
    return m_count;
}

int CKivCoreList::GetCursorIndex() const
{
    return m_cursorIndex;
}

CKivListItemStruct* CKivCoreList::GetCursorItem() const
{
    return m_cursorNode != nullptr ? m_cursorNode->GetItem() : nullptr;
}

// A node without an item still gets its comma: texts a and c around an empty node give "a,,c".
void CKivCoreList::GetText(CGNString& out) const
{
    out.Empty();
    for (const CKivListItem* node = m_head; node != nullptr; node = node->GetNext()) {
        if (node != m_head) {
            out += ",";
        }
        if (node->GetItem() != nullptr) {
            CGNString text;
            node->GetItem()->GetText(text);
            out += text;
        }
    }
}

CKivListItemStruct* CKivCoreList::GetItem(int index)
{
    CKivListItem* node = NodeAt(index);
    return node != nullptr ? node->GetItem() : nullptr;
}

CKivListItemStruct* CKivCoreList::GetAt(int index)
{
    return GetItem(index);
}

// The last node is reached through m_tail without a step. Otherwise the walk goes forward, from
// the cursor when it lies before index, else from the head. In a list of ten with the cursor at 4,
// index 5 costs one step and index 3 costs three from the head.
CKivListItem* CKivCoreList::NodeAt(int index)
{
    if (index < 0 || index >= GetCount()) {
        return nullptr;
    }
    if (index == m_cursorIndex && m_cursorNode != nullptr) {
        return m_cursorNode;
    }
    CKivListItem* node;
    if (index == GetCount() - 1) {
        node = m_tail;
    } else {
        int at = 0;
        node = m_head;
        if (m_cursorIndex >= 0 && m_cursorIndex < index && m_cursorNode != nullptr) {
            at = m_cursorIndex;
            node = m_cursorNode;
        }
        while (at < index && node != nullptr) {
            node = node->GetNext();
            ++at;
            ++t_stepCount;
        }
        if (node == nullptr) {
            return nullptr;
        }
    }
    m_cursorIndex = index;
    m_cursorNode = node;
    return node;
}

// NodeAt has already moved the cursor when it finds the node, so only the failure is handled here:
// an index out of range, such as -1, clears the cursor.
void CKivCoreList::SetCursor(int index)
{
    CKivListItem* node = NodeAt(index);
    if (node == nullptr) {
        m_cursorIndex = -1;
        m_cursorNode = nullptr;
    }
}

// The new node must have a null link, since it becomes the tail. m_cursorIndex takes the old
// count, which is the new node's index, before the count is raised.
void CKivCoreList::AppendNode(CKivListItem* node)
{
    if (m_head == nullptr) {
        m_head = node;
    } else {
        m_tail->SetNext(node);
    }
    m_cursorIndex = m_count;
    m_cursorNode = node;
    m_tail = node;
    ++m_count;
}

bool CKivCoreList::Add(const CKivListItemStruct* item)
{
    if (item == nullptr) {
        return false;
    }
    auto* node = KivNew<CKivListItem>(item);
    // Covers both failures, no node and a node whose clone failed; deleting a null node does
    // nothing.
    if (node == nullptr || node->GetItem() == nullptr) {
        delete node;
        return false;
    }
    AppendNode(node);
    return true;
}

// On success the caller must not delete item, as the node now does so.
bool CKivCoreList::Adopt(CKivListItemStruct* item)
{
    if (item == nullptr) {
        return false;
    }
    auto* node = KivNew<CKivListItem>();
    if (node == nullptr) {
        delete item;
        return false;
    }
    node->SetItem(item);
    AppendNode(node);
    return true;
}

// Accepts 0 to m_count, or -1 for the end. With three items, index 3 also appends, through the
// general branch that walks to the predecessor.
bool CKivCoreList::Insert(int index, const CKivListItemStruct* item)
{
    if (index < -1 || index > m_count || item == nullptr) {
        return false;
    }
    auto* node = KivNew<CKivListItem>(item);
    if (node == nullptr || node->GetItem() == nullptr) {
        delete node;
        return false;
    }
    int position = index;
    if (index == 0) {
        node->SetNext(m_head);
        m_head = node;
        if (m_tail == nullptr) {
            m_tail = node;
        }
    } else if (index == -1) {
        if (m_tail != nullptr) {
            m_tail->SetNext(node);
        }
        m_tail = node;
        if (m_head == nullptr) {
            m_head = node;
        }
        position = m_count;
    } else {
        // Walks to the node at index - 1 without NodeAt, so neither the cursor nor the step count
        // changes on the way.
        CKivListItem* previous = m_head;
        for (int at = 0; at < index - 1 && previous != nullptr; ++at) {
            previous = previous->GetNext();
        }
        if (previous == nullptr) {
            delete node;
            return false;
        }
        node->SetNext(previous->GetNext());
        previous->SetNext(node);
        // Happens when index equals the old count: the new node follows the old tail and has to
        // replace it.
        if (previous == m_tail) {
            m_tail = node;
        }
    }
    // The cursor must move: an old index at or behind the insertion point would now name a
    // different node.
    m_cursorIndex = position;
    m_cursorNode = node;
    ++m_count;
    return true;
}

// On success the caller owns the node and its item. On failure node is left untouched.
bool CKivCoreList::Unlink(int index, CKivListItem*& node)
{
    if (index < 0 || index >= m_count) {
        return false;
    }
    CKivListItem* removed;
    if (index == 0) {
        removed = m_head;
        m_head = removed->GetNext();
        if (removed == m_tail) {
            m_tail = nullptr;
        }
    } else {
        // A singly linked chain has no way back, so the predecessor is looked up; after deleting
        // from the front, reads start from the head again.
        CKivListItem* previous = NodeAt(index - 1);
        if (previous == nullptr || previous->GetNext() == nullptr) {
            return false;
        }
        removed = previous->GetNext();
        previous->SetNext(removed->GetNext());
        if (removed == m_tail) {
            m_tail = previous;
        }
    }
    removed->SetNext(nullptr);
    // NodeAt may have left the cursor on the predecessor, and an older cursor could be the removed
    // node itself or one whose index has shifted, so it is cleared.
    m_cursorIndex = -1;
    m_cursorNode = nullptr;
    --m_count;
    node = removed;
    return true;
}

bool CKivCoreList::Delete(int index)
{
    CKivListItem* node = nullptr;
    if (!Unlink(index, node)) {
        return false;
    }
    delete node;
    return true;
}

// Exchanges the item pointers and leaves the nodes linked as they are, so head, tail and cursor
// node stay valid. A node pointer held by a caller now shows the other item.
bool CKivCoreList::Swap(int i, int j)
{
    if (i < 0 || i >= m_count || j < 0 || j >= m_count) {
        return false;
    }
    if (i == j) {
        return true;
    }
    CKivListItem* first = NodeAt(i);
    CKivListItem* second = NodeAt(j);
    if (first == nullptr || second == nullptr) {
        return false;
    }
    CKivListItemStruct* item = first->GetItem();
    first->SetItem(second->GetItem());
    second->SetItem(item);
    return true;
}

// The next pointer is read before each delete, since the node is gone afterwards.
void CKivCoreList::Free(bool freeApiArray)
{
    CKivListItem* node = m_head;
    while (node != nullptr) {
        CKivListItem* next = node->GetNext();
        delete node;
        node = next;
    }
    m_head = nullptr;
    m_tail = nullptr;
    if (freeApiArray && m_apiArray != nullptr) {
        delete[] m_apiArray;
        m_apiArray = nullptr;
    }
    m_count = 0;
    m_cursorIndex = -1;
    m_cursorNode = nullptr;
}

// With three items of 16 bytes the block has 48 bytes and the slots start at 0, 16 and 32. The
// items' CopyTo is shallow, so pointers in the block lead into the wrappers and last only as long
// as these do.
void* CKivCoreList::BuildApiArray()
{
    if (m_head == nullptr) {
        return nullptr;
    }
    // The old block goes first, so pointers from an earlier call, including one stored in a record
    // by GetApiList, end here.
    delete[] m_apiArray;
    m_apiArray = nullptr;
    // All items of one list are of one class, so the head item's size is the stride.
    const std::size_t stride = m_head->GetItemSize();
    const std::size_t bytes = static_cast<std::size_t>(m_count) * stride;
    auto* block = KivNewArray<unsigned char>(bytes);
    if (block == nullptr) {
        return nullptr;
    }
    std::memset(block, 0, bytes);
    unsigned char* slot = block;
    for (const CKivListItem* node = m_head; node != nullptr; node = node->GetNext()) {
        // An item of another size would write past its slot.
        if (node->GetItemSize() != stride) {
            CGN_REPORT(kSource);
            delete[] block;
            return nullptr;
        }
        if (!node->CopyTo(slot)) {
            delete[] block;
            return nullptr;
        }
        slot += stride;
    }
    // Stored only when all slots are filled; the failure paths above delete the local block
    // themselves.
    m_apiArray = block;
    return m_apiArray;
}

bool CKivCoreList::GetApiList(void* record)
{
    if (record == nullptr) {
        return false;
    }
    void* items = BuildApiArray();
    // Null is a normal result for an empty list, so the count decides whether it is a failure.
    if (items == nullptr && m_count > 0) {
        return false;
    }
    KivSetCountedList(record, static_cast<uint32_t>(m_count), items);
    return true;
}

// Nodes keep their addresses and change owner, so each cursor has to travel with its chain.
void CKivCoreList::Exchange(CKivCoreList& other)
{
    std::swap(m_head, other.m_head);
    std::swap(m_tail, other.m_tail);
    std::swap(m_cursorIndex, other.m_cursorIndex);
    std::swap(m_cursorNode, other.m_cursorNode);
    std::swap(m_apiArray, other.m_apiArray);
    std::swap(m_count, other.m_count);
}

// An item that fails is skipped and the rest still follow, so the count may grow by less than the
// other's count.
CKivCoreList& CKivCoreList::Append(const CKivCoreList& other)
{
    // Counted up front, so appending a list to itself copies each item once.
    const int count = other.m_count;
    const CKivListItem* node = other.m_head;
    for (int i = 0; i < count && node != nullptr; ++i, node = node->GetNext()) {
        if (!Add(node->GetItem())) {
            CGN_REPORT(kSource);
        }
    }
    return *this;
}

// Nodes and count stay, so GetItem then returns null for a valid index. The items need another
// owner beforehand, because the list will no longer delete them.
void CKivCoreList::ReleaseItems()
{
    for (CKivListItem* node = m_head; node != nullptr; node = node->GetNext()) {
        node->SetItem(nullptr);
    }
}

bool CKivCoreList::operator==(const CKivCoreList& other) const
{
    if (m_count != other.m_count) {
        return false;
    }
    const CKivListItem* mine = m_head;
    const CKivListItem* theirs = other.m_head;
    for (; mine != nullptr && theirs != nullptr; mine = mine->GetNext(), theirs = theirs->GetNext()) {
        // A pair in which either node lacks an item is passed over; the items' own operator==
        // decides the others.
        if (mine->GetItem() != nullptr && theirs->GetItem() != nullptr &&
            !(*mine->GetItem() == *theirs->GetItem())) {
            return false;
        }
    }
    return true;
}

uint64_t CKivCoreList::GetStepCount()
{
    return t_stepCount;
}
