#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/kivapi/kivrec_menu.h"

// What an embedded server keeps of its character menus: each menu's name, its change time,
// the forms and active links that use it (which the menu list filters by), and the definition
// with its help text and object information. Part of a server's model, used under its lock.

// A definition kept as the server's own deep copy in the library's pool, made by the client
// API's copy routine, and answered as a copy of API blocks. A copy of the holder that runs out
// of memory holds kind 0, and says so (IsWhole).
class CKivEmbeddedMenuDefinition
{
public:
    CKivEmbeddedMenuDefinition();
    CKivEmbeddedMenuDefinition(const CKivEmbeddedMenuDefinition& other);
    CKivEmbeddedMenuDefinition& operator=(const CKivEmbeddedMenuDefinition& other);
    // A move takes the other's copy over and allocates nothing.
    CKivEmbeddedMenuDefinition(CKivEmbeddedMenuDefinition&& other) noexcept;
    CKivEmbeddedMenuDefinition& operator=(CKivEmbeddedMenuDefinition&& other) noexcept;
    ~CKivEmbeddedMenuDefinition();

    // Replaces the definition by a copy of the record; false, the definition as it was, when
    // memory ran out.
    bool Set(const KivCharMenuStruct& record);
    const KivCharMenuStruct& Get() const { return m_record; }
    // Fills an empty record with a copy of API blocks; false (the record empty) when memory ran
    // out.
    bool Put(KivCharMenuStruct& out) const;
    bool IsWhole() const { return m_whole; }

private:
    KivCharMenuStruct m_record;
    bool m_whole = true;
};

struct CKivEmbeddedMenu
{
    std::string name;
    uint32_t changeTime = 0;              // seconds since 1970
    std::vector<std::string> forms{};       // forms whose fields use the menu
    std::vector<std::string> activeLinks{}; // active links that use the menu
    uint32_t refreshCode = 1;
    CKivEmbeddedMenuDefinition definition{};
    std::string helpText{};
    std::string ownerUser{};
    std::string lastChangedUser{};
    std::string changeDiary{};
};

class CKivEmbeddedMenus
{
public:
    // Puts a menu in place of any of the same name; menus stay in the order first put. A menu
    // moved in is kept without a copy.
    void Put(CKivEmbeddedMenu menu);
    // False when the server holds no menu of the name.
    bool Remove(const std::string& name);
    // Gives the menu of the name the new name and moves it to the end, where a new menu goes.
    void Rename(const std::string& name, const std::string& newName);
    std::vector<CKivEmbeddedMenu> List() const;
    // Null when the server holds no menu of the name. The menu stays where it is until a menu
    // is put or removed; its name changes only through Rename.
    CKivEmbeddedMenu* Find(const std::string& name);
    const CKivEmbeddedMenu* Find(const std::string& name) const;
    // The menus themselves, in order; valid as Find's answer is.
    const std::vector<CKivEmbeddedMenu>& All() const { return m_menus; }

private:
    void RebuildIndex();

    std::vector<CKivEmbeddedMenu> m_menus;
    std::unordered_map<std::string, std::size_t> m_byName; // positions; names change only through Rename
};
