#include "platform/kivapi/server/kivembeddedmenus.h"

#include <algorithm>
#include <mutex>

#include "platform/kivapi/server/kivembedded.h"

namespace {

std::recursive_mutex& Lock()
{
    return CKivEmbeddedDirectory::Instance().GetLock();
}

} // namespace

void CKivEmbeddedMenus::Put(const CKivEmbeddedMenu& menu)
{
    std::lock_guard guard(Lock());
    const auto held = std::find_if(m_menus.begin(), m_menus.end(),
        [&](const CKivEmbeddedMenu& other) { return other.name == menu.name; });
    if (held != m_menus.end()) {
        *held = menu;
    } else {
        m_menus.push_back(menu);
    }
}

void CKivEmbeddedMenus::Remove(const std::string& name)
{
    std::lock_guard guard(Lock());
    std::erase_if(m_menus, [&](const CKivEmbeddedMenu& menu) { return menu.name == name; });
}

std::vector<CKivEmbeddedMenu> CKivEmbeddedMenus::List() const
{
    std::lock_guard guard(Lock());
    return m_menus;
}
