#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/kivapi/kivrec_menu.h"

// What an embedded server keeps of its character menus: each menu's name, its change time,
// the forms and active links that use it (which the menu list filters by), and the definition
// with its help text and object information. Part of a server's model, used under its lock.

// A definition kept as the server's own deep copy (in the library's pool); copies of the
// holder copy it again. A copy that runs out of memory holds kind 0.
class CKivEmbeddedMenuDefinition
{
public:
    CKivEmbeddedMenuDefinition();
    CKivEmbeddedMenuDefinition(const CKivEmbeddedMenuDefinition& other);
    CKivEmbeddedMenuDefinition& operator=(const CKivEmbeddedMenuDefinition& other);
    ~CKivEmbeddedMenuDefinition();

    // Replaces the definition by a copy of the record; false (kind 0 then) when memory ran out.
    bool Set(const KivCharMenuStruct& record);
    const KivCharMenuStruct& Get() const { return m_record; }

private:
    KivCharMenuStruct m_record;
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
    // Puts a menu in place of any of the same name; menus stay in the order first put.
    void Put(const CKivEmbeddedMenu& menu);
    // False when the server holds no menu of the name.
    bool Remove(const std::string& name);
    std::vector<CKivEmbeddedMenu> List() const;
    // Null when the server holds no menu of the name.
    const CKivEmbeddedMenu* Find(const std::string& name) const;

private:
    std::vector<CKivEmbeddedMenu> m_menus;
};
