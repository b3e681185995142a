// The table of module resources beyond dialog templates.
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "platform/win32/winres.h"
#include "platform/win32/wndtable.h"

namespace {

std::map<HINSTANCE, std::vector<const RESOURCEENTRY*>>& Entries() {
    static auto* entries = new std::map<HINSTANCE, std::vector<const RESOURCEENTRY*>>;
    return *entries;
}

bool SameType(LPCSTR a, LPCSTR b) {
    if (IS_INTRESOURCE(a) || IS_INTRESOURCE(b)) return a == b;
    return w32::EqualNoCase(a, b);
}

}  // namespace

BOOL RegisterModuleResources(HINSTANCE module, const RESOURCEENTRY* entries, uint32_t count) {
    if (!entries && count) return FALSE;
    wnd::Lock lock(wnd::TableMutex());
    auto& list = Entries()[module];
    for (uint32_t i = 0; i < count; ++i) list.push_back(&entries[i]);
    return TRUE;
}

void UnregisterModuleResources(HINSTANCE module) {
    wnd::Lock lock(wnd::TableMutex());
    Entries().erase(module);
}

uint32_t wnd::ResourceIdOf(LPCSTR name) {
    if (IS_INTRESOURCE(name)) return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(name));
    if (name && name[0] == '#') return static_cast<uint32_t>(std::strtoul(name + 1, nullptr, 10));
    return 0;
}

const RESOURCEENTRY* FindModuleResource(HINSTANCE module, LPCSTR type, LPCSTR name) {
    uint32_t id = wnd::ResourceIdOf(name);
    if (!id) return nullptr;
    wnd::Lock lock(wnd::TableMutex());
    auto it = Entries().find(module);
    if (it == Entries().end()) return nullptr;
    for (const RESOURCEENTRY* e : it->second)
        if (e->id == id && SameType(e->type, type)) return e;
    return nullptr;
}
