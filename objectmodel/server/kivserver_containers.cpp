// Container lists of the server connection.

#include "objectmodel/server/kivserver_containers.h"

#include "objectmodel/core/kvfmemory.h"
#include "objectmodel/server/kivserver.h"
#include "objectmodel/server/kivservercaches.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "objectmodel/objects/kivcontainer.h"
#include "objectmodel/server/kivcallbracket.h"
#include "platform/kivapi/kivcalls_container.h"
#include "platform/ncmn/mbstring.h"
#include "platform/ncmn/osutil.h"

namespace {

using CNameResult = CKivApiResult<KivNameList, ClientApiFreeNameList>;
using CTextResult = CKivApiResult<KivTextList, ClientApiFreeTextList>;
using COwnersResult = CKivApiResult<KivContainerOwnerListList, ClientApiFreeContainerOwnerListList>;
using CReferencesResult = CKivApiResult<KivReferenceListList, ClientApiFreeReferenceListList>;

// The request of a multiple read: the names in the client API's list, an empty list for none.
class CRequest
{
public:
    // Null names and an empty list give the same request, an empty API list, which the container
    // reads take as every container. False means the list could not be made, and the callers then
    // return before calling the server.
    bool Build(const CKivNameList* names)
    {
        if (names != nullptr) {
            m_names.CopyFrom(*names);
        }
        return m_names.ToApi(&m_list);
    }
    const KivNameList* Get() const { return &m_list; }

private:
    // The names live beside the list made from them, for as long as the request is in use.
    CKivNameList m_names;
    KivNameList m_list{};
};

// Never answers null: an index past the end, a missing array and a null entry all give the empty
// text, so index 3 of a list of 3 is "". Otherwise the pointer is the list's own text and is good
// only while that list lives.
const char* TextAt(const KivTextList& list, uint32_t index)
{
    return index < list.numItems && list.textList != nullptr && list.textList[index] != nullptr
        ? list.textList[index]
        : "";
}

// A name that fills its whole field need not end in a zero, so strnlen stops at the field's size
// and the copy in out adds the terminator. The returned pointer belongs to out and is lost when
// out changes or goes away. An index past the end gives the empty name.
const char* NameAt(const KivNameList& list, uint32_t index, std::string& out)
{
    out = index < list.numItems && list.nameList != nullptr
        ? std::string(list.nameList[index], strnlen(list.nameList[index], sizeof(KivNameType)))
        : std::string();
    return out.c_str();
}

} // namespace

// Answers from the kept list when validity, login and query all match; otherwise out itself reads
// from the server and may then be copied into the kept list. The caller's list and the kept list
// are separate objects, joined only by CopyFrom.
bool CKivServerContainersPart::GetContainerList(CKivContainerInfoList& out, uint32_t containerType, uint32_t filterWord,
    const KivContainerOwnerList* owners, uint32_t changedSince, bool force)
{
    CKivServer& server = KivServerOf(*this);
    CKivServerCaches& caches = *server.m_caches;
    // The kept list answers only the login it was read under: another user may see others.
    if (!force && caches.containerCacheValid && caches.containerLogin.Matches(server.m_control)
        && caches.containerInfo.IsSameQuery(server.GetServerName(), containerType, filterWord, owners)) {
        if (!out.CopyFrom(caches.containerInfo)) {
            // A copy that failed part way is emptied, so that the caller does not take a partial
            // list for an answer.
            out.Free();
            return KivAnswerNotKept(&server.m_lastStatus);
        }
        return true;
    }
    // The query must be set before the load, because LoadFromServer is given no type, filter word
    // or owners of its own.
    out.SetQuery(&server, containerType, filterWord, owners);
    if (!out.LoadFromServer(changedSince, force, 0)) {
        // This return comes before the kept list is touched, so a failed read leaves the earlier
        // one usable.
        return false;
    }
    // Only the owner-type-1 queries (the object loader's) are kept.
    if (owners != nullptr && owners->ownerList != nullptr && owners->numItems > 0 && owners->ownerList[0].type == 1) {
        // A list that cannot be kept whole is not kept: the answer is whole all the same.
        caches.containerCacheValid = caches.containerInfo.CopyFrom(out);
        // The login is stored with the list so that the next call can compare it with the control
        // record. When the copy above failed, containerCacheValid is false and is tested first, so
        // this login is then not consulted.
        caches.containerLogin.Set(server.m_control);
    }
    return true;
}

// The call fills the caller's three lists directly and passes null for the parts not wanted.
// Without infos, the request is an empty name list with no type list and a filter word of 0.
bool CKivServerContainersPart::GetContainerLabels(const CKivContainerInfoList* infos, KivTextList* labels,
    KivTextList* descriptions, KivTimestampList* timestamps, CKivStatusList* status)
{
    CKivServer& server = KivServerOf(*this);
    CKivNameList names;
    for (int i = 0; infos != nullptr && i < infos->GetCount(); ++i) {
        if (!names.Add(CKivNameType(infos->GetAt(i)->GetName()))) {
            return false;
        }
    }
    KivNameList request{};
    if (!names.ToApi(&request)) {
        return false;
    }
    const int32_t code = KivCallApi(status, [&](KivStatusList* apiStatus) {
        return ClientApiGetMultipleContainers(&server.m_control, 0, &request,
            infos != nullptr ? infos->GetContainerTypeList() : nullptr, infos != nullptr ? infos->GetFilterValue() : 0,
            nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, labels, descriptions, nullptr, nullptr, nullptr,
            nullptr, timestamps, nullptr, nullptr, nullptr, apiStatus);
    });
    // Codes 0 and 1 count as success here and in the other calls of this part; 2 and above is a
    // failure.
    return code < 2;
}

// The answer first lands in local lists, apart from the type words, which go straight into types.
// It is then copied to whichever out lists the caller gave, and last the containers are built.
// That order matters: the containers read back the labels and owner names that the copying
// appended.
bool CKivServerContainersPart::GetContainersWithReferences(const CKivNameList* names, KivUnsignedIntList typeList,
    CKivNameType ownerName, bool flag, CKivNameList* outNames, CGNStringList* outLabels, KivUnsignedIntList* types,
    CKivNameListList* outOwnerNames, CKivNameList* outNames2, CGNStringList* outTexts2,
    CKivContainerList* outContainers, CKivStatusList* status)
{
    CKivServer& server = KivServerOf(*this);
    OSKeepAwake awake(1);
    CRequest request;
    if (!request.Build(names)) {
        return false;
    }
    char owner[KIV_NAME_SIZE] = {};
    // The array starts zeroed and the copy leaves out its last byte, so a name of full length
    // still ends in a zero.
    mbstrncpy(owner, ownerName.GetName(), sizeof owner - 1);
    // The call takes the address of this word, so it has to be a variable.
    const uint32_t option = 1;
    // Each holder pairs an API list with the client API's function that frees it, so the early
    // returns below need no cleanup of their own.
    CNameResult names1;
    CTextResult labels;
    CNameResult names2;
    CTextResult texts2;
    COwnersResult owners;
    CReferencesResult references;
    const int32_t code = KivCallApi(status, [&](KivStatusList* apiStatus) {
        return ClientApiGetContainerFull(&server.m_control, 0, request.Get(), &typeList, owner, &option, flag ? 1 : 0,
            names1.Get(), types, labels.Get(), names2.Get(), texts2.Get(), nullptr, owners.Get(), nullptr,
            references.Get(), nullptr, nullptr, nullptr, apiStatus);
    });
    if (code >= 2) {
        return false;
    }
    // The containers take their parts from what this call appends, whatever the lists held.
    const int firstLabel = outLabels != nullptr ? outLabels->GetCount() : 0;
    // These counts must be taken before anything is appended. With 4 labels already in outLabels,
    // firstLabel is 4 and the container at index 2 later takes item 6.
    const int firstOwners = outOwnerNames != nullptr ? outOwnerNames->GetCount() : 0;
    if (outNames != nullptr && !outNames->SetFromApi(*names1)) {
        return KivAnswerNotKept(status);
    }
    for (uint32_t i = 0; outLabels != nullptr && i < labels->numItems; ++i) {
        outLabels->AddItem(TextAt(*labels, i));
    }
    if (outNames2 != nullptr && !outNames2->SetFromApi(*names2)) {
        return KivAnswerNotKept(status);
    }
    for (uint32_t i = 0; outTexts2 != nullptr && i < texts2->numItems; ++i) {
        outTexts2->AddItem(TextAt(*texts2, i));
    }
    for (uint32_t i = 0; outOwnerNames != nullptr && owners->ownerListList != nullptr && i < owners->numItems; ++i) {
        const KivContainerOwnerList& list = owners->ownerListList[i];
        CKivNameList ownerNames;
        for (uint32_t j = 0; list.ownerList != nullptr && j < list.numItems; ++j) {
            std::string name;
            const char* field = list.ownerList[j].ownerName;
            // The owner name is a fixed-size field too, so its length is bounded in the same way
            // as in NameAt.
            name.assign(field, strnlen(field, sizeof list.ownerList[j].ownerName));
            if (!ownerNames.Add(CKivNameType(name.c_str()))) {
                return KivAnswerNotKept(status);
            }
        }
        // An entry without owners still adds an empty list. Leaving it out would shift the later
        // entries, and containers would get the owners of their neighbours.
        if (!outOwnerNames->AddItem(ownerNames)) {
            return KivAnswerNotKept(status);
        }
    }
    for (uint32_t i = 0; outContainers != nullptr && references->referenceListList != nullptr && i < references->numItems;
         ++i) {
        // The unique_ptr owns the container until the list has accepted it, so each failing return
        // in this loop deletes the one in hand.
        std::unique_ptr<CKivContainer> container(KivNew<CKivContainer>());
        if (!container || !container->SetReferencesFromApi(references->referenceListList[i])) {
            return false;
        }
        std::string name;
        // The loop is bounded by the references alone, so the name goes through NameAt, which
        // gives an empty name if the name list is shorter.
        NameAt(*names1, i, name);
        container->SetName(name.c_str());
        container->SetStoredName(name.c_str());
        const CGNString* appended = outLabels != nullptr ? outLabels->GetItem(firstLabel + static_cast<int>(i)) : nullptr;
        // When the caller gave no label list, or it has no such item, the label comes from the
        // server's answer itself.
        const char* label = appended != nullptr ? appended->CStr() : TextAt(*labels, i);
        container->SetLabel(label);
        container->SetLocalizedLabel(label);
        // Only the type word 1 gives type 1. Any other word, a missing word or a null types gives
        // 0.
        const bool typeOne = types != nullptr && types->intList != nullptr && i < types->numItems && types->intList[i] == 1;
        container->SetType(typeOne ? 1 : 0);
        const CKivNameList* ownerNames =
            outOwnerNames != nullptr ? outOwnerNames->GetAt(firstOwners + static_cast<int>(i)) : nullptr;
        if (ownerNames != nullptr) {
            container->SetOwnerNames(*ownerNames);
        }
        if (!outContainers->AddItem(container.get())) {
            return false;
        }
        // The list has taken the container; without the release it would be deleted here while the
        // list still pointed to it.
        container.release();
    }
    return true;
}

// Asks for all parts of the definitions in one call, as parallel lists, and builds one container
// from the entries at each index. Containers are built even when the code reports a failure, from
// whatever entries came.
bool CKivServerContainersPart::LoadContainers(const CKivNameList* names, const KivUnsignedIntList* types, uint32_t filterWord,
    uint32_t option, CKivContainerList* out, KivTimestampList* timestamps, CKivStatusList* status)
{
    CKivServer& server = KivServerOf(*this);
    CRequest request;
    if (!request.Build(names)) {
        return false;
    }
    CKivApiResult<KivBooleanList, ClientApiFreeBooleanList> exist;
    CNameResult outNames;
    CKivApiResult<KivPermissionListList, ClientApiFreePermissionListList> permissions;
    CKivApiResult<KivInternalIdListList, ClientApiFreeInternalIdListList> groupIds;
    COwnersResult owners;
    CTextResult labels;
    CTextResult descriptions;
    CKivApiResult<KivUnsignedIntList, ClientApiFreeUnsignedIntList> containerTypes;
    CReferencesResult references;
    CTextResult helpTexts;
    CNameResult ownerUsers;
    CNameResult lastChangedUsers;
    CTextResult diaries;
    CKivApiResult<KivPropListList, ClientApiFreePropListList> props;
    KivTimestampList ownTimestamps{};
    // The definitions need the times whether or not the caller wants them, so a local list stands
    // in when none was given.
    KivTimestampList* times = timestamps != nullptr ? timestamps : &ownTimestamps;
    const int32_t code = KivCallApi(status, [&](KivStatusList* apiStatus) {
        return ClientApiGetMultipleContainers(&server.m_control, 0, request.Get(), types, filterWord, nullptr, option,
            exist.Get(), outNames.Get(), permissions.Get(), groupIds.Get(), owners.Get(), labels.Get(),
            descriptions.Get(), containerTypes.Get(), references.Get(), helpTexts.Get(), ownerUsers.Get(), times,
            lastChangedUsers.Get(), diaries.Get(), props.Get(), apiStatus);
    });
    // Every list answers one entry per name; the shortest bounds what is read.
    const uint32_t count = std::min({outNames->numItems, exist->numItems, permissions->numItems, groupIds->numItems,
        owners->numItems, labels->numItems, descriptions->numItems, containerTypes->numItems, references->numItems,
        helpTexts->numItems, ownerUsers->numItems, times->numItems, lastChangedUsers->numItems, diaries->numItems,
        props->numItems});
    // It starts true so that an answer without entries, or a null out, leaves the result to the
    // code of the call alone.
    bool made = true;
    for (uint32_t i = 0; out != nullptr && i < count && made; ++i) {
        // A name the server does not hold answers empty parts: no container is made of it.
        if (exist->booleanList[i] == 0) {
            // Positions in out can therefore differ from those in the request. If the second of
            // three names is not held, the third becomes the second container, while its time
            // stays at index 2 of the times.
            continue;
        }
        std::unique_ptr<CKivContainer> container(KivNew<CKivContainer>());
        // Three separate strings are needed: NameAt returns a pointer into its string, and all
        // three pointers must hold until SetFromApiDefinition returns. With a shared string, a
        // later call would overwrite an earlier name.
        std::string name;
        std::string owner;
        std::string lastChangedBy;
        made = container != nullptr
            && container->SetFromApiDefinition(NameAt(*outNames, i, name), containerTypes->intList[i],
                CGNString(TextAt(*labels, i)), CGNString(TextAt(*descriptions, i)), helpTexts->textList[i],
                &props->propListList[i], &owners->ownerListList[i], &permissions->permissionListList[i],
                &groupIds->idListList[i], &references->referenceListList[i], NameAt(*ownerUsers, i, owner),
                diaries->textList[i], &times->timestampList[i], NameAt(*lastChangedUsers, i, lastChangedBy), status)
            && out->AddItem(container.get());
        if (made) {
            // Ownership has passed to out. On a failure the unique_ptr still holds the container
            // and deletes it, and the loop ends with the earlier ones left in out.
            container.release();
        }
    }
    // This concerns the local list only, which stays zeroed when the caller brought one; the
    // caller's list is not freed here.
    ClientApiFreeTimestampList(&ownTimestamps, false);
    return code < 2 && made;
}
