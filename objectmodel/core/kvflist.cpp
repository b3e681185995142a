/*
 * Fills, searches, sorts and copies linked lists of names, internal ids, statuses and server
 * names. The loaders for API arrays first free the old contents and then add the entries one by
 * one, so a load that fails partway leaves the entries added before it. Searches give a zero-based
 * index or -1, and the removal by name and the unique adds build on them. Name comparison goes
 * through one helper, which is either byte-exact or follows mbstrcoll. Status entries take their
 * text from the message catalogue, with the client API as the fallback when the catalogue has
 * none.
 */
#include "objectmodel/core/kvflist.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "objectmodel/core/kvfmemory.h"
#include "objectmodel/core/kvfmessagecatalog.h"
#include "objectmodel/core/kvfpermission.h"
#include "platform/kivapi/kivtext.h"
#include "platform/ncmn/gndatetime.h"
#include "platform/ncmn/gnmessages.h"
#include "platform/ncmn/mbstring.h"

namespace {

const char* const kSource = "kvflist";

// Both names must be non-null, so callers test theirs first. Without exact, two names are the same
// when mbstrcoll returns 0, the comparison Sort also orders by.
bool SameName(const char* a, const char* b, bool exact)
{
    return exact ? std::strcmp(a, b) == 0 : mbstrcoll(a, b) == 0;
}

} // namespace

// ---- CKivNameList ----

const CKivNameType* CKivNameList::GetItemAt(int index) const
{
    // The walk starts at the head and leaves the list's cursor alone, which is what lets this work
    // on a const list.
    if (index < 0 || index >= m_count) {
        return nullptr;
    }
    const CKivListItem* node = m_head;
    for (int i = 0; i < index && node != nullptr; ++i) {
        node = node->GetNext();
    }
    return node != nullptr ? static_cast<const CKivNameType*>(node->GetItem()) : nullptr;
}

bool CKivNameList::SetFromApi(const KivNameList& list)
{
    Free(true);
    if (list.nameList == nullptr) {
        return true;
    }
    for (uint32_t i = 0; i < list.numItems; ++i) {
        // Read no further than the field, even when the API left a name unterminated.
        char name[KIV_NAME_SIZE] = {};
        // The copy stops one byte short of the zeroed buffer, so the last byte stays zero and
        // always ends the name.
        std::memcpy(name, list.nameList[i], KIV_NAME_SIZE - 1);
        // Made in place and adopted: no temporary to clone.
        if (!Adopt(KivNew<CKivNameType>(name))) {
            return false;
        }
    }
    return true;
}

void CKivNameList::CopyFrom(const CKivNameList& other)
{
    // Free would delete the very nodes the loop below reads if a list were copied onto itself.
    if (this == &other) {
        return;
    }
    const int cursor = other.GetCursorIndex();
    Free(true);
    for (const CKivListItem* node = other.m_head; node != nullptr; node = node->GetNext()) {
        // A name that cannot be added is reported and skipped, so the copy may end up shorter than
        // the source.
        if (node->GetItem() != nullptr && !Add(node->GetItem())) {
            CGN_REPORT(kSource);
        }
    }
    // The cursor can only be placed once the nodes exist. It is carried over as an index, because
    // the source's node pointer means nothing in this list.
    SetCursor(cursor);
}

// Reorders by relinking the existing nodes, so no item is copied and pointers to items stay valid.
// Names that compare equal keep their relative order. Every node must hold an item, since the
// comparison reads both names unchecked.
void CKivNameList::Sort()
{
    if (m_head == nullptr) {
        return;
    }
    std::vector<CKivListItem*> nodes;
    nodes.reserve(static_cast<size_t>(m_count));
    for (CKivListItem* node = m_head; node != nullptr; node = node->GetNext()) {
        nodes.push_back(node);
    }
    std::stable_sort(nodes.begin(), nodes.end(), [](const CKivListItem* a, const CKivListItem* b) {
        const auto* left = static_cast<const CKivNameType*>(a->GetItem());
        const auto* right = static_cast<const CKivNameType*>(b->GetItem());
        return mbstrcoll(left->GetName(), right->GetName()) < 0;
    });
    for (size_t i = 0; i + 1 < nodes.size(); ++i) {
        nodes[i]->SetNext(nodes[i + 1]);
    }
    // The new last node still carries its link from the old order. With "b", "a" the loop links a
    // to b while b still points to a, so without this line a walk would never end.
    nodes.back()->SetNext(nullptr);
    m_head = nodes.front();
    m_tail = nodes.back();
    // The index and the node describe the same position and must change together; the old pair no
    // longer matches after the reorder.
    m_cursorIndex = 0;
    m_cursorNode = m_head;
}

int CKivNameList::IndexOf(const char* name, bool exact) const
{
    if (name == nullptr) {
        return -1;
    }
    int index = 0;
    // Nodes without an item still advance the index, so the result is a true list position that
    // Remove can hand to Delete.
    for (const CKivListItem* node = m_head; node != nullptr; node = node->GetNext(), ++index) {
        const auto* item = static_cast<const CKivNameType*>(node->GetItem());
        if (item != nullptr && SameName(item->GetName(), name, exact)) {
            return index;
        }
    }
    return -1;
}

// Takes out the first match only; later duplicates stay. False when nothing matches or the
// deletion fails.
bool CKivNameList::Remove(const char* name, bool exact)
{
    const int index = IndexOf(name, exact);
    return index >= 0 && Delete(index);
}

// ---- CKivInternalIdList ----

bool CKivInternalIdList::SetFromApi(const KivInternalIdList& list)
{
    Free(true);
    // A null array ends the loop at once, giving an empty list and success whatever numItems says.
    for (uint32_t i = 0; list.internalIdList != nullptr && i < list.numItems; ++i) {
        if (!Add(CKivInternalId(&list.internalIdList[i]))) {
            return false;
        }
    }
    return true;
}

bool CKivInternalIdList::SetFromApiPermissions(const KivPermissionList& list)
{
    Free(true);
    for (uint32_t i = 0; list.permissionList != nullptr && i < list.numItems; ++i) {
        if (!Add(CKivInternalId(&list.permissionList[i].groupId))) {
            return false;
        }
    }
    return true;
}

bool CKivInternalIdList::SetFromPermissionList(const CKivPermissionList& list)
{
    Free(true);
    // Indexed reads only move the other list's cursor.
    auto& source = const_cast<CKivPermissionList&>(list);
    for (int i = 0; i < source.GetCount(); ++i) {
        const uint32_t groupId = source.GetAt(i)->GetGroupId();
        if (!Add(CKivInternalId(&groupId))) {
            return false;
        }
    }
    return true;
}

// True means the id is in the list afterwards, whether it was there already or has just been
// added.
bool CKivInternalIdList::AddUnique(const CKivInternalId& id)
{
    return IndexOf(id.GetId()) >= 0 || Add(id);
}

int CKivInternalIdList::IndexOf(uint32_t id) const
{
    int index = 0;
    for (const CKivListItem* node = m_head; node != nullptr; node = node->GetNext(), ++index) {
        const auto* item = static_cast<const CKivInternalId*>(node->GetItem());
        if (item != nullptr && item->GetId() == id) {
            return index;
        }
    }
    return -1;
}

// ---- CKivStatusList ----

CKivStatusList& CKivStatusList::SetFromApi(const KivStatusList& list)
{
    Free(true);
    if (list.statusList == nullptr) {
        return *this;
    }
    for (uint32_t i = 0; i < list.numItems; ++i) {
        auto* entry = KivNew<CKivStatusStruct>();
        if (entry == nullptr) {
            continue;
        }
        // An entry whose texts could not all be copied is kept with what was copied.
        static_cast<void>(entry->SetFromApi(&list.statusList[i]));
        // An entry that cannot be stored is dropped, like one that could not be made.
        static_cast<void>(Adopt(entry));
    }
    return *this;
}

CKivStatusList& CKivStatusList::Append(const CKivStatusList& other)
{
    CKivCoreList::Append(other);
    return *this;
}

namespace {

// The catalogue texts of the date and time range errors name the valid range.
void FillValidRange(CGNString& text, int32_t number)
{
    CGNString earliest;
    CGNString latest;
    switch (number) {
    case KIV_ERROR_BAD_DATE_TIME: CGNDateTime::GetMinMaxDateRange(3, earliest, latest); break;
    case KIV_ERROR_BAD_TIME_OF_DAY: CGNDateTime::GetMinMaxTimeRange(earliest, latest); break;
    case KIV_ERROR_DATE_TIME_RANGE: CGNDateTime::GetMinMaxDateTimeRange(3, earliest, latest); break;
    default: return;
    }
    CKivMessageCatalog::FillArguments(text, {earliest.CStr(), latest.CStr()});
}

} // namespace

bool CKivStatusList::AddWithText(int32_t number, uint32_t type, const CGNString* argument,
                                 const CGNString* detail)
{
    CKivStatusStruct entry;
    entry.SetMessageType(type);
    entry.SetMessageNum(number);

    CGNString text;
    CKivMessageCatalog::Instance()->GetMessageText(text, number);
    // The range is filled in only for catalogue text and only without a caller's argument, which
    // would otherwise compete for the same places in the text.
    if (text.IsEmpty()) {
        char* apiText = ClientApiGetTextForErrorMessage(number);
        if (apiText != nullptr) {
            text = apiText;
            std::free(apiText);
        }
    } else if (argument == nullptr) {
        FillValidRange(text, number);
    }
    if (argument != nullptr) {
        CKivMessageCatalog::FillArguments(text, {argument->CStr()});
    }
    entry.SetMessageText(text);
    if (detail != nullptr) {
        entry.SetDetailText(*detail);
    }
    return Add(entry);
}

bool CKivStatusList::AddStatus(int32_t number, uint32_t type)
{
    return AddWithText(number, type, nullptr, nullptr);
}

bool CKivStatusList::AddStatusFormatted(int32_t number, const CGNString& argument, uint32_t type)
{
    return AddWithText(number, type, &argument, nullptr);
}

bool CKivStatusList::AddStatusWithDetail(int32_t number, const CGNString& detail, uint32_t type)
{
    return AddWithText(number, type, nullptr, &detail);
}

// Only the message number decides: a status with a known number but a different text is not added,
// and the result is still true.
bool CKivStatusList::AddUnique(const CKivStatusStruct& status)
{
    for (const CKivListItem* node = m_head; node != nullptr; node = node->GetNext()) {
        const auto* item = static_cast<const CKivStatusStruct*>(node->GetItem());
        if (item != nullptr && item->GetMessageNum() == status.GetMessageNum()) {
            return true;
        }
    }
    return Add(status);
}

// Empties the list from the front, deletes the matches and parks the rest in a second list, then
// moves those back in their old order. Removing 5 from 5, 7, 5 parks only 7 and returns true.
bool CKivStatusList::RemoveByNumber(int32_t number)
{
    CKivStatusList kept;
    bool removed = false;
    CKivListItem* node = nullptr;
    while (Unlink(0, node)) {
        const auto* item = static_cast<const CKivStatusStruct*>(node->GetItem());
        if (item != nullptr && item->GetMessageNum() == number) {
            delete node;
            removed = true;
        } else {
            kept.AppendNode(node);
        }
    }
    while (kept.Unlink(0, node)) {
        AppendNode(node);
    }
    return removed;
}

// Extends each entry with this number, so a second call would append the user and server again.
void CKivStatusList::AddUserAndServer(const CGNString& user, const CGNString& server, int32_t number)
{
    for (CKivListItem* node = m_head; node != nullptr; node = node->GetNext()) {
        auto* item = static_cast<CKivStatusStruct*>(node->GetItem());
        if (item == nullptr || item->GetMessageNum() != number) {
            continue;
        }
        CGNString text(item->GetMessageText());
        text += "\r\n\tuser: ";
        text += user;
        text += ", server: ";
        text += server;
        item->SetMessageText(text);

        const CGNString appended(item->GetAppendedText());
        // The message text now names both, so an appended text that merely repeats one of them is
        // cleared.
        if (appended == user || appended == server) {
            item->SetAppendedText(nullptr);
        }
    }
}

void CKivStatusList::GetFullText(CGNString& out) const
{
    out.Empty();
    for (const CKivListItem* node = m_head; node != nullptr; node = node->GetNext()) {
        // The break goes before each node except the first, so the text has no trailing one. A
        // node without an item still gets its break and shows as an empty line.
        if (node != m_head) {
            out += "\r\n";
        }
        if (node->GetItem() != nullptr) {
            static_cast<const CKivStatusStruct*>(node->GetItem())->AppendText(out);
        }
    }
}

// ---- CKivServerNameList ----

int CKivServerNameList::IndexOf(const char* name, bool exact) const
{
    if (name == nullptr) {
        return -1;
    }
    for (int i = 0; i < GetCount(); ++i) {
        if (SameName(GetAt(i)->GetName(), name, exact)) {
            return i;
        }
    }
    return -1;
}

// Unlike the id list's version, this returns false for a name already present, the same result as
// a failed add.
bool CKivServerNameList::AddUnique(const char* name, bool exact)
{
    return IndexOf(name, exact) < 0 && AddItem(CKivServerNameType(name));
}
