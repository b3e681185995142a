/*
 * Finds strings, dialogs and other resources by asking a list of modules in turn. Each lookup
 * takes a fresh list from SearchOrder, the thread's resource handle first and then the linked
 * extension modules, and stops at the first module that has the resource. The chain is shared by
 * all threads under one mutex, while the resource handle belongs to each thread. CDynLinkLibrary
 * objects enter and leave the chain in their constructors and destructor.
 */
#include "platform/mfc/afxmodule.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/win32/winmodule.h"
#include "platform/win32/winres.h"
#include "platform/win32/winuser.h"

IMPLEMENT_DYNAMIC(CDynLinkLibrary, CObject)

namespace {

std::atomic<HINSTANCE> g_instance{nullptr};
thread_local HINSTANCE t_resource = nullptr;
// Kept apart from the handle, so that a null handle set on purpose is returned as null instead of
// falling back to the instance handle.
thread_local bool t_resourceSet = false;

std::mutex& ChainMutex() {
    // The mutex and the chain are never destroyed, so a library object destroyed late in the
    // program's exit can still unlink itself.
    static auto* mutex = new std::mutex;
    return *mutex;
}

// Newest first.
std::vector<CDynLinkLibrary*>& Chain() {
    static auto* chain = new std::vector<CDynLinkLibrary*>;
    return *chain;
}

// The current resource handle, then the chain's resource modules, in search order.
std::vector<HINSTANCE> SearchOrder() {
    // The list is a copy, so the modules are searched after the lock is released. A module already
    // listed is not added again.
    std::vector<HINSTANCE> order{AfxGetResourceHandle()};
    std::lock_guard lock(ChainMutex());
    for (CDynLinkLibrary* library : Chain())
        if (library->m_hResource && std::find(order.begin(), order.end(), library->m_hResource) == order.end())
            order.push_back(library->m_hResource);
    return order;
}

const char* StringOf(HINSTANCE module, UINT id) {
    const char* text = nullptr;
    // With a buffer length of 0, LoadStringA stores a pointer to the string instead of copying it,
    // which is why the address of text is passed as the buffer. If nothing is stored, text stays
    // null.
    LoadStringA(module, id, reinterpret_cast<LPSTR>(&text), 0);
    return text;
}

}  // namespace

HINSTANCE AfxGetInstanceHandle() {
    HINSTANCE instance = g_instance.load();
    // Until an instance has been set, the program's own module stands in.
    return instance ? instance : GetModuleHandleA(nullptr);
}

HINSTANCE AfxGetResourceHandle() { return t_resourceSet ? t_resource : AfxGetInstanceHandle(); }

void AfxSetResourceHandle(HINSTANCE resource) {
    t_resource = resource;
    t_resourceSet = true;
}

void afx::SetInstanceHandle(HINSTANCE instance) { g_instance.store(instance); }

BOOL AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, HMODULE module) {
    if (!module) return FALSE;
    state.hModule = module;
    state.hResource = module;
    state.bInitialized = TRUE;
    return TRUE;
}

void AfxTermExtensionModule(AFX_EXTENSION_MODULE& state, BOOL all) {
    // The libraries are collected under the lock but deleted after it is released: each destructor
    // locks the same mutex, which cannot be taken twice by one thread, and erases from the chain
    // being walked.
    std::vector<CDynLinkLibrary*> doomed;
    {
        std::lock_guard lock(ChainMutex());
        for (CDynLinkLibrary* library : Chain())
            if (all || library->m_hModule == state.hModule) doomed.push_back(library);
    }
    for (CDynLinkLibrary* library : doomed) delete library;
    state.bInitialized = FALSE;
}

CDynLinkLibrary::CDynLinkLibrary(AFX_EXTENSION_MODULE& state, BOOL system)
    : m_hModule(state.hModule), m_hResource(state.hResource), m_bSystem(system) {
    std::lock_guard lock(ChainMutex());
    // Inserting at the front makes the newest library the first of the chain to be searched.
    Chain().insert(Chain().begin(), this);
}

CDynLinkLibrary::CDynLinkLibrary(HINSTANCE module, HINSTANCE resource)
    : m_hModule(module), m_hResource(resource), m_bSystem(FALSE) {
    std::lock_guard lock(ChainMutex());
    Chain().insert(Chain().begin(), this);
}

CDynLinkLibrary::~CDynLinkLibrary() {
    std::lock_guard lock(ChainMutex());
    std::erase(Chain(), this);
}

HINSTANCE AfxFindResourceHandle(LPCSTR name, LPCSTR type) {
    for (HINSTANCE module : SearchOrder()) {
        // Strings are looked up by number, so here name carries the string's id in the pointer
        // value and not a text.
        if (type == RT_STRING) {
            if (StringOf(module, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name)))) return module;
        } else if (FindResourceA(module, name, type)) {
            return module;
        }
    }
    return nullptr;
}

const char* afx::FindString(UINT id) {
    for (HINSTANCE module : SearchOrder())
        if (const char* text = StringOf(module, id)) return text;
    return nullptr;
}

const DLGRESOURCE* afx::FindDialogTemplate(LPCSTR name, HINSTANCE* module) {
    uint32_t id = 0;
    if (IS_INTRESOURCE(name))
        id = static_cast<uint32_t>(reinterpret_cast<ULONG_PTR>(name));
    else if (name[0] == '#')
        id = static_cast<uint32_t>(std::strtoul(name + 1, nullptr, 10));
    if (!id) return nullptr;
    for (HINSTANCE candidate : SearchOrder())
        if (const DLGRESOURCE* dialog = FindDialogResource(candidate, id)) {
            if (module) *module = candidate;
            return dialog;
        }
    return nullptr;
}
