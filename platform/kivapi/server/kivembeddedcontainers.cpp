#include "platform/kivapi/server/kivembeddedcontainers.h"

#include <algorithm>
#include <utility>

void CKivEmbeddedContainers::Add(const CKivEmbeddedContainer& container)
{
    m_containers.push_back(container);
}

void CKivEmbeddedContainers::Put(const CKivEmbeddedContainer& container)
{
    if (CKivEmbeddedContainer* held = Find(container.name)) {
        *held = container;
    } else {
        m_containers.push_back(container);
    }
}

CKivEmbeddedContainer* CKivEmbeddedContainers::Find(const std::string& name)
{
    return const_cast<CKivEmbeddedContainer*>(std::as_const(*this).Find(name));
}

const CKivEmbeddedContainer* CKivEmbeddedContainers::Find(const std::string& name) const
{
    const auto found = std::find_if(m_containers.begin(), m_containers.end(),
        [&](const CKivEmbeddedContainer& held) { return held.name == name; });
    return found == m_containers.end() ? nullptr : &*found;
}

bool CKivEmbeddedContainers::Remove(const std::string& name)
{
    return std::erase_if(m_containers, [&](const CKivEmbeddedContainer& held) { return held.name == name; }) > 0;
}
