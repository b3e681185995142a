#include "platform/kivapi/server/kivembeddedmenus.h"

#include <algorithm>


void CKivEmbeddedMenus::Put(const CKivEmbeddedMenu& menu)
{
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
    std::erase_if(m_menus, [&](const CKivEmbeddedMenu& menu) { return menu.name == name; });
}

std::vector<CKivEmbeddedMenu> CKivEmbeddedMenus::List() const
{
    return m_menus;
}
