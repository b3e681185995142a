#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/kivapi/kivrec_core.h"
#include "platform/kivapi/server/kivembeddedvalue.h"

// What an embedded server keeps of its containers (guides, applications, packing lists, web
// services): their owners, texts, references, permissions and properties. Part of a server's
// model, used under its lock.

struct CKivEmbeddedOwner
{
    uint32_t type = 1;
    std::string name;
    bool operator==(const CKivEmbeddedOwner&) const = default;
};

// One reference of a container: an object's name (data type 0) or a value with its groups.
struct CKivEmbeddedReference
{
    std::string label;
    std::string description;
    uint32_t type = 2;
    uint32_t dataType = 0;
    std::string objectName;
    std::vector<uint32_t> groupIds;
    CKivEmbeddedValue value; // data type not 0
};

struct CKivEmbeddedContainer
{
    std::string name;
    uint32_t type = 1;
    std::vector<CKivEmbeddedOwner> owners;
    std::string label{};
    std::string description{};
    std::vector<CKivEmbeddedReference> references{};
    std::vector<KivPermissionStruct> permissions{};
    std::vector<uint32_t> subadminGroups{};
    std::string helpText{};
    std::string ownerUser{};
    std::string lastChangedUser{};
    std::string changeDiary{};
    uint32_t timestamp = 0;
    std::vector<CKivEmbeddedProp> props{};
};

// The containers of one server, in the order they were first put; names compare byte for byte.
// Indexed by name and by owner name, so that a lookup and an owner's list cost what their answer
// holds. Containers are changed only through the collection (Put, Remove).
class CKivEmbeddedContainers
{
public:
    // Appends the container, whether or not one of its name is held.
    void Add(const CKivEmbeddedContainer& container);
    // Puts the container in place of one of the same name, or appends it.
    void Put(const CKivEmbeddedContainer& container);
    // Null when the server holds no container of the name; the first of the name otherwise.
    // The container stays where it is until a container is added, put or removed.
    const CKivEmbeddedContainer* Find(const std::string& name) const;
    bool Remove(const std::string& name);
    const std::vector<CKivEmbeddedContainer>& All() const { return m_containers; }
    // The containers with an owner of one of the names, in order, each once.
    std::vector<const CKivEmbeddedContainer*> OwnedBy(const std::vector<std::string>& owners) const;

private:
    using CIndex = std::unordered_map<std::string, std::vector<std::size_t>>; // positions, ascending

    void AddKeys(std::size_t position);
    void RebuildIndexes();

    std::vector<CKivEmbeddedContainer> m_containers;
    CIndex m_byName;
    CIndex m_byOwner;
};
