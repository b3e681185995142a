// The outcome of several server operations: each entry ties one status list (the notes, warnings
// and errors of a client-API call) to the form field it concerns or to a text of the caller's.
// The multi-error dialog shows such a collection.
#pragma once

#include "objectmodel/core/kvflist.h"
#include "platform/kivapi/kivrec_core.h"
#include "platform/mfc/afxstring.h"
#include "platform/ncmn/gnlist.h"

class CKivBaseField;

// One entry of the collection.
struct CStatusListEntry
{
    // The entry's own copy of the statuses; may be empty.
    CKivStatusList m_status;
    // The field the statuses concern, or null; not owned.
    CKivBaseField* m_pField = nullptr;
    // The caller's text for the entry, or empty.
    CString m_strText;
};

class CStatusListEx : public CGNList
{
public:
    // The kinds of the text entries added with a type (AddItem of a text and a type).
    enum : int { kWarningsOnly = 0, kErrorsOnly = 1, kWarningsAndErrors = 2, kNoTypeYet = 3 };

    // ownsEntries nonzero: the list deletes its entries.
    explicit CStatusListEx(int ownsEntries = 1);
    // A copy of a list that owns its entries holds copies of them, which it owns; a copy of a list
    // that does not own its entries points to the same ones and does not own them either.
    CStatusListEx(const CStatusListEx& other);
    CStatusListEx& operator=(const CStatusListEx& other);
    ~CStatusListEx() override;

    // Each appends a new entry and returns 1 when it was added, 0 when not. The status lists are
    // copied; the API list stays the caller's to free.
    int AddItem(CKivStatusList& status, CKivBaseField* field);
    int AddItem(CKivStatusList& status, const CString& text);
    int AddItem(KivStatusList& status, const CString& text);
    // An entry of the text alone, whose message type joins the list's type state.
    int AddItem(const CString& text, UINT messageType);

    // The parts of the entry at a valid index.
    CKivStatusList& GetStatusListAt(int index) const;
    CKivBaseField* GetFieldAt(int index) const;
    void GetStringAt(int index, CString& text) const;

    // The number of statuses of all entries, of every type.
    [[nodiscard]] int CountTotalErrors() const;
    // Whether every entry holds only warnings (only errors), warnings of the ignored number
    // counting as either; no text entry of the other kind may have been added.
    [[nodiscard]] int AreAllEntriesWarnings(LONG ignoredWarning) const;
    [[nodiscard]] int AreAllEntriesErrors(LONG ignoredWarning) const;
    // 1 when every status of the API list has the type or is the ignored warning; 1 for none.
    [[nodiscard]] static int SimilarType(KivStatusList list, UINT messageType, LONG ignoredWarning);
    // Appends copies of every entry's statuses, in entry order, to out.
    void ConcatAllErrors(CKivStatusList& out) const;

    // Removes the entry, deleting it when the list owns its entries.
    void DeleteItem(int index);
    // Removes every entry, deleting them when the list owns them, and forgets the type state.
    void Empty();

    int GetTypeState() const { return m_nTypeState; }
    int OwnsEntries() const { return m_bOwnsEntries; }

protected:
    // Deletes every entry and empties the list.
    void FreeStructures();

    int m_bOwnsEntries;
    int m_nTypeState;

private:
    CStatusListEntry* EntryAt(int index) const { return static_cast<CStatusListEntry*>(GetItem(index)); }
    int AddEntry(CStatusListEntry* entry);
    // Whether every entry holds only statuses of the type (kWarning or kError).
    int AreAllEntriesOfType(UINT messageType, LONG ignoredWarning) const;
    void CopyEntriesOf(const CStatusListEx& other);
};
