// The table of module resources beyond dialog templates, the string tables, and the calls that
// find a resource's data.
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "platform/win32/dlgres.h"
#include "platform/win32/winres.h"
#include "platform/win32/wndtable.h"

namespace {

// The map is allocated once and never deleted, so calls made late in program shutdown still find
// it. It holds pointers into the registered array, not copies, so that array must stay in place
// while the module is registered. Hold wnd::TableMutex() for as long as the returned reference is
// in use.
std::map<HINSTANCE, std::vector<const RESOURCEENTRY*>>& Entries() {
    static auto* entries = new std::map<HINSTANCE, std::vector<const RESOURCEENTRY*>>;
    return *entries;
}

std::map<HINSTANCE, std::map<uint32_t, const char*>>& Strings() {
    static auto* strings = new std::map<HINSTANCE, std::map<uint32_t, const char*>>;
    return *strings;
}

// What a resource handle stands for: one record per entry, data and size, made on first use and
// kept, so that a handle stays valid after its module went away (and a later module whose table
// lands at the same address gets records of its own).
struct ResourceRecord {
    const void* data;
    DWORD size;
};

using RecordKey = std::tuple<const void*, const void*, size_t>;

// The data pointer and size are part of the key, so asking again for the same entry gives the same
// handle, while other contents at the same entry address give a new one.
std::map<RecordKey, std::unique_ptr<ResourceRecord>>& Records() {
    static auto* records = new std::map<RecordKey, std::unique_ptr<ResourceRecord>>;
    return *records;
}

HRSRC RecordFor(const void* entry, const void* data, size_t size) {
    wnd::Lock lock(wnd::TableMutex());
    auto& slot = Records()[RecordKey{entry, data, size}];
    if (!slot) slot = std::make_unique<ResourceRecord>(ResourceRecord{data, static_cast<DWORD>(size)});
    return reinterpret_cast<HRSRC>(slot.get());
}

// An integer type is carried in the pointer value itself, so it is compared as a number and must
// not reach EqualNoCase, which works on text.
bool SameType(LPCSTR a, LPCSTR b) {
    if (IS_INTRESOURCE(a) || IS_INTRESOURCE(b)) return a == b;
    return w32::EqualNoCase(a, b);
}

}  // namespace

// Entries are appended, so a second call for the same module adds to the first, and of two entries
// with the same type and id FindModuleResource returns the earlier one.
BOOL RegisterModuleResources(HINSTANCE module, const RESOURCEENTRY* entries, uint32_t count) {
    if (!entries && count) return FALSE;
    wnd::Lock lock(wnd::TableMutex());
    auto& list = Entries()[module];
    for (uint32_t i = 0; i < count; ++i) list.push_back(&entries[i]);
    return TRUE;
}

BOOL RegisterStringResources(HINSTANCE module, const STRINGRESOURCE* strings, uint32_t count) {
    if (!strings && count) return FALSE;
    wnd::Lock lock(wnd::TableMutex());
    auto& table = Strings()[module];
    // For a repeated id the later text wins, and entries without text are skipped.
    for (uint32_t i = 0; i < count; ++i)
        if (strings[i].text) table[strings[i].id] = strings[i].text;
    return TRUE;
}

void UnregisterModuleResources(HINSTANCE module) {
    wnd::Lock lock(wnd::TableMutex());
    Entries().erase(module);
    Strings().erase(module);
}

// A null name or an ordinary string gives 0, which callers take as not found. "#120" gives 120,
// and "#12ab" gives 12 because strtoul stops at the first character that is not a digit.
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

int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int size) {
    if (!buffer || size < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const char* text = nullptr;
    {
        wnd::Lock lock(wnd::TableMutex());
        auto table = Strings().find(instance);
        if (table != Strings().end()) {
            auto found = table->second.find(id);
            if (found != table->second.end()) text = found->second;
        }
    }
    if (!text) {
        if (size > 0) buffer[0] = 0;
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    // With size 0 the caller gets the address of the stored text instead of a copy, so the buffer
    // must have room for a pointer.
    if (size == 0) {
        std::memcpy(buffer, &text, sizeof text);
        return static_cast<int>(std::strlen(text));
    }
    return static_cast<int>(w32::CopyText(text, buffer, static_cast<size_t>(size)));
}

HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) {
    if (!type || !name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (type == RT_DIALOG) {
        uint32_t id = wnd::ResourceIdOf(name);
        const DLGRESOURCE* dialog = id ? FindDialogResource(module, id) : nullptr;
        if (!dialog) {
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
            return nullptr;
        }
        return RecordFor(dialog, dialog, sizeof *dialog);
    }
    const RESOURCEENTRY* entry = FindModuleResource(module, type, name);
    if (!entry) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return nullptr;
    }
    if (entry->type == RT_MENU) return RecordFor(entry, entry->menu, entry->menuCount * sizeof(MENUTEMPLATEITEM));
    if (entry->data) return RecordFor(entry, entry->data, entry->size);
    // An entry of another type without data still gets a handle, with the entry itself as its
    // contents.
    return RecordFor(entry, entry, sizeof *entry);
}

// The HRSRC and the HGLOBAL are the same record pointer, which is why LockResource can cast its
// argument straight back to ResourceRecord.
HGLOBAL LoadResource(HMODULE, HRSRC resource) {
    if (!resource) SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return resource;
}

LPVOID LockResource(HGLOBAL data) {
    return data ? const_cast<void*>(static_cast<ResourceRecord*>(data)->data) : nullptr;
}

DWORD SizeofResource(HMODULE, HRSRC resource) {
    return resource ? reinterpret_cast<ResourceRecord*>(resource)->size : 0;
}

// Records are kept, so there is nothing to release; in Win32 FALSE is this call's success value.
BOOL FreeResource(HGLOBAL) { return FALSE; }
