#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "objectmodel/core/kvflist.h"
#include "objectmodel/definitions/kvfactn.h"
#include "picker/relateditem.h"
#include "picker/relateditemstore.h"
#include "picker/relatedrecords.h"
#include "picker/serverutil.h"
#include "platform/kivapi/kivrec_core.h"
#include "platform/mfc/afxstring.h"
#include "platform/ncmn/gnlist.h"
#include "platform/ncmn/gnstring.h"
#include "platform/win32/wintypes.h"

struct CKivControlStruct;
class CKivBaseField;
class CKivBaseFieldList;
class CKivCallGuideStruct;
class CKivDistMap;
class CKivPackingList;
class CKivReferenceList;
class CKivServer;
class CRelatedNames;

// The owning list of the objects that a related-objects search has found: the picker fills it
// with the objects the user selected, the search appends what belongs with them (each object
// once: same name byte for byte and same type), and the picker takes the items out. The list
// also carries the host's callbacks, the state of the running search and the texts of its
// errors. A lookup of an item costs the same for a list of ten items as for one of tens of
// thousands.
class CRelatedObjects : public CGNList
{
public:
    // A client API call that lists the rules of one kind attached to a form.
    using RuleListCall = int32_t (*)(CKivControlStruct*, const char*, uint32_t, int32_t, KivNameList*, KivStatusList*);
    // Progress of a search: a text, empty when the search ends.
    using StatusCallback = void(CALLBACK*)(CString& text);
    // The distributed mapping that a run-process command transfers through; empty for none.
    using VtrCallback = CGNString(CALLBACK*)(CGNString& command);

    CRelatedObjects();
    // The copy holds items of its own, with the same names and types in the same order, and
    // the other's callbacks, search state and last API error text; when memory runs out it
    // holds no items.
    CRelatedObjects(const CRelatedObjects& other);
    CRelatedObjects& operator=(const CRelatedObjects& other);
    ~CRelatedObjects() override;

    // Deletes every item and empties the list.
    void Free() override;
    bool SwapItems(int first, int second) override;
    void** GetItemListPtr() override;

    // The item at the index, null outside the list; the list keeps it. Items do not change
    // while they are in the list.
    const CRelatedItem* GetItem(int index) const;
    // A copy of the item at the end, or at the index (0 to the count); neither checks for an
    // equal item. Nonzero on success.
    [[nodiscard]] unsigned char AddItem(const CRelatedItem& item);
    [[nodiscard]] unsigned char InsertItem(int index, const CRelatedItem& item);
    // Deletes the item at the index; an index outside the list changes nothing.
    void DeleteItem(int index);

    // Null clears a callback.
    void SetStatusCallback(StatusCallback callback) { m_statusCallback = callback; }
    void SetVtrCallback(VtrCallback callback) { m_vtrCallback = callback; }

    // ---- the search (relatedsearch.cpp) ----
    // Both entry points keep the server, the flags and the error target, empty the target,
    // report their progress through the status callback (an empty text at the end) and return
    // 1 when the walk completed, 0 when a step failed; what was added stays in the list. A
    // search reads each object from the server at most once: a read that failed stays failed
    // for the rest of the search.

    // Walks the list while it grows: every item, those added on the way too, has its
    // relations followed, so that the list ends closed under them. Distributed mappings are
    // followed only with distMapFlag.
    [[nodiscard]] int GetRelatedItems(CKivServer* server, int distMapFlag, CString* errorTarget);
    // Follows the scope of the items that are in the list now and, through them, of the
    // members they hold; with contentsOnly the members of guides, applications and packing
    // lists are added without being followed.
    [[nodiscard]] int GetScopeRelatedItems(CKivServer* server, int distMapFlag, CString* errorTarget, int contentsOnly);
    // Follows the scope of an item of the list, once in a search; 0 when the item is not in
    // the list.
    [[nodiscard]] int GetScopeRelatedInfo(CRelatedItem& item);

private:
    // Summaries of what the search read of an object (relatedsearchstate.h).
    struct CRuleRead;
    struct CContainerRead;
    struct CFormRead;

protected:
    // ---- list steps of the search ----

    // The index of the first item equal to the item; -1 when none.
    [[nodiscard]] int GetItemPos(const CRelatedItem& item);
    // Appends a copy unless an equal item is held; 1 either way. 0, with the error text
    // IDS_FIND_RELATED_ERROR, when the copy cannot be added.
    [[nodiscard]] int AddUniqueStructItemToList(const CRelatedItem& item);
    // Each name of the list as an item of the type, in order; the first 0 ends it.
    [[nodiscard]] int AddMultipleToList(const CKivNameList& names, CServerUtil::OBJECT_TYPE type);
    // The object name of each reference of the reference type, as an item of the object type,
    // in order; the first 0 ends it.
    [[nodiscard]] int AddFromReferenceList(const CKivReferenceList& references, uint32_t referenceType,
        CServerUtil::OBJECT_TYPE type);

    // ---- progress, through the status callback (nothing without one) ----

    // The string of the id, its "%s" filled with the name (none for a null name).
    void SendStatusMessage(UINT formatId, const char* name);
    // "Searching for <the plural word of the id> for <name>".
    void SendStatusMessageForParts(UINT partId, const char* name);
    void ClearStatusMessage();

    // ---- error texts, into the error target (replaced; only built when there is none) ----

    void SetErrorMessage(int id);
    // The text of the last failed read of the fetch routines.
    void GetapiErrorString();
    // The entries' texts joined by CR LF; a null list gives the empty text.
    void CKivStatusToErrorString(const CKivStatusList* status);
    // The same for a status list as the client API returns it, which stays its owner's.
    void KivStatusToErrorString(const KivStatusList& status);

    // ---- server reads (relatedreads.cpp) ----
    // The fetch routines read by name into the record (its forms and actions replaced), through
    // the connection's control record. Each empties the last API error text first and leaves
    // the failed call's status text in it; 1 on success, 0 on failure. Memory that runs out,
    // on the server or while the answer is kept, ends the search that reads.

    [[nodiscard]] unsigned char GetActiveLinkREL(CKivServer* server, ActiveLinkStructREL& record);
    [[nodiscard]] unsigned char GetFilterREL(CKivServer* server, FilterStructREL& record);
    // Reads an escalation.
    [[nodiscard]] unsigned char GetFormListREL(CKivServer* server, EscalationStructREL& record);
    // The up to two forms that a form's definition names (the members of a join), appended to
    // out in order; 0, with nothing added and no error text, when the read fails.
    [[nodiscard]] unsigned char GetFormDefinitionREL(CKivServer* server, const char* form, CKivNameList& out);

    // The form's type and join members and the forms that its definition names, in one read;
    // 0, with the status text in the record, when the read fails.
    [[nodiscard]] unsigned char GetFormREL(CKivServer* server, FormStructREL& record);

    // The distributed-mapping steps, on the search's server; 1 to go on, 0 to end the search.

    // Whether one side of the mapping (its source with sourceSide set, else its target) names
    // the search's server, by its name or one of its alias names, without regard to case.
    [[nodiscard]] int ServerNameMatchesDistServerName(CKivDistMap& map, int sourceSide);
    // The forms of the mapping that lie on this server, as forms.
    [[nodiscard]] int AddFormsInDistMapToList(const char* mappingName);
    // The mapping, when the form is its form on a side that lies on this server.
    [[nodiscard]] int AddDistFormsToList(const char* formName, const char* mappingName);
    // The mappings of the form item at the index.
    [[nodiscard]] int GetRelatedMappings(int itemIndex);
    // The mappings that the run-process actions name, through the distributed-server callback.
    [[nodiscard]] int GetVtrInObjectScope(CKivActionList& actions);
    // GetVtrInObjectScope over the if actions, then the else actions.
    [[nodiscard]] int AddVtrMappings(FilterStructREL& record);

    // ---- the steps of the search; each returns 1 to go on and 0 to end the search ----
    // An index names an item of the list. A scope step follows an item's scope once in a
    // search: again it returns 1 at once, without a message.

    // The forms that the item at the index names, by its type.
    [[nodiscard]] int GetRelatedForms(int index);
    // The join members of a form item, each added and its scope followed.
    [[nodiscard]] int GetRelatedFormsForJoin(int index);
    // Everything that belongs to a form item: its members, forms, workflow, menus, mappings
    // (with the distributed-mapping flag), guides and web services.
    [[nodiscard]] int GetFormScopeInfo(int index);
    // The filters, escalations and active links attached to a form item; the active links
    // with the menus their change-field actions name.
    [[nodiscard]] int GetRelatedFilters(int index);
    [[nodiscard]] int GetRelatedEscalations(int index);
    // Both of the above: the names the server lists for the item's form, added as items of the
    // type.
    [[nodiscard]] int AddFormRuleNames(int index, RuleListCall call, CServerUtil::OBJECT_TYPE type);
    [[nodiscard]] int GetRelatedActiveLinks(int index);

    // The menus of a form item: those of its fields' character limits and those that query it.
    [[nodiscard]] int GetRelatedMenus(int index);
    // The menus of the character limits of the fields of the ids, in order: those of read (the
    // fields read together, in the order of their ids, some perhaps missing) as they are, the
    // others each read one by one.
    [[nodiscard]] int AddFieldMenusToList(int index, CKivInternalIdList& fieldIds, const CKivBaseFieldList* read = nullptr);
    // The menu of one field's character limit.
    [[nodiscard]] int AddFieldMenu(CKivBaseField& field);
    [[nodiscard]] int AddMenusToList(int index);
    // The menus that the change-field actions of the list name.
    [[nodiscard]] int GetRelatedActiveLinkMenus(CKivActionList& actions);
    // The same over the active link's actions and else actions.
    [[nodiscard]] int AddActiveLinkMenus(ActiveLinkStructREL& record);

    // The active link guides, filter guides and web services that a form item owns.
    [[nodiscard]] int GetRelatedActiveLinkGuides(int index);
    [[nodiscard]] int GetRelatedFilterGuides(int index);
    [[nodiscard]] int GetRelatedWebServices(int index);

    // The scope of an active link, filter or escalation item; withMessage sends its progress
    // message first.
    [[nodiscard]] int GetActiveLinkScopeInfo(int index, bool withMessage = true);
    [[nodiscard]] int GetFilterScopeInfo(int index, bool withMessage = true);
    // Both of the above: the rule read by read, its scope followed by scope.
    [[nodiscard]] int GetRuleScopeInfo(int index, bool withMessage, UINT messageId,
        const CRuleRead* (CRelatedObjects::*read)(const char*),
        int (CRelatedObjects::*scope)(const char*, const CRuleRead&));
    [[nodiscard]] int GetEscalationScopeInfo(int index);
    // What an object that was read brings along: an active link the menus of its actions and
    // the guides it calls, a filter the guides it calls and the mappings it transfers through.
    [[nodiscard]] int AddActiveLinkScopeRelInfo(ActiveLinkStructREL& record);
    [[nodiscard]] int AddFilterScopeRelInfo(FilterStructREL& record);
    [[nodiscard]] int AddEscalationScopeRelInfo(EscalationStructREL& record);

    // The guides that the call-guide actions of the list call, for the caller of that name and
    // forms; each guide with those of its members that share a form with the caller.
    [[nodiscard]] int GetGuidesInObjectScope(CKivActionList& actions, const char* callerName, const CKivNameList& callerForms);
    [[nodiscard]] int AddActiveLinkGuides(ActiveLinkStructREL& record);
    [[nodiscard]] int AddFilterGuides(FilterStructREL& record);
    [[nodiscard]] int GetScopedRelObjForGuides(const CKivCallGuideStruct& call, bool filterAction, const char* callerName,
        const CKivNameList& callerForms);
    // 1 when a name of the first list equals (byte for byte) a name of the second.
    [[nodiscard]] int MatchFormLists(const CKivNameList& first, const CKivNameList& second);

    // Enters the scope of the container item at the index and reads it: null when its scope
    // was entered before or it does not load (which leaves no text).
    [[nodiscard]] const CContainerRead* EnterContainerScope(int index);
    // The members of a guide item.
    [[nodiscard]] int GetActiveLinkGuideScopeInfo(int index);
    [[nodiscard]] int GetFilterGuideScopeInfo(int index);
    // The active links and filters of the references, with their scope unless contents-only.
    // With matching set, a member is taken only when it is not the caller and shares a form
    // with it.
    [[nodiscard]] int GetRelatedObjFromRefList(int matching, const CKivReferenceList& references, const char* callerName,
        const CKivNameList* callerForms);
    [[nodiscard]] int GetRelActiveLinkInfo(int matching, const char* name, const char* callerName, const CKivNameList* callerForms);
    [[nodiscard]] int GetRelFilterInfo(int matching, const char* name, const char* callerName, const CKivNameList* callerForms);
    // Both of the above: the rule read by read, added as an item of the type, its scope followed
    // by scope.
    [[nodiscard]] int GetRelRuleInfo(int matching, const char* name, const char* callerName, const CRelatedNames* callerForms,
        CServerUtil::OBJECT_TYPE type, const CRuleRead* (CRelatedObjects::*read)(const char*),
        int (CRelatedObjects::*scope)(const char*, const CRuleRead&));

    // The forms of an application item, each followed unless contents-only.
    [[nodiscard]] int GetApplicationScopeInfo(int index);
    [[nodiscard]] int AddFormRelatedForApps(const CKivReferenceList& references);

    // The members of a packing list item: as they are (the walk), or each followed unless
    // contents-only (the scope search).
    [[nodiscard]] int GetPackListObjects(int index);
    [[nodiscard]] int GetPackListScopeInfo(int index);
    // Both of the above: in the scope search each member is followed unless contents-only.
    [[nodiscard]] int AddPackListMembers(int index, bool scope);

    // ---- the state of a search, which leaves it set when it returns ----

    StatusCallback m_statusCallback;
    VtrCallback m_vtrCallback;
    CKivServer* m_server;
    // Whether the search follows distributed mappings.
    int m_distMapFlag;
    // Whether a scope search stops at the contents of guides, applications and packing lists.
    int m_contentsOnly;
    // Where the search writes the text of its last error; not owned, may be null.
    CString* m_errorTarget;
    CGNString m_apiErrorText;

private:
    class CItemIndex;
    class CSearch;
    friend class CSearch;
    class CSearchRun;
    struct CMenuRead;
    struct CMappingRead;

    // The state of the running search; made on first use outside a search.
    CSearch& Search();
    // What both entry points share: keeps the server, the flag and the error target, empties
    // the target, sends the first and last progress messages and runs the walk with a fresh
    // search state; memory that runs out ends it with the internal error.
    [[nodiscard]] int RunSearch(CKivServer* server, int distMapFlag, CString* errorTarget, int (CRelatedObjects::*walk)());
    // The walk of GetRelatedItems and that of GetScopeRelatedItems.
    [[nodiscard]] int WalkWhileItGrows();
    [[nodiscard]] int WalkScopes();
    // The relations of the item at the index that the walk follows, with its message.
    [[nodiscard]] int GetRelatedInfoOf(int index);
    // The scope of the item at the index, by its type.
    [[nodiscard]] int GetScopeRelatedInfoOf(int index);
    // Follows the scope of the item at the index now, or after the current item of the walk
    // when the search is already deep in the scopes of others.
    [[nodiscard]] int FollowScope(int index);
    // Follows the scopes put off by FollowScope.
    [[nodiscard]] int FollowPutOffScopes();
    // Marks the scope of the item at the index as followed; false when it was already.
    [[nodiscard]] bool EnterScope(int index);
    // The index of the first item of the name (as an item holds it) and type; -1 when none.
    [[nodiscard]] int FindItem(const char* name, CServerUtil::OBJECT_TYPE type);
    // Asks for what a lookup of the item of the name and type reads first, so that the lookups
    // of a list of names wait on memory together rather than one after another.
    void PrefetchItem(const char* name, CServerUtil::OBJECT_TYPE type) const;
    // Asks for the reads' entries that the step of the item at the index looks up first.
    void PrefetchReadsOf(int index) const;
    // Adds the item unless an equal one is held; its index, or -1 when the addition failed.
    [[nodiscard]] int AddUniqueItem(const char* name, CServerUtil::OBJECT_TYPE type);
    // The index of the item of the name and type, appended when none is held; -2, with
    // nothing added, when the addition failed.
    [[nodiscard]] int AppendUnique(const char* name, ULONG type);
    // The server's last-status text as the error text.
    void LastStatusToErrorString();
    // Ends the search when the server's last status says that memory ran out.
    void EndOnOutOfMemoryInLastStatus();
    // The containers of the type that the form owns, added as items of the object type.
    [[nodiscard]] int AddContainersOwnedByForm(int index, uint32_t containerType, CServerUtil::OBJECT_TYPE type);

    // The reads of the search, each object once, kept as summaries. A null result means the
    // read failed; its status text is then in the last API error text (rules) or in
    // statusText.
    [[nodiscard]] const CRuleRead* ReadActiveLink(const char* name);
    [[nodiscard]] const CRuleRead* ReadFilter(const char* name);
    [[nodiscard]] const CRuleRead* ReadEscalation(const char* name);
    // The three above: the rule of the name, read into a record by get on first use and
    // summed up.
    template <class Record, class Reads>
    [[nodiscard]] const CRuleRead* ReadRule(Reads& reads, const char* name, unsigned char (CRelatedObjects::*get)(CKivServer*, Record&));
    [[nodiscard]] const CFormRead* ReadForm(const char* name, CGNString& statusText);
    // Guides, applications, packing lists and web services, read with all their references.
    [[nodiscard]] const CContainerRead* ReadContainer(const char* name, CGNString& statusText);
    [[nodiscard]] const CMenuRead& ReadMenu(const char* name);
    // Lists and reads every menu of the server once, for the menus that query a form; false,
    // with the server's text as the error text, when the menus cannot be listed.
    [[nodiscard]] bool ListMenus();
    // The active links of the names that the search has not read yet, read together in one
    // call and kept as reads by their names are; nothing when there are fewer than two or the
    // read fails (each is then read by itself).
    void ReadActiveLinksTogether(const KivNameList& names);
    // The names of the rules that call lists for the form, sorted as the connection sorts its
    // lists, through the search's own read; false, with the server's text as the error text,
    // when they cannot be listed.
    [[nodiscard]] bool ListFormRules(RuleListCall call, const char* form, KivNameList& names);
    // Each name of an answer's list as an item of the type, in order; the first 0 ends it.
    [[nodiscard]] int AddApiNames(const KivNameList& names, CServerUtil::OBJECT_TYPE type);
    // The guides, filter guides and web services (on a server above 5.0) that the form owns,
    // read with their references in one call and kept among the container reads: their names
    // tagged with their container types, in the server's order; null when the read failed.
    [[nodiscard]] const CRelatedNames* ReadContainersOwnedByForm(const char* form);
    // The name of the form that holds the server's mappings, read once.
    [[nodiscard]] const char* MappingFormName();
    [[nodiscard]] const CMappingRead& ReadMapping(const char* name);
    // What the search keeps of a mapping that loaded.
    void TakeMapping(CKivDistMap& map, CMappingRead& read);
    // The mappings of the names (as the server lists them), read together with one list of
    // the mapping form's entries and kept as reads by their names are; nothing when there are
    // fewer than two or the list fails (each is then read by itself), and a name whose entry
    // the list does not certainly show is read by itself.
    void ReadMappingsTogether(const std::vector<CGNString>& names);
    // The names of the server's mappings as the connection lists them (trailing spaces
    // trimmed, sorted), through the search's own read; false, with the server's text as the
    // error text, when they cannot be listed.
    [[nodiscard]] bool ListMappingNames(std::vector<CGNString>& names);
    // Lists and reads every mapping of the server once, for the mappings of a form; false,
    // with the server's text as the error text, when the mappings cannot be listed.
    [[nodiscard]] bool ListMappings();

    // The steps over the summaries that the reads keep, each doing what its counterpart above
    // does over records and object-model lists: AddMultipleToList, GetRelatedActiveLinkMenus,
    // AddActiveLinkScopeRelInfo, AddFilterScopeRelInfo, GetGuidesInObjectScope,
    // GetScopedRelObjForGuides, GetVtrInObjectScope, GetRelatedObjFromRefList and
    // AddFormRelatedForApps.
    [[nodiscard]] int AddNames(const CRelatedNames& names, CServerUtil::OBJECT_TYPE type);
    [[nodiscard]] int AddActionMenus(const CRelatedNames& actions);
    [[nodiscard]] int FollowActiveLinkScope(const char* name, const CRuleRead& rule);
    [[nodiscard]] int FollowFilterScope(const char* name, const CRuleRead& rule);
    [[nodiscard]] int FollowCalledGuides(const CRelatedNames& actions, const char* callerName, const CRelatedNames& callerForms);
    [[nodiscard]] int FollowCalledGuide(const char* guide, const char* server, bool filterAction, const char* callerName,
        const CRelatedNames& callerForms);
    [[nodiscard]] int AddTransferMappings(const CRelatedNames& actions);
    [[nodiscard]] int FollowMembers(int matching, const CRelatedNames& references, const char* callerName,
        const CRelatedNames* callerForms);
    [[nodiscard]] int AddApplicationForms(const CRelatedNames& references);

    // Summaries of object-model lists, kept for the rest of the search (relatedreads.cpp).
    CRelatedNames KeepNames(const CKivNameList& names);
    // The actions, then those of more.
    CRelatedNames KeepActions(CKivActionList& actions, CKivActionList* more = nullptr);
    // Each reference's object name, tagged with its reference type, its label as second text.
    CRelatedNames KeepReferences(const CKivReferenceList& references);
    // The forms and actions of a rule's work record.
    template <class Record>
    void TakeRule(Record& record, CRuleRead& rule);

    // Replaces the error target's text by the text, in the server's form.
    void SetErrorText(const CGNString& text);
    // The items' copies of the other list, after this list's own are gone.
    void CopyItemsFrom(const CRelatedObjects& other);

    // The items' own bytes.
    CRelatedItemStore m_items;
    // Positions of the items by name and type; rebuilt when the order changed other than at
    // the end.
    std::unique_ptr<CItemIndex> m_index;
    std::unique_ptr<CSearch> m_search;
};
