// The catalogue of one server's objects behind an object picker.

#include <new>

#include "objectmodel/core/kvfobject.h"
#include "objectmodel/objects/kivcontainerinfo.h"
#include "objectmodel/server/kivserver.h"
#include "picker/serverobjectextensionowner.h"
#include "picker/serverutil.h"
#include "platform/kivapi/kivrec_server.h"
#include "platform/ncmn/gnlist.h"

namespace {

// The form-type code of every form, hidden ones included.
constexpr unsigned kAllFormsSelection = 6;
// The group that the picker never offers.
const char* const kCustomizeGroup = "Customize";
// The container kinds of the client API.
constexpr uint32_t kContainerActiveLinkGuide = 1;
constexpr uint32_t kContainerApplication = 2;
constexpr uint32_t kContainerPackingList = 3;
constexpr uint32_t kContainerFilterGuide = 4;
constexpr uint32_t kContainerWebService = 5;
// The owner filter and owner type of the containers of the whole server.
constexpr uint32_t kOwnerFilterAll = 1;
constexpr uint32_t kOwnerTypeAll = 1;

// Appends the names of the server's containers of one kind; the connection's kept list
// answers unless forced.
bool AddContainerNames(CKivServer& server, uint32_t kind, bool force, CKivNameList& out)
{
    // One owner record of the owner type of all containers, with no name.
    KivContainerOwnerStruct owner{};
    // The owner list points at this local record, so it is good only for the call below.
    owner.type = kOwnerTypeAll;
    const KivContainerOwnerList owners{1, &owner};
    CKivContainerInfoList containers;
    if (!server.GetContainerList(containers, kind, kOwnerFilterAll, &owners, 0, force)) {
        return false;
    }
    for (int i = 0; i < containers.GetCount(); ++i) {
        const CKivContainerInfo* info = containers.GetAt(i);
        // Null entries are skipped. When a name cannot be added the whole step fails, and the
        // names added before it stay in the list.
        if (info != nullptr && !out.Add(CKivNameType(info->GetName()))) {
            return false;
        }
    }
    return true;
}

bool AddGroupNames(CKivServer& server, CKivNameList& out)
{
    CGNStringList* groups = nullptr;
    if (!server.GetGroupInfo(&groups, true, false, true, false, false, false) || groups == nullptr) {
        return false;
    }
    for (int i = 0; i < groups->GetCount(); ++i) {
        const CGNString* name = groups->GetItem(i);
        // The comparison goes through Collate, and a result of 0 leaves the group out.
        if (name != nullptr && name->Collate(kCustomizeGroup) != 0 && !out.Add(CKivNameType(name->CStr()))) {
            return false;
        }
    }
    return true;
}

} // namespace

// The mask starts at 0, so the catalogue holds no type until LoadObjects or SetObjectTypes. The
// extension kinds are fetched here and not again by a load. The 10 is the block size by which the
// MFC lists grow, not a limit.
CServerUtil::CServerUtil(IServerObjectExtensionOwner* owner)
    : m_mask(0)
    , m_owner(owner)
    , m_extensionTypes(10)
    , m_extensionIcons(10)
{
    if (m_owner != nullptr) {
        m_owner->GetServerObjectExtensionTypeList(m_extensionTypes, m_extensionTypeNames, m_extensionIcons);
    }
}

CServerUtil::~CServerUtil() = default;

// The extension types, their names and icons stay, because they come from the constructor and a
// load does not fetch them again.
void CServerUtil::EmptyLists()
{
    for (CKivNameList& list : m_lists) {
        list.Free(true);
    }
    m_extensionLists.clear();
}

int CServerUtil::LoadObjects(CKivServer* server, unsigned mask)
{
    // Starts from nothing held; each type gets its bit only once it is loaded. After an error the
    // mask therefore names exactly the types that can be used.
    m_mask = 0;
    EmptyLists();
    if (server == nullptr) {
        // Nothing can be loaded; the first requested type that needs the server fails.
        for (const auto& [type, error] : {std::pair{FORM, LOAD_ERROR_FORMS}, {ACTIVE_LINK, LOAD_ERROR_ACTIVE_LINKS},
                 {FILTER, LOAD_ERROR_FILTERS}, {ESCALATION, LOAD_ERROR_ESCALATIONS}, {MENU, LOAD_ERROR_MENUS},
                 {GROUP, LOAD_ERROR_GROUPS}}) {
            // The table's order decides which error is reported: a mask with FILTER and MENU gives
            // LOAD_ERROR_FILTERS. A mask with none of these six types gives LOAD_OK and leaves the
            // catalogue empty.
            if (InternalHasObjectType(type, mask)) {
                return error;
            }
        }
        return LOAD_OK;
    }
    const int error = LoadFixedTypes(*server, mask);
    // The host's kinds come last and only when no fixed type failed. The bit is set even if no
    // list was made, so GetObjectList also checks that there is one.
    if (error == LOAD_OK && InternalHasObjectType(SERVER_OBJECT_EXTENSION, mask)) {
        LoadExtensionKinds(*server);
        m_mask |= EXTENSION_TYPE_BIT;
    }
    return error;
}

int CServerUtil::LoadFixedTypes(CKivServer& server, unsigned mask)
{
    // Runs one step of a requested type; its bit is set when it succeeds.
    const auto step = [&](OBJECT_TYPE type, int error, auto&& load) -> int {
        // A type that was not requested counts as success, so the chain of steps goes on.
        if (!InternalHasObjectType(type, mask)) {
            return LOAD_OK;
        }
        // A failed load can leave some names in the list, but without the bit GetObjectList does
        // not hand it out.
        if (!load(m_lists[type])) {
            return error;
        }
        m_mask |= static_cast<unsigned>(MapTypetoSpecifiedType(type));
        return LOAD_OK;
    };
    const auto verifyFlag2 = [&server] { return server.GetVerifyFlag2() != 0; };
    // Forms go first because the active link step may read the list filled here.
    int error = step(FORM, LOAD_ERROR_FORMS, [&](CKivNameList& list) {
        // Takes the error details, which are dropped; the caller learns only the step's error
        // code.
        CKivError sink;
        return server.GetFormNames(list, kAllFormsSelection, &sink, true, verifyFlag2(), true, 0, true, nullptr, 0);
    });
    // Form data gets its bit but no names, so its list is held and empty. A server below version 6
    // leaves the bit clear without an error.
    if (error == LOAD_OK && InternalHasObjectType(FORM_DATA, mask) && server.GetMajorVersion() >= 6) {
        m_mask |= static_cast<unsigned>(MapTypetoSpecifiedType(FORM_DATA));
    }
    if (error == LOAD_OK) {
        error = step(ACTIVE_LINK, LOAD_ERROR_ACTIVE_LINKS, [&](CKivNameList& list) {
            // With the flag set, the links are looked up by the forms in m_lists[FORM]; otherwise
            // they are asked for without a form list.
            return verifyFlag2() ? server.GetActiveLinkNamesForForms(list, m_lists[FORM], 0, true)
                               : server.GetActiveLinkNames(list, nullptr, 0, true);
        });
    }
    if (error == LOAD_OK) {
        error = step(FILTER, LOAD_ERROR_FILTERS,
            [&](CKivNameList& list) { return server.GetFilterNames(list, nullptr, 0, true); });
    }
    if (error == LOAD_OK) {
        error = step(ESCALATION, LOAD_ERROR_ESCALATIONS,
            [&](CKivNameList& list) { return server.GetEscalationNames(list, nullptr, 0, true); });
    }
    if (error == LOAD_OK) {
        error = step(MENU, LOAD_ERROR_MENUS,
            [&](CKivNameList& list) { return server.GetMenuNames(list, nullptr, nullptr, 0, true); });
    }
    if (error == LOAD_OK) {
        error = step(GROUP, LOAD_ERROR_GROUPS, [&](CKivNameList& list) { return AddGroupNames(server, list); });
    }
    // A server that refuses its mappings or pools to a user of the second verification flag
    // still shows the type, empty.
    if (error == LOAD_OK && InternalHasObjectType(DIST_MAP, mask) && server.HasDistributedServerInfo()) {
        error = step(DIST_MAP, LOAD_ERROR_DIST_MAPS,
            [&](CKivNameList& list) { return server.GetDistMapNames(list, true) || verifyFlag2(); });
    }
    // A server without pools skips the step: the error stays LOAD_OK and the bit stays clear.
    if (error == LOAD_OK && InternalHasObjectType(DIST_POOL, mask) && server.IsDistributedServerAvailable()) {
        error = step(DIST_POOL, LOAD_ERROR_DIST_POOLS,
            [&](CKivNameList& list) { return server.GetDistPoolNames(list, true) || verifyFlag2(); });
    }
    // Servers below version 4 are not asked for containers; the result is then still LOAD_OK.
    if (error != LOAD_OK || server.GetMajorVersion() < 4) {
        return error;
    }
    struct CContainerStep
    {
        OBJECT_TYPE type;
        int error;
        uint32_t kind;
        bool force;
    };
    // Loaded in this order, which decides the error reported first. Only packing lists and web
    // services force a new read instead of taking the connection's kept list.
    const CContainerStep containers[] = {
        {ACTIVE_LINK_GUIDE, LOAD_ERROR_ACTIVE_LINK_GUIDES, kContainerActiveLinkGuide, false},
        {FILTER_GUIDE, LOAD_ERROR_FILTER_GUIDES, kContainerFilterGuide, false},
        {APPLICATION, LOAD_ERROR_APPLICATIONS, kContainerApplication, false},
        {PACKING_LIST, LOAD_ERROR_PACKING_LISTS, kContainerPackingList, true},
        {WEB_SERVICE, LOAD_ERROR_WEB_SERVICES, kContainerWebService, true},
    };
    for (const CContainerStep& container : containers) {
        if (!InternalHasObjectType(container.type, mask)) {
            continue;
        }
        // A kind that is too new for the server is passed over, so a request for all types still
        // succeeds on an older one.
        if ((container.type == PACKING_LIST && !server.IsVersionAbove44())
            || (container.type == WEB_SERVICE && !server.IsVersionAbove50())) {
            continue;
        }
        error = step(container.type, container.error, [&](CKivNameList& list) {
            return AddContainerNames(server, container.kind, container.force, list);
        });
        if (error != LOAD_OK) {
            return error;
        }
    }
    return LOAD_OK;
}

// Makes one list per extension type, in the order of m_extensionTypes, so that position k means
// the same kind in both. Without an owner there are no lists.
void CServerUtil::LoadExtensionKinds(CKivServer& server)
{
    if (m_owner == nullptr) {
        return;
    }
    try {
        m_extensionLists.resize(static_cast<size_t>(m_extensionTypes.GetCount()));
    } catch (const std::bad_alloc&) {
        // Running out of memory is not reported as a load error; the catalogue just has no
        // extension lists.
        m_extensionLists.clear();
        return;
    }
    // There are exactly as many lists as types, so GetNext is called once per type and does not
    // run past the end.
    POSITION position = m_extensionTypes.GetHeadPosition();
    for (CKivNameList& names : m_extensionLists) {
        m_owner->GetServerObjectNameList(server.GetServerName(), m_extensionTypes.GetNext(position), names);
    }
}

// The pointer leads into the catalogue itself. The next LoadObjects empties the fixed lists and
// discards the extension lists, so callers must fetch it again after a load.
CKivNameList* CServerUtil::GetObjectList(OBJECT_TYPE type)
{
    if (type == SERVER_OBJECT_EXTENSION) {
        return HasObjectType(type) && !m_extensionLists.empty() ? m_extensionLists.data() : nullptr;
    }
    if (type < 0 || type >= KivObjectType::kFixedCount) {
        return nullptr;
    }
    return HasObjectType(type) ? &m_lists[type] : nullptr;
}

CKivNameList* CServerUtil::GetExtensionObjectList(int position)
{
    // The upper bound is the number of lists made, not of kinds known, since a load may have made
    // none.
    if (!HasObjectType(SERVER_OBJECT_EXTENSION) || position < 0
        || static_cast<size_t>(position) >= m_extensionLists.size()) {
        return nullptr;
    }
    return &m_extensionLists[static_cast<size_t>(position)];
}

ULONG CServerUtil::GetObjectType(int index) const
{
    if (index < 0) {
        return NO_OBJECT_TYPE;
    }
    if (index < KivObjectType::kFixedCount) {
        return static_cast<ULONG>(index);
    }
    // Index 16 asks for position 2 of the extension types. FindIndex gives null past the end,
    // which becomes NO_OBJECT_TYPE. The mask plays no part, so the answer does not depend on what
    // is loaded.
    const POSITION position = m_extensionTypes.FindIndex(index - KivObjectType::kFixedCount);
    return position != nullptr ? m_extensionTypes.GetAt(position) : static_cast<ULONG>(NO_OBJECT_TYPE);
}

int CServerUtil::GetIndexOfType(ULONG type) const
{
    if (type < static_cast<ULONG>(KivObjectType::kFixedCount)) {
        return static_cast<int>(type);
    }
    // 14 stands for the extension kinds as a group and so has no node of its own.
    if (type == static_cast<ULONG>(KivObjectType::kFixedCount)) {
        return -1;
    }
    // Counts along with the walk, so the first match gives the index: with extension types 20 and
    // 25, type 25 is at position 1 and gets 15.
    int position = 0;
    for (POSITION at = m_extensionTypes.GetHeadPosition(); at != nullptr; ++position) {
        if (m_extensionTypes.GetNext(at) == type) {
            return KivObjectType::kFixedCount + position;
        }
    }
    return -1;
}

// With two extension kinds this gives 16 while the mask holds their bit and 14 otherwise.
int CServerUtil::GetTotalObjectTypeCount() const
{
    return KivObjectType::kFixedCount + (HasObjectType(SERVER_OBJECT_EXTENSION) ? GetExtendedObjectTypeCount() : 0);
}

int CServerUtil::GetExtendedObjectTypeCount() const
{
    // Counts the names, while the lists are sized by the types, so the host has to append both
    // entry for entry.
    return m_extensionTypeNames.GetCount();
}
