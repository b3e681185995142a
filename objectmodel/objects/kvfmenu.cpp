/*
 * Keeps a character menu's definition as a deep copy in the client API's record, holds the list an
 * expansion produces, and manages lists that own their menus. SetDefinition and CopyDefinition
 * fill the record and FreeDefinition empties it; m_held tells whether a definition is there and
 * m_kind repeats its type. The getters and setters for one kind of menu check both the held flag
 * and the record's type before they touch its union, because the other members of the union share
 * that memory.
 */
#include "objectmodel/objects/kvfmenu.h"

#include <cstring>

#include "objectmodel/core/kvfmemory.h"
#include "objectmodel/values/kvfqual.h"
#include "platform/kivapi/kivalloc.h"
#include "platform/ncmn/gnassert.h"
#include "platform/ncmn/osutil.h"

namespace {

constexpr char kSource[] = "kvfmenu";

// Has to run in the constructors before anything else uses the record, since FreeDefinition
// decides by menuType whether there is something to release.
void ZeroRecord(KivCharMenuStruct& record)
{
    std::memset(static_cast<void*>(&record), 0, sizeof record);
}

} // namespace

// ---- CKivExpandedMenu ----

bool CKivExpandedMenu::Allocate()
{
    Free();
    m_record = KivHeapNew<KivCharMenuStruct>();
    m_owned = m_record != nullptr;
    return m_owned;
}

// The record must outlive its use here, and it must not be the one this object already owns,
// because Free would release it first.
void CKivExpandedMenu::Attach(KivCharMenuStruct* record)
{
    Free();
    m_record = record;
}

void CKivExpandedMenu::Free()
{
    if (m_owned) {
        OSKeepAwake awake(1);
        ClientApiFreeCharMenu(m_record, true);
    }
    m_owned = false;
    m_record = nullptr;
}

KivCharMenuList* CKivExpandedMenu::GetListPart() const
{
    return m_record != nullptr && m_record->menuType == KIV_CHAR_MENU_LIST ? &m_record->u.menuList : nullptr;
}

// ---- CKivMenu ----

CKivMenu::CKivMenu(const char* name)
    : CKivNamedObject(name)
    , m_held(false)
    , m_timestamp(0)
    , m_refreshCode(1)
    , m_kind(0)
    , m_formatVersion(0)
{
    ZeroRecord(m_record);
}

CKivMenu::CKivMenu(const CKivMenu& other)
    : CKivNamedObject(other)
    , m_held(false)
    , m_timestamp(other.m_timestamp)
    , m_refreshCode(other.m_refreshCode)
    , m_kind(0)
    , m_formatVersion(other.m_formatVersion)
{
    ZeroRecord(m_record);
    CopyDefinition(other);
}

CKivMenu& CKivMenu::operator=(const CKivMenu& other)
{
    // CopyDefinition frees this menu's record before it reads the other's, so assigning a menu to
    // itself would destroy the source.
    if (this == &other) {
        return *this;
    }
    CKivNamedObject::operator=(other);
    m_timestamp = other.m_timestamp;
    m_refreshCode = other.m_refreshCode;
    m_formatVersion = other.m_formatVersion;
    CopyDefinition(other);
    return *this;
}

CKivMenu::~CKivMenu()
{
    FreeDefinition();
}

void CKivMenu::CopyDefinition(const CKivMenu& other)
{
    FreeDefinition();
    if (!other.m_held) {
        return;
    }
    if (!KivCopyCharMenu(&m_record, &other.m_record)) {
        // The copy has no definition rather than half of one.
        CGN_REPORT(kSource);
        return;
    }
    m_held = true;
    m_kind = other.m_kind;
}

bool CKivMenu::SetDefinition(const KivCharMenuStruct& record)
{
    // Copied into a local first and freed afterwards, so the argument may be this menu's own
    // record.
    KivCharMenuStruct copy;
    if (!KivCopyCharMenu(&copy, &record)) {
        FreeDefinition();
        return false;
    }
    FreeDefinition();
    // A plain assignment hands the copy's pointers over to m_record, which frees them from now on;
    // the local must not be freed as well.
    m_record = copy;
    m_held = true;
    m_kind = m_record.menuType;
    return true;
}

void CKivMenu::FreeDefinition()
{
    // The type is tested too because a record can be filled through the writable GetRecord()
    // without m_held being set.
    if (m_held || m_record.menuType != KIV_CHAR_MENU_NONE) {
        OSKeepAwake awake(1);
        ClientApiFreeCharMenu(&m_record, false);
    }
    m_held = false;
    m_kind = 0;
}

bool CKivMenu::NeedsExpansion() const
{
    return m_held && m_record.menuType != KIV_CHAR_MENU_LIST;
}

bool CKivMenu::IsStaticList(const KivCharMenuStruct* record)
{
    return KivIsStaticCharMenu(record);
}

bool CKivMenu::GetQueryMenuInfo(CKivNameType& form, uint32_t& labelField, uint32_t& valueField, uint8_t& flag) const
{
    if (!m_held || m_record.menuType != KIV_CHAR_MENU_QUERY) {
        return false;
    }
    form.SetName(m_record.u.query.form);
    labelField = m_record.u.query.labelFields[0];
    valueField = m_record.u.query.valueField;
    flag = m_record.u.query.flag;
    return true;
}

bool CKivMenu::GetQueryQualifier(CKivQualifierStruct& out) const
{
    // The checks come first in the chain, so out is untouched unless a query definition is held.
    return m_held && m_record.menuType == KIV_CHAR_MENU_QUERY && out.SetFromApi(&m_record.u.query.qualifier);
}

bool CKivMenu::GetQueryFormName(CKivNameType& out) const
{
    if (!m_held || m_record.menuType != KIV_CHAR_MENU_QUERY) {
        return false;
    }
    out.SetName(m_record.u.query.form);
    return true;
}

bool CKivMenu::SetQueryFormName(const char* name)
{
    if (!m_held || m_record.menuType != KIV_CHAR_MENU_QUERY) {
        return false;
    }
    // memcpy below takes the full width of the field, more than a short caller's text would
    // supply; the name object provides a buffer for it.
    const CKivNameType copy(name);
    std::memcpy(m_record.u.query.form, copy.GetName(), sizeof m_record.u.query.form);
    return true;
}

bool CKivMenu::GetQueryServerName(CKivServerNameType& out) const
{
    if (!m_held || m_record.menuType != KIV_CHAR_MENU_QUERY) {
        return false;
    }
    out.SetName(m_record.u.query.server);
    return true;
}

bool CKivMenu::SetQueryServerName(const char* name)
{
    if (!m_held || m_record.menuType != KIV_CHAR_MENU_QUERY) {
        return false;
    }
    const CKivServerNameType copy(name);
    std::memcpy(m_record.u.query.server, copy.GetName(), sizeof m_record.u.query.server);
    return true;
}

bool CKivMenu::GetCommandText(CGNString& out) const
{
    if (!m_held || m_record.menuType != KIV_CHAR_MENU_SQL) {
        return false;
    }
    // A missing statement is reported as an empty text and still counts as success.
    out = m_record.u.sql.command != nullptr ? m_record.u.sql.command : "";
    return true;
}

bool CKivMenu::GetReferencedName(CKivNameType& out) const
{
    if (!m_held || m_record.menuType != KIV_CHAR_MENU_DEFINED) {
        return false;
    }
    out.SetName(m_record.u.defined.referencedName);
    return true;
}

uint32_t CKivMenu::GetBodyKey() const
{
    uint32_t sum = 0;
    for (const char* c = GetName(); *c != '\0'; ++c) {
        // The cast to signed char gives the same key whether or not plain char is signed: byte
        // 0xE9 adds -23, and the sum wraps modulo 2^32. Name "ab" with timestamp 1000 gives 1000 +
        // 97 + 98 = 1195.
        sum += static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*c)));
    }
    return m_timestamp + sum;
}

// ---- CKivMenuList ----

CKivMenuList::CKivMenuList()
    : CGNList(10, 10)
{
}

CKivMenuList::CKivMenuList(const CKivMenuList& other)
    : CGNList(10, 10)
{
    *this = other;
}

CKivMenuList& CKivMenuList::operator=(const CKivMenuList& other)
{
    if (this == &other) {
        return *this;
    }
    Free();
    for (int i = 0; i < other.GetCount(); ++i) {
        // A menu that cannot be added is reported and left out, and the loop goes on, so the copy
        // may end up shorter than the source.
        if (!AddItemPtr(KivNew<CKivMenu>(*other.GetAt(i)))) {
            CGN_REPORT(kSource);
        }
    }
    return *this;
}

CKivMenuList::~CKivMenuList()
{
    // Must happen here: once the base destructor runs, this class's override is no longer reached
    // and the menus would leak.
    CKivMenuList::Free();
}

void CKivMenuList::Free()
{
    // The menus go first, while the list still has their pointers.
    for (int i = 0; i < GetCount(); ++i) {
        delete GetAt(i);
    }
    CGNList::Free();
}

bool CKivMenuList::AddItemPtr(CKivMenu* menu)
{
    // After false the menu is already deleted, so the caller must not use or delete it. A null
    // menu, such as a failed allocation, simply gives false.
    if (menu == nullptr || !AddItem(menu)) {
        delete menu;
        return false;
    }
    return true;
}

bool CKivMenuList::InsertItemPtr(int index, CKivMenu* menu)
{
    if (menu == nullptr || !InsertItem(index, menu)) {
        delete menu;
        return false;
    }
    return true;
}

void CKivMenuList::DeleteAt(int index)
{
    if (index < 0 || index >= GetCount()) {
        return;
    }
    // Deleted before its entry is removed, as the index then stops referring to this menu.
    delete GetAt(index);
    DeleteItem(index);
}
