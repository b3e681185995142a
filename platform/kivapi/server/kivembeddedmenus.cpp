#include "platform/kivapi/server/kivembeddedmenus.h"

#include <algorithm>
#include <cstring>

CKivEmbeddedMenuDefinition::CKivEmbeddedMenuDefinition()
{
    std::memset(static_cast<void*>(&m_record), 0, sizeof m_record);
}

CKivEmbeddedMenuDefinition::CKivEmbeddedMenuDefinition(const CKivEmbeddedMenuDefinition& other)
    : CKivEmbeddedMenuDefinition()
{
    KivCopyCharMenu(&m_record, &other.m_record);
}

CKivEmbeddedMenuDefinition& CKivEmbeddedMenuDefinition::operator=(const CKivEmbeddedMenuDefinition& other)
{
    if (this != &other) {
        Set(other.m_record);
    }
    return *this;
}

CKivEmbeddedMenuDefinition::~CKivEmbeddedMenuDefinition()
{
    ClientApiFreeCharMenu(&m_record, false);
}

bool CKivEmbeddedMenuDefinition::Set(const KivCharMenuStruct& record)
{
    KivCharMenuStruct copy;
    if (!KivCopyCharMenu(&copy, &record)) {
        ClientApiFreeCharMenu(&m_record, false);
        return false;
    }
    ClientApiFreeCharMenu(&m_record, false);
    m_record = copy;
    return true;
}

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

bool CKivEmbeddedMenus::Remove(const std::string& name)
{
    return std::erase_if(m_menus, [&](const CKivEmbeddedMenu& menu) { return menu.name == name; }) > 0;
}

std::vector<CKivEmbeddedMenu> CKivEmbeddedMenus::List() const
{
    return m_menus;
}

const CKivEmbeddedMenu* CKivEmbeddedMenus::Find(const std::string& name) const
{
    const auto held = std::find_if(m_menus.begin(), m_menus.end(),
        [&](const CKivEmbeddedMenu& menu) { return menu.name == name; });
    return held != m_menus.end() ? &*held : nullptr;
}
