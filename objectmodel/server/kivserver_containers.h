#pragma once

#include <cstdint>

#include "objectmodel/core/kvfobjlist.h"

class CGNStringList;
class CKivContainerInfoList;
class CKivNameList;
class CKivNameListList;
class CKivNameType;
class CKivStatusList;
struct KivContainerOwnerList;
struct KivTextList;
struct KivTimestampList;
struct KivUnsignedIntList;

// Containers: lists, labels and whole definitions. A part of the connection
// (kivserver_containers.cpp): CKivServer derives from it, and it holds no data, so that the
// connection still begins with its control record.
class CKivServerContainersPart
{
public:
    // The containers of one type for a filter word and owner records, into out (its query
    // set to these). Unless forced, a kept list of the same query answers without a call. A
    // query whose first owner record has owner type 1 replaces the kept list; any other is
    // never kept. False when the read fails (status in the last-status list; kept list as it
    // was).
    [[nodiscard]] bool GetContainerList(CKivContainerInfoList& out, uint32_t containerType, uint32_t filterWord,
        const KivContainerOwnerList* owners, uint32_t changedSince, bool force);
    // The labels, descriptions and timestamps of the containers of infos (by their names,
    // with infos' type list and filter word) into the caller's lists, which the caller frees.
    // The call's status replaces status; false when the read fails.
    [[nodiscard]] bool GetContainerLabels(const CKivContainerInfoList* infos, KivTextList* labels, KivTextList* descriptions,
        KivTimestampList* timestamps, CKivStatusList* status);
    // The named containers (every container for an empty list) with their references, as
    // new containers appended to outContainers; their names, labels, owner names and the
    // server's second name and text lists are appended to the out lists, and types is the
    // caller's list for the server's type words. The containers take their labels and owner
    // names from the entries appended by this call. False when the read fails or a
    // container's references cannot be made (the containers made before stay).
    [[nodiscard]] bool GetContainersWithReferences(const CKivNameList* names, KivUnsignedIntList typeList, CKivNameType ownerName,
        bool flag, CKivNameList* outNames, CGNStringList* outLabels, KivUnsignedIntList* types,
        CKivNameListList* outOwnerNames, CKivNameList* outNames2, CGNStringList* outTexts2,
        CKivContainerList* outContainers, CKivStatusList* status);
    // The whole definitions of the named containers (every container of the types for an
    // empty list) as new containers appended to out; the times go into the caller's list,
    // which the caller frees. A name that the server does not hold makes no container. The
    // call's status replaces status; false when the read failed (what came is still kept).
    [[nodiscard]] bool LoadContainers(const CKivNameList* names, const KivUnsignedIntList* types, uint32_t filterWord,
        uint32_t option, CKivContainerList* out, KivTimestampList* timestamps, CKivStatusList* status);

protected:
    // Made, copied and destroyed only as a base of CKivServer (KivServerOf needs one).
    CKivServerContainersPart() = default;
    CKivServerContainersPart(const CKivServerContainersPart&) = default;
    CKivServerContainersPart& operator=(const CKivServerContainersPart&) = default;
    ~CKivServerContainersPart() = default;
};
