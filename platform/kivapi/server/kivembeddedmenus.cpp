#include "platform/kivapi/server/kivembeddedmenus.h"

#include <algorithm>
#include <utility>

#include "platform/kivapi/kivfree_util.h"

CKivEmbeddedMenuDefinition::CKivEmbeddedMenuDefinition()
{
    KivEmptyRecords(&m_record);
}

CKivEmbeddedMenuDefinition::CKivEmbeddedMenuDefinition(const CKivEmbeddedMenuDefinition& other)
    : CKivEmbeddedMenuDefinition()
{
    *this = other;
}

CKivEmbeddedMenuDefinition& CKivEmbeddedMenuDefinition::operator=(const CKivEmbeddedMenuDefinition& other)
{
    if (this != &other) {
        ClientApiFreeCharMenu(&m_record, false);
        m_whole = KivCopyCharMenu(&m_record, &other.m_record, KivPool::Library) && other.m_whole;
    }
    return *this;
}

CKivEmbeddedMenuDefinition::CKivEmbeddedMenuDefinition(CKivEmbeddedMenuDefinition&& other) noexcept
    : CKivEmbeddedMenuDefinition()
{
    *this = std::move(other);
}

CKivEmbeddedMenuDefinition& CKivEmbeddedMenuDefinition::operator=(CKivEmbeddedMenuDefinition&& other) noexcept
{
    if (this != &other) {
        ClientApiFreeCharMenu(&m_record, false);
        std::swap(m_record, other.m_record);
        std::swap(m_whole, other.m_whole);
        other.m_whole = true;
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
    if (!KivCopyCharMenu(&copy, &record, KivPool::Library)) {
        return false;
    }
    ClientApiFreeCharMenu(&m_record, false);
    m_record = copy;
    m_whole = true;
    return true;
}

bool CKivEmbeddedMenuDefinition::Put(KivCharMenuStruct& out) const
{
    return KivCopyCharMenu(&out, &m_record, KivPool::Api);
}

void CKivEmbeddedMenus::Put(CKivEmbeddedMenu menu)
{
    if (CKivEmbeddedMenu* held = Find(menu.name)) {
        *held = std::move(menu);
    } else {
        m_menus.push_back(std::move(menu));
    }
}

bool CKivEmbeddedMenus::Remove(const std::string& name)
{
    return std::erase_if(m_menus, [&](const CKivEmbeddedMenu& menu) { return menu.name == name; }) > 0;
}

void CKivEmbeddedMenus::Rename(const std::string& name, const std::string& newName)
{
    const auto held = std::find_if(m_menus.begin(), m_menus.end(),
        [&](const CKivEmbeddedMenu& menu) { return menu.name == name; });
    if (held != m_menus.end()) {
        held->name = newName;
        std::rotate(held, held + 1, m_menus.end());
    }
}

std::vector<CKivEmbeddedMenu> CKivEmbeddedMenus::List() const
{
    return m_menus;
}

CKivEmbeddedMenu* CKivEmbeddedMenus::Find(const std::string& name)
{
    return const_cast<CKivEmbeddedMenu*>(std::as_const(*this).Find(name));
}

const CKivEmbeddedMenu* CKivEmbeddedMenus::Find(const std::string& name) const
{
    const auto held = std::find_if(m_menus.begin(), m_menus.end(),
        [&](const CKivEmbeddedMenu& menu) { return menu.name == name; });
    return held != m_menus.end() ? &*held : nullptr;
}
