#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What an embedded server keeps of its character menus: each menu's name, its change time
// and the forms and active links that use it, which the menu list filters by. Part of a
// server's model, used under its lock.

struct CKivEmbeddedMenu
{
    std::string name;
    uint32_t changeTime = 0;              // seconds since 1970
    std::vector<std::string> forms{};       // forms whose fields use the menu
    std::vector<std::string> activeLinks{}; // active links that use the menu
};

class CKivEmbeddedMenus
{
public:
    // Puts a menu in place of any of the same name; menus stay in the order first put.
    void Put(const CKivEmbeddedMenu& menu);
    void Remove(const std::string& name);
    std::vector<CKivEmbeddedMenu> List() const;

private:
    std::vector<CKivEmbeddedMenu> m_menus;
};
