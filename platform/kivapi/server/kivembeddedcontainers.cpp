/*
 * Keeps the containers in one vector in insertion order, with two hash maps that lead from a
 * container name or an owner name to ascending positions in it. Adding and putting touch just the
 * lists concerned, while removal shifts positions and so builds both maps anew. No list in either
 * map is left empty, which is why the lookups take the front of a found list unchecked.
 */
#include "platform/kivapi/server/kivembeddedcontainers.h"

#include <algorithm>
#include <cstddef>
#include <utility>

void CKivEmbeddedContainers::AddKeys(std::size_t position)
{
    // Positions are added in ascending order, or all anew; each container is listed once per key.
    const auto add = [&](std::vector<std::size_t>& positions) {
        // Comparing with the last position is enough because positions arrive in ascending order;
        // it catches a container that names the same owner twice.
        if (positions.empty() || positions.back() != position) {
            positions.push_back(position);
        }
    };
    const CKivEmbeddedContainer& container = m_containers[position];
    add(m_byName[container.name]);
    for (const CKivEmbeddedOwner& owner : container.owners) {
        add(m_byOwner[owner.name]);
    }
}

void CKivEmbeddedContainers::RebuildIndexes()
{
    m_byName.clear();
    m_byOwner.clear();
    for (std::size_t position = 0; position < m_containers.size(); ++position) {
        AddKeys(position);
    }
}

void CKivEmbeddedContainers::Add(const CKivEmbeddedContainer& container)
{
    m_containers.push_back(container);
    AddKeys(m_containers.size() - 1);
}

void CKivEmbeddedContainers::Put(const CKivEmbeddedContainer& container)
{
    const auto found = m_byName.find(container.name);
    if (found == m_byName.end()) {
        Add(container);
        return;
    }
    // If several containers share the name, the first is replaced and the others stay.
    const std::size_t position = found->second.front();
    for (const CKivEmbeddedOwner& owner : m_containers[position].owners) {
        const auto owned = m_byOwner.find(owner.name);
        // An owner named twice in the old container has its list gone by the second pass.
        if (owned == m_byOwner.end()) {
            continue;
        }
        std::erase(owned->second, position);
        if (owned->second.empty()) {
            m_byOwner.erase(owned);
        }
    }
    m_containers[position] = container;
    for (const CKivEmbeddedOwner& owner : container.owners) {
        std::vector<std::size_t>& positions = m_byOwner[owner.name];
        // The position may lie below ones already listed, so it goes in at its sorted place: 1 put
        // into {0, 3} gives {0, 1, 3}. AddKeys would append it and break the order.
        const auto at = std::lower_bound(positions.begin(), positions.end(), position);
        if (at == positions.end() || *at != position) {
            positions.insert(at, position);
        }
    }
}

const CKivEmbeddedContainer* CKivEmbeddedContainers::Find(const std::string& name) const
{
    const auto found = m_byName.find(name);
    return found == m_byName.end() ? nullptr : &m_containers[found->second.front()];
}

bool CKivEmbeddedContainers::Remove(const std::string& name)
{
    if (m_byName.find(name) == m_byName.end()) {
        return false;
    }
    // Every container of the name goes, and those behind move down: without position 1, the former
    // 2 becomes 1. All kept positions past it are then stale.
    std::erase_if(m_containers, [&](const CKivEmbeddedContainer& held) { return held.name == name; });
    RebuildIndexes();
    return true;
}

std::vector<const CKivEmbeddedContainer*> CKivEmbeddedContainers::OwnedBy(const std::vector<std::string>& owners) const
{
    std::vector<std::size_t> positions;
    for (const std::string& owner : owners) {
        const auto found = m_byOwner.find(owner);
        if (found != m_byOwner.end()) {
            positions.insert(positions.end(), found->second.begin(), found->second.end());
        }
    }
    // Lists {0, 2} and {2, 3} of two owners join to {0, 2, 2, 3}; sorting brings the repeats
    // together for unique, which leaves {0, 2, 3}.
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    std::vector<const CKivEmbeddedContainer*> containers;
    for (const std::size_t position : positions) {
        containers.push_back(&m_containers[position]);
    }
    return containers;
}
