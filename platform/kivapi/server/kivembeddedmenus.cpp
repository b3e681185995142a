/*
 * Keeps a server's character menus in a vector, in order, beside a hash index from name to
 * position. The definition holder owns a deep-copied record: it frees its old blocks whenever it
 * takes another record, and again on destruction. Copies and moves of a menu run through that
 * holder, so listing menus duplicates the blocks and putting one hands them over. Steps that shift
 * positions rebuild the index, since lookups rely on the stored positions.
 */
#include "platform/kivapi/server/kivembeddedmenus.h"

#include <algorithm>
#include <cstddef>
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
        m_whole = KivCopyCharMenu(&m_record, &other.m_record, KivPool::Server) && other.m_whole;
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
        // The swap gives the other holder this freed record, which its destructor frees again, so
        // the free has to leave the record empty.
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
    // Copying before freeing keeps the old definition on failure, and lets the record be this
    // holder's own, as Get returns it.
    KivCharMenuStruct copy;
    if (!KivCopyCharMenu(&copy, &record, KivPool::Server)) {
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

void CKivEmbeddedMenus::RebuildIndex()
{
    m_byName.clear();
    for (std::size_t position = 0; position < m_menus.size(); ++position) {
        m_byName.emplace(m_menus[position].name, position);
    }
}

void CKivEmbeddedMenus::Put(CKivEmbeddedMenu menu)
{
    if (CKivEmbeddedMenu* held = Find(menu.name)) {
        *held = std::move(menu);
    } else {
        // Runs before the push, while the menu still has its name and the size is the position it
        // will take: 2 when two menus are held.
        m_byName.emplace(menu.name, m_menus.size());
        m_menus.push_back(std::move(menu));
    }
}

bool CKivEmbeddedMenus::Remove(const std::string& name)
{
    if (Find(name) == nullptr) {
        return false;
    }
    std::erase_if(m_menus, [&](const CKivEmbeddedMenu& menu) { return menu.name == name; });
    RebuildIndex();
    return true;
}

void CKivEmbeddedMenus::Rename(const std::string& name, const std::string& newName)
{
    const auto found = m_byName.find(name);
    if (found == m_byName.end()) {
        return;
    }
    const auto held = m_menus.begin() + static_cast<std::ptrdiff_t>(found->second);
    held->name = newName;
    // The menus after the renamed one each move down a position: a, b, c with a renamed to d
    // becomes b, c, d.
    std::rotate(held, held + 1, m_menus.end());
    RebuildIndex();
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
    const auto found = m_byName.find(name);
    return found != m_byName.end() ? &m_menus[found->second] : nullptr;
}
