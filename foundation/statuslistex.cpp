/*
 * Keeps a list of status entries, each with a status list and a field or a text, and answers
 * whether they are all warnings or all errors. The flag m_bOwnsEntries decides whether entries are
 * copied and deleted here or merely shared with another holder. The type given with a plain text
 * is gathered in m_nTypeState for the whole list, while the types of the other entries are read
 * from their status lists when asked.
 */
#include "foundation/statuslistex.h"

#include <vector>

#include "objectmodel/core/kvfmemory.h"

namespace {

constexpr UINT kWarning = 1;
constexpr UINT kError = 2;

} // namespace

CStatusListEx::CStatusListEx(int ownsEntries)
    : CGNList(10, 10)
    , m_bOwnsEntries(ownsEntries)
    , m_nTypeState(kNoTypeYet)
{
}

// The base is built empty instead of copied, and the ownership flag is set before CopyEntriesOf,
// which depends on it.
CStatusListEx::CStatusListEx(const CStatusListEx& other)
    : CGNList(10, 10)
    , m_bOwnsEntries(other.m_bOwnsEntries)
    , m_nTypeState(other.m_nTypeState)
{
    CopyEntriesOf(other);
}

CStatusListEx& CStatusListEx::operator=(const CStatusListEx& other)
{
    // Emptying the list on self-assignment would destroy the entries about to be copied.
    if (this != &other) {
        // Must come before the flag changes: Empty goes by the old flag to decide whether the
        // present entries are to be deleted.
        Empty();
        m_bOwnsEntries = other.m_bOwnsEntries;
        m_nTypeState = other.m_nTypeState;
        CopyEntriesOf(other);
    }
    return *this;
}

CStatusListEx::~CStatusListEx()
{
    if (m_bOwnsEntries) {
        FreeStructures();
    }
}

void CStatusListEx::CopyEntriesOf(const CStatusListEx& other)
{
    for (int i = 0; i < other.GetCount(); ++i) {
        CStatusListEntry* entry = other.EntryAt(i);
        // A list that does not own its entries takes the same pointers, so the entries must live
        // as long as both lists use them.
        if (!m_bOwnsEntries) {
            CGNList::AddItem(entry);
            continue;
        }
        // A copy that cannot be made or stored is left out.
        AddEntry(KivNew<CStatusListEntry>(*entry));
    }
}

int CStatusListEx::AddEntry(CStatusListEntry* entry)
{
    // Passed as the base type, because the AddItem overloads of this class hide the base's own.
    CGNList& items = *this;
    return KivAdopt(items, entry) ? 1 : 0;
}

int CStatusListEx::AddItem(CKivStatusList& status, CKivBaseField* field)
{
    auto* entry = KivNew<CStatusListEntry>();
    if (entry != nullptr) {
        entry->m_status = status;
        entry->m_pField = field;
    }
    return AddEntry(entry);
}

int CStatusListEx::AddItem(CKivStatusList& status, const CString& text)
{
    auto* entry = KivNew<CStatusListEntry>();
    if (entry != nullptr) {
        entry->m_status = status;
        entry->m_strText = text;
    }
    return AddEntry(entry);
}

int CStatusListEx::AddItem(KivStatusList& status, const CString& text)
{
    auto* entry = KivNew<CStatusListEntry>();
    if (entry != nullptr) {
        entry->m_status.SetFromApi(status);
        entry->m_strText = text;
    }
    return AddEntry(entry);
}

int CStatusListEx::AddItem(const CString& text, UINT messageType)
{
    auto* entry = KivNew<CStatusListEntry>();
    if (entry != nullptr) {
        entry->m_strText = text;
    }
    const int added = AddEntry(entry);
    // The first text sets the state, with a type other than kWarning counted as an error; a later
    // text of the opposite type makes it mixed. Type 1 and then type 2 lead from kWarningsOnly to
    // kWarningsAndErrors.
    if (m_nTypeState == kNoTypeYet) {
        m_nTypeState = messageType == kWarning ? kWarningsOnly : kErrorsOnly;
    } else if ((m_nTypeState == kErrorsOnly && messageType == kWarning) ||
               (m_nTypeState == kWarningsOnly && messageType == kError)) {
        m_nTypeState = kWarningsAndErrors;
    }
    return added;
}

CKivStatusList& CStatusListEx::GetStatusListAt(int index) const
{
    // The index must name a stored entry, as it is not tested here. The reference leads into the
    // entry itself, so changes through it change the list.
    return EntryAt(index)->m_status;
}

CKivBaseField* CStatusListEx::GetFieldAt(int index) const
{
    return EntryAt(index)->m_pField;
}

void CStatusListEx::GetStringAt(int index, CString& text) const
{
    text = EntryAt(index)->m_strText;
}

int CStatusListEx::CountTotalErrors() const
{
    int total = 0;
    for (int i = 0; i < GetCount(); ++i) {
        total += EntryAt(i)->m_status.GetCount();
    }
    return total;
}

int CStatusListEx::SimilarType(KivStatusList list, UINT messageType, LONG ignoredWarning)
{
    for (uint32_t i = 0; list.statusList != nullptr && i < list.numItems; ++i) {
        const KivStatusStruct& status = list.statusList[i];
        // Excuses a single warning number among errors. With messageType 2 and ignoredWarning 5, a
        // warning 5 passes and a warning 6 gives 0; an error 5 is not excused when warnings are
        // asked for. A list without items gives 1.
        const bool ignored = status.messageType == kWarning && status.messageNum == ignoredWarning;
        if (status.messageType != messageType && !ignored) {
            return 0;
        }
    }
    return 1;
}

int CStatusListEx::AreAllEntriesOfType(UINT messageType, LONG ignoredWarning) const
{
    const int otherKind = messageType == kWarning ? kErrorsOnly : kWarningsOnly;
    // The recorded state can rule the answer out before the entries are looked at. ignoredWarning
    // has no influence on it.
    if (m_nTypeState == otherKind || m_nTypeState == kWarningsAndErrors) {
        return 0;
    }
    for (int i = 0; i < GetCount(); ++i) {
        KivStatusList api{};
        // A status list that cannot be converted counts as not matching.
        if (!EntryAt(i)->m_status.ToApi(&api) || !SimilarType(api, messageType, ignoredWarning)) {
            return 0;
        }
    }
    return 1;
}

int CStatusListEx::AreAllEntriesWarnings(LONG ignoredWarning) const
{
    return AreAllEntriesOfType(kWarning, ignoredWarning);
}

int CStatusListEx::AreAllEntriesErrors(LONG ignoredWarning) const
{
    return AreAllEntriesOfType(kError, ignoredWarning);
}

void CStatusListEx::ConcatAllErrors(CKivStatusList& out) const
{
    for (int i = 0; i < GetCount(); ++i) {
        // Appends in list order to whatever out already holds.
        out.Append(EntryAt(i)->m_status);
    }
}

void CStatusListEx::DeleteItem(int index)
{
    CStatusListEntry* entry = EntryAt(index);
    if (entry == nullptr) {
        return;
    }
    // Taken out of the list before it is deleted, so the list does not hold a dangling pointer.
    // The entry was fetched beforehand, because the index no longer leads to it afterwards.
    CGNList::DeleteItem(index);
    if (m_bOwnsEntries) {
        delete entry;
    }
}

void CStatusListEx::Empty()
{
    if (m_bOwnsEntries) {
        FreeStructures();
    } else {
        CGNList::Free();
    }
    // The state described the entries just removed; a refilled list gathers its types afresh.
    m_nTypeState = kNoTypeYet;
}

void CStatusListEx::FreeStructures()
{
    for (int i = 0; i < GetCount(); ++i) {
        delete EntryAt(i);
    }
    // The deleted pointers are still in the list until this call drops them.
    CGNList::Free();
}
