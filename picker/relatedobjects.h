#pragma once

#include <cstdint>
#include <memory>

#include "objectmodel/core/kvflist.h"
#include "objectmodel/definitions/kvfactn.h"
#include "picker/relateditem.h"
#include "picker/relatedrecords.h"
#include "picker/serverutil.h"
#include "platform/kivapi/kivrec_core.h"
#include "platform/mfc/afxstring.h"
#include "platform/ncmn/gnlist.h"
#include "platform/ncmn/gnstring.h"
#include "platform/win32/wintypes.h"

class CKivDistMap;
class CKivReferenceList;
class CKivServer;

// The owning list of the objects that a related-objects search has found: the picker fills it
// with the objects the user selected, the search appends what belongs with them (each object
// once: same name byte for byte and same type), and the picker takes the items out. The list
// also carries the host's callbacks, the state of the running search and the texts of its
// errors. A lookup of an item costs the same for a list of ten items as for one of tens of
// thousands.
class CRelatedObjects : public CGNList
{
public:
    // Progress of a search: a text, empty when the search ends.
    using StatusCallback = void(CALLBACK*)(CString& text);
    // The distributed mapping that a run-process command transfers through; empty for none.
    using VtrCallback = CGNString(CALLBACK*)(CGNString& command);

    CRelatedObjects();
    // The copy holds items of its own, with the same names and types in the same order, and
    // the other's callbacks, search state and last API error text.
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
    unsigned char AddItem(const CRelatedItem& item);
    unsigned char InsertItem(int index, const CRelatedItem& item);
    // Deletes the item at the index; an index outside the list changes nothing.
    void DeleteItem(int index);

    // Null clears a callback.
    void SetStatusCallback(StatusCallback callback) { m_statusCallback = callback; }
    void SetVtrCallback(VtrCallback callback) { m_vtrCallback = callback; }

protected:
    // ---- list steps of the search ----

    // The index of the first item equal to the item; -1 when none.
    int GetItemPos(const CRelatedItem& item);
    // Appends a copy unless an equal item is held; 1 either way. 0, with the error text
    // IDS_FIND_RELATED_ERROR, when the copy cannot be added.
    int AddUniqueStructItemToList(const CRelatedItem& item);
    // Each name of the list as an item of the type, in order; the first 0 ends it.
    int AddMultipleToList(const CKivNameList& names, CServerUtil::OBJECT_TYPE type);
    // The object name of each reference of the reference type, as an item of the object type,
    // in order; the first 0 ends it.
    int AddFromReferenceList(const CKivReferenceList& references, uint32_t referenceType,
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
    // the failed call's status text in it; 1 on success, 0 on failure.

    unsigned char GetActiveLinkREL(CKivServer* server, ActiveLinkStructREL& record);
    unsigned char GetFilterREL(CKivServer* server, FilterStructREL& record);
    // Reads an escalation.
    unsigned char GetFormListREL(CKivServer* server, EscalationStructREL& record);
    // The up to two forms that a form's definition names (the members of a join), appended to
    // out in order; 0, with nothing added and no error text, when the read fails.
    unsigned char GetFormDefinitionREL(CKivServer* server, const char* form, CKivNameList& out);

    // The distributed-mapping steps, on the search's server; 1 to go on, 0 to end the search.

    // Whether one side of the mapping (its source with sourceSide set, else its target) names
    // the search's server, by its name or one of its alias names, without regard to case.
    int ServerNameMatchesDistServerName(CKivDistMap& map, int sourceSide);
    // The forms of the mapping that lie on this server, as forms.
    int AddFormsInDistMapToList(const char* mappingName);
    // The mapping, when the form is its form on a side that lies on this server.
    int AddDistFormsToList(const char* formName, const char* mappingName);
    // The mappings of the form item at the index.
    int GetRelatedMappings(int itemIndex);
    // The mappings that the run-process actions name, through the distributed-server callback.
    int GetVtrInObjectScope(CKivActionList& actions);
    // GetVtrInObjectScope over the if actions, then the else actions.
    int AddVtrMappings(FilterStructREL& record);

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

    // Replaces the error target's text by the text, in the server's form.
    void SetErrorText(const CGNString& text);
    // Reads the mapping of the name through the server's mapping form; false, with its status
    // text in the error target, when it does not load.
    bool LoadDistMap(const char* mappingName, CKivDistMap& map);
    // The items' copies of the other list, after this list's own are gone.
    void CopyItemsFrom(const CRelatedObjects& other);

    // Positions of the items by name and type; rebuilt when the order changed other than at
    // the end.
    std::unique_ptr<CItemIndex> m_index;
};
