#pragma once

#include <vector>

#include "objectmodel/core/kvflist.h"
#include "objectmodel/objects/kivobjecttype.h"
#include "platform/mfc/afxcoll.h"
#include "platform/win32/wintypes.h"
#include "platform/win32/winuser.h"

class CKivServer;
class IServerObjectExtensionOwner;

// The object types of the picker and the related-objects search with their display words,
// mask bits and client API codes; and, as an instance, the catalogue behind one object picker:
// the names of one server's objects per type, loaded in one go and then answered from the
// lists until loaded again, with the kinds of object that the host adds of its own.
class CServerUtil
{
public:
    using OBJECT_TYPE = KivObjectType::OBJECT_TYPE;
    using enum KivObjectType::OBJECT_TYPE;

    // A type mask that stands for every type, whatever bits it holds.
    static constexpr unsigned ALL_OBJECT_TYPES = 0xFFFFF;
    // The one mask bit that all extension kinds share.
    static constexpr unsigned EXTENSION_TYPE_BIT = 0x4000;

    // The errors of LoadObjects: the type whose list could not be loaded.
    enum : int {
        LOAD_OK = 0,
        LOAD_ERROR_FORMS = 1000,
        LOAD_ERROR_ACTIVE_LINKS = 1002,
        LOAD_ERROR_FILTERS = 1003,
        LOAD_ERROR_ESCALATIONS = 1004,
        LOAD_ERROR_MENUS = 1005,
        LOAD_ERROR_GROUPS = 1006,
        LOAD_ERROR_DIST_MAPS = 1007,
        LOAD_ERROR_ACTIVE_LINK_GUIDES = 1008,
        LOAD_ERROR_FILTER_GUIDES = 1009,
        LOAD_ERROR_APPLICATIONS = 1010,
        LOAD_ERROR_PACKING_LISTS = 1011,
        LOAD_ERROR_DIST_POOLS = 1012,
        LOAD_ERROR_WEB_SERVICES = 1013,
    };

    // Asks the owner, when there is one, once for its extension kinds.
    explicit CServerUtil(IServerObjectExtensionOwner* owner = nullptr);
    ~CServerUtil();
    CServerUtil(const CServerUtil&) = default;
    CServerUtil& operator=(const CServerUtil&) = default;

    // ---- the type maps: codes and words of the fixed types; 0, NO_OBJECT_TYPE or "Unknown" for
    // any other value ----

    // The client API's object-kind code; the five container kinds share one code, groups and
    // extension kinds have none.
    static unsigned MapToKivType(OBJECT_TYPE type);
    // A container code does not tell which container kind is meant: NO_OBJECT_TYPE.
    static OBJECT_TYPE MapFromKivType(unsigned code);
    // The client API code with bit 30 set; 0 where the plain code is 0.
    static unsigned MapToXMLKivType(OBJECT_TYPE type);
    static OBJECT_TYPE MapFromXMLKivType(unsigned code);
    // The display word, a constant text.
    static const char* TypeToCharStr(OBJECT_TYPE type);
    // The type's bit in a type mask.
    static int MapTypetoSpecifiedType(OBJECT_TYPE type);

    // ---- the catalogue ----

    // Whether the catalogue's mask holds the type (see InternalHasObjectType).
    int HasObjectType(int type) const;
    // Takes the mask's bits of the fixed types and of the extension kinds as the catalogue's
    // own, loading nothing; 0.
    int SetObjectTypes(unsigned mask);
    // Replaces the lists of the requested types by the server's names, in a fixed order of
    // types; 0, or the error of the first type that failed (the types before it stay loaded,
    // those after it absent). Types that the server's version or setup lacks are skipped.
    int LoadObjects(CKivServer* server, unsigned mask);

    // The list of a loaded type: for SERVER_OBJECT_EXTENSION the first of the extension lists
    // (null when there are none); null for a type the catalogue does not hold.
    CKivNameList* GetObjectList(OBJECT_TYPE type);
    // The names of the extension kind at position k; null when the catalogue holds no extension
    // kinds or has no list at k.
    CKivNameList* GetExtensionObjectList(int position);
    // Node indexes run 0 to 13 for the fixed types and 14 + k for the extension kind at k.
    ULONG GetObjectType(int index) const;
    // -1 for 14 and for an extension type the host did not give.
    int GetIndexOfType(ULONG type) const;
    int GetTotalObjectTypeCount() const;
    int GetExtendedObjectTypeCount() const;

    CList<HICON>& GetIconList() { return m_extensionIcons; }
    CList<ULONG>& GetExtTypeList() { return m_extensionTypes; }
    CKivNameList& GetExtendedTypeNameList() { return m_extensionTypeNames; }

private:
    // True for a fixed type whose bit the mask holds, and for SERVER_OBJECT_EXTENSION when the
    // mask holds its bit; ALL_OBJECT_TYPES holds each of those. False for every other value.
    static int InternalHasObjectType(int type, unsigned mask);

    // Empties every list that a load fills.
    void EmptyLists();
    int LoadFixedTypes(CKivServer& server, unsigned mask);
    void LoadExtensionKinds(CKivServer& server);

    CKivNameList m_lists[KivObjectType::kFixedCount];
    unsigned m_mask;
    IServerObjectExtensionOwner* m_owner;
    // One list per extension type that the host gave, made by a load.
    std::vector<CKivNameList> m_extensionLists;
    CKivNameList m_extensionTypeNames;
    CList<ULONG> m_extensionTypes;
    // The host's icons, never destroyed here.
    CList<HICON> m_extensionIcons;
};
