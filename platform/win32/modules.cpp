/*
 * Carries the Win32 module calls on dlopen, dlsym and dlclose. A handle is the address of a record
 * in one shared list, guarded by a recursive lock, and a handle passed in is matched against that
 * list before use. A bare name is tried first as a built-in module, whose functions come from a
 * table, then as a library file found without regard to case. The entry routine of a library is
 * run either by LoadLibraryA and FreeLibrary, or by the library itself through AttachLoadedModule
 * as it is mapped and DetachLoadedModule before it goes.
 */
#include "platform/win32/winmodule.h"

#include "platform/win32/w32util.h"
#include "platform/win32/winsys.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <dlfcn.h>
#include <link.h>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The list owns the record and its address serves as the HMODULE, so a record must not be copied
// or moved. An ordinary library holds one dlopen reference per counted load; one pinned by address
// holds one more, which no FreeLibrary gives back.
struct Module {
    void* library = nullptr;            // the dlopen handle; null for a built-in module
    std::string path;                   // the file
    std::map<std::string, FARPROC> exports;  // of a built-in module
    int loads = 0;                      // LoadLibraryA calls not yet freed
    bool pinned = false;                // never unloaded: the program, built-in modules, modules found by address
    // A library that runs its own entry routine as the loader maps and unmaps it; its record holds
    // no reference and goes with the library.
    DLL_ENTRY_ROUTINE selfEntry = nullptr;
    bool missing = false;               // a built-in module that a test took away
};

// Held while a module's entry routine runs, which may load and ask for modules in turn.
std::recursive_mutex g_lock;

// Never destroyed: modules may be asked for while the process exits.
std::vector<std::unique_ptr<Module>>& Modules()
{
    static auto* modules = new std::vector<std::unique_ptr<Module>>;
    return *modules;
}

// A path that cannot be resolved comes back unchanged, so callers always get something to compare
// or report.
std::string RealPath(const std::string& path)
{
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? resolved : path;
}

// "/x/a.so" gives "/x", "a.so" gives "." and "/a.so" gives "/"; without the case for slash 0 the
// last would give an empty string.
std::string Folder(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// The library's own entry routine DllMain, not one that a library it depends on exports.
using DllEntry = BOOL (*)(HINSTANCE, DWORD, LPVOID);
DllEntry EntryRoutine(void* library)
{
    void* entry = dlsym(library, "DllMain");
    link_map* map = nullptr;
    Dl_info info{};
    // dlsym on a handle also searches the library's dependencies, so a hit may lie in another
    // file. Comparing the file that holds the symbol with the library's own file turns such a hit
    // into null, and no foreign routine is run.
    if (!entry || dlinfo(library, RTLD_DI_LINKMAP, &map) != 0 || !map || !dladdr(entry, &info))
        return nullptr;
    return info.dli_fname && RealPath(info.dli_fname) == RealPath(map->l_name) ? reinterpret_cast<DllEntry>(entry)
                                                                                  : nullptr;
}

std::string ProgramPath()
{
    return RealPath("/proc/self/exe");
}

// Finds the file that holds this code by asking where LoadLibraryA itself lies. Its folder is
// where names without a path are searched, and built-in modules report it as their file.
std::string OwnLibraryPath()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&LoadLibraryA), &info) && info.dli_fname)
        return RealPath(info.dli_fname);
    return ProgramPath();
}

// Compares addresses without reading through the handle, so a stale or made-up value gives null
// instead of a bad access.
Module* FindModule(HMODULE handle)
{
    for (auto& module : Modules())
        if (reinterpret_cast<HMODULE>(module.get()) == handle)
            return module.get();
    return nullptr;
}

// dlopen returns the same handle for a library that is already loaded, which makes the handle a
// key. It must not be null, since built-in records have a null library and would match.
Module* FindLibrary(void* library)
{
    for (auto& module : Modules())
        if (module->library == library)
            return module.get();
    return nullptr;
}

// The pointer returned stays good while the list grows, because the vector moves the unique_ptr
// and not the record.
Module* AddModule(std::unique_ptr<Module> module)
{
    Modules().push_back(std::move(module));
    return Modules().back().get();
}

// The built-in system module of that name, made on first use (lock held).
Module* SystemModule(const std::string& name, bool create)
{
    // "IPHLPAPI" and "iphlpapi.dll" both become the key "iphlpapi.dll".
    std::string key = w32::LowerCase(name);
    if (key.find('.') == std::string::npos)
        key += ".dll";
    // Holds plain pointers into the shared list. They stay valid because built-in records are
    // pinned and thus not erased.
    static auto* modules = new std::map<std::string, Module*>;
    if (modules->empty()) {
        auto iphlpapi = std::make_unique<Module>();
        iphlpapi->path = OwnLibraryPath();
        iphlpapi->pinned = true;
        iphlpapi->exports["GetAdaptersInfo"] = reinterpret_cast<FARPROC>(&GetAdaptersInfo);
        (*modules)["iphlpapi.dll"] = AddModule(std::move(iphlpapi));
    }
    auto found = modules->find(key);
    if (found != modules->end())
        return found->second;
    // Without create an unknown name gives null, which lets the callers go on to search for a
    // file.
    if (!create)
        return nullptr;
    auto module = std::make_unique<Module>();
    module->path = OwnLibraryPath();
    module->pinned = true;
    return (*modules)[key] = AddModule(std::move(module));
}

// An entry of the folder named name: as written when it exists, else the first entry (in byte
// order) that equals it without regard to case.
std::string FindInFolder(const std::string& folder, const std::string& name)
{
    std::string path = folder + "/" + name;
    struct stat info{};
    // stat follows links, so a link to a regular file counts, while a folder of that name does
    // not.
    if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
        return path;
    std::vector<std::string> matches;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir))
            if (w32::EqualNoCase(entry->d_name, name))
                matches.emplace_back(entry->d_name);
        closedir(dir);
    }
    // readdir gives no fixed order; sorting makes the choice repeatable. With "Foo.so" and
    // "FOO.so" present, a request for "foo.so" gets "FOO.so", as 'O' sorts before 'o'.
    std::sort(matches.begin(), matches.end());
    for (const auto& match : matches)
        if (stat((folder + "/" + match).c_str(), &info) == 0 && S_ISREG(info.st_mode))
            return folder + "/" + match;
    return {};
}

// The file that a Windows module name stands for, or "" (see the rule in winmodule.h).
std::string ModuleFile(const std::string& name)
{
    std::string path = w32::PosixPath(name.c_str());
    size_t slash = path.find_last_of('/');
    std::string folder = slash == std::string::npos ? Folder(OwnLibraryPath()) : slash == 0 ? "/" : path.substr(0, slash);
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string stem = base;
    // At most one extension is cut: "a.ocx.dll" leaves "a.ocx". A name that is nothing but an
    // extension keeps it, so the stem does not become empty.
    for (const char* extension : {".dll", ".ocx", ".exe"}) {
        size_t length = std::char_traits<char>::length(extension);
        if (stem.size() > length && w32::EqualNoCase(std::string_view(stem).substr(stem.size() - length), extension)) {
            stem.resize(stem.size() - length);
            break;
        }
    }
    // For "lib/Foo.DLL" the folder "lib" is searched for "libFoo.so", then "Foo.so", then
    // "Foo.DLL", so a native library wins over a file with the Windows name.
    for (const std::string& candidate : {"lib" + stem + ".so", stem + ".so", base})
        if (std::string file = FindInFolder(folder, candidate); !file.empty())
            return RealPath(file);
    return {};
}

Module* ProgramModule()
{
    // The static initializer makes the record once. It also joins the shared list, so the handle
    // given out for the program is found again by FindModule.
    static Module* program = [] {
        auto module = std::make_unique<Module>();
        module->library = dlopen(nullptr, RTLD_NOW);
        module->path = ProgramPath();
        module->pinned = true;
        return AddModule(std::move(module));
    }();
    return program;
}

// The record of an already loaded library file, made (pinned) when the library was loaded
// otherwise than through LoadLibraryA; null when it is not loaded (lock held).
Module* LoadedModule(const std::string& file)
{
    if (file == ProgramPath())
        return ProgramModule();
    // RTLD_NOLOAD maps nothing new, but a successful call still adds a reference. It is given back
    // when a record exists, and otherwise kept by the new pinned record, so that the library stays
    // mapped as long as the handle may be used.
    void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!library)
        return nullptr;
    if (Module* known = FindLibrary(library)) {
        dlclose(library);
        return known;
    }
    auto module = std::make_unique<Module>();
    module->library = library;
    module->path = file;
    module->pinned = true;
    return AddModule(std::move(module));
}

}  // namespace

HMODULE LoadLibraryA(LPCSTR name)
{
    if (!name || !*name) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    std::lock_guard lock(g_lock);
    std::string text = w32::PosixPath(name);
    // Only a name without a folder can mean a built-in module; with a folder it goes straight to
    // the file search.
    if (text.find('/') == std::string::npos)
        if (Module* system = SystemModule(text, false)) {
            if (system->missing) {
                SetLastError(ERROR_MOD_NOT_FOUND);
                return nullptr;
            }
            ++system->loads;
            return reinterpret_cast<HMODULE>(system);
        }
    std::string file = ModuleFile(text);
    if (file.empty()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        SetLastError(ERROR_BAD_EXE_FORMAT);
        return nullptr;
    }
    // Looked up after dlopen, because the library's constructors may have called
    // AttachLoadedModule during it. The record is then already there, attach stays false and the
    // entry routine is not run a second time.
    Module* module = FindLibrary(library);
    bool attach = false;
    if (!module) {
        auto added = std::make_unique<Module>();
        added->library = library;
        added->path = file;
        module = AddModule(std::move(added));
        attach = true;
    }
    ++module->loads;
    HMODULE handle = reinterpret_cast<HMODULE>(module);
    if (attach)
        if (DllEntry entry = EntryRoutine(library); entry && !entry(handle, DLL_PROCESS_ATTACH, nullptr)) {
            // A refused attach is followed by a detach, as on Windows. The routine must run before
            // dlclose unmaps its code, and the error is set last because the calls before it may
            // change it.
            entry(handle, DLL_PROCESS_DETACH, nullptr);
            dlclose(library);
            std::erase_if(Modules(), [&](const auto& known) { return known.get() == module; });
            SetLastError(ERROR_DLL_INIT_FAILED);
            return nullptr;
        }
    return handle;
}

// Undoes one LoadLibraryA. After two loads of a library with a DllMain, the first call only drops
// a reference; the second runs the detach, closes the library and erases the record, after which
// the handle is invalid.
BOOL FreeLibrary(HMODULE handle)
{
    std::lock_guard lock(g_lock);
    Module* module = FindModule(handle);
    if (!module || (module->loads == 0 && !module->pinned))
        return w32::Fail(ERROR_INVALID_HANDLE);
    // A pinned module without a counted load reports success and is left alone; closing it here
    // would give up the reference that the pin relies on.
    if (module->loads == 0)
        return TRUE;
    // Counted down before dlclose, as the record may be erased during that call and must not be
    // touched afterwards.
    --module->loads;
    if (module->selfEntry) {
        // The library's own destructor detaches it, and forgets the record, if this unloads it.
        dlclose(module->library);
        return TRUE;
    }
    if (module->loads == 0 && !module->pinned && module->library)
        if (DllEntry entry = EntryRoutine(module->library))
            entry(handle, DLL_PROCESS_DETACH, nullptr);
    if (module->library)
        dlclose(module->library);
    if (module->loads == 0 && !module->pinned)
        std::erase_if(Modules(), [&](const auto& entry) { return entry.get() == module; });
    return TRUE;
}

FARPROC GetProcAddress(HMODULE handle, LPCSTR name)
{
    std::lock_guard lock(g_lock);
    Module* module = handle ? FindModule(handle) : ProgramModule();
    if (!module) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Names below 0x10000 are ordinals, which these modules do not have.
    if (reinterpret_cast<uintptr_t>(name) < 0x10000) {
        // A null name ends here too, its value being 0, so the lookups below get a real string.
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    FARPROC proc = nullptr;
    if (module->library) {
        proc = reinterpret_cast<FARPROC>(dlsym(module->library, name));
    } else if (auto found = module->exports.find(name); found != module->exports.end()) {
        proc = found->second;
    }
    if (!proc)
        SetLastError(ERROR_PROC_NOT_FOUND);
    return proc;
}

DWORD GetModuleFileNameA(HMODULE handle, LPSTR buffer, DWORD size)
{
    std::string path;
    {
        // The path is copied under the lock, since another thread may free the module and its
        // record once the lock is released.
        std::lock_guard lock(g_lock);
        Module* module = handle ? FindModule(handle) : ProgramModule();
        if (!module) {
            SetLastError(ERROR_INVALID_HANDLE);
            return 0;
        }
        path = module->path;
    }
    if (!buffer || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    size_t copied = w32::CopyText(path, buffer, size);
    // Fewer characters copied than the path has means it was cut: a 20-character path and a size
    // of 10 return 10 with ERROR_INSUFFICIENT_BUFFER. A full copy returns the length and clears
    // the last error, which tells the two apart.
    if (copied < path.size()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(copied);
}

HMODULE GetModuleHandleA(LPCSTR name)
{
    std::lock_guard lock(g_lock);
    if (!name)
        return reinterpret_cast<HMODULE>(ProgramModule());
    std::string text = w32::PosixPath(name);
    Module* module = nullptr;
    // A built-in module counts as loaded only while a LoadLibraryA of it is not freed.
    if (text.find('/') == std::string::npos)
        if (Module* system = SystemModule(text, false))
            module = system->loads > 0 ? system : nullptr;
    // A built-in module that is not loaded also comes here, so a library file of the same name can
    // still answer.
    if (!module)
        if (std::string file = ModuleFile(text); !file.empty())
            module = LoadedModule(file);
    if (!module)
        SetLastError(ERROR_MOD_NOT_FOUND);
    return reinterpret_cast<HMODULE>(module);
}

BOOL GetModuleHandleExA(DWORD flags, LPCSTR nameOrAddress, HMODULE* result)
{
    if (!result)
        return w32::Fail(ERROR_INVALID_PARAMETER);
    *result = nullptr;
    if (!(flags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS)) {
        *result = GetModuleHandleA(nameOrAddress);
        return *result ? TRUE : FALSE;
    }
    Dl_info info{};
    // Any address inside a mapped library will do, of a function or of static data; dladdr names
    // the file that contains it.
    if (!dladdr(nameOrAddress, &info) || !info.dli_fname)
        return w32::Fail(ERROR_MOD_NOT_FOUND);
    std::lock_guard lock(g_lock);
    Module* module = LoadedModule(RealPath(info.dli_fname));
    if (!module)
        return w32::Fail(ERROR_MOD_NOT_FOUND);
    *result = reinterpret_cast<HMODULE>(module);
    return TRUE;
}

void RegisterSystemModuleExport(LPCSTR module, LPCSTR name, FARPROC proc)
{
    std::lock_guard lock(g_lock);
    // Creates the module when the name is new, with no load counted. Registering a name again
    // replaces the earlier function.
    SystemModule(module, true)->exports[name] = proc;
}

// Meant to be called while the library is mapped or being mapped, with an address inside it. It
// makes or takes over the record, then runs the routine after releasing its own hold on the lock.
HMODULE AttachLoadedModule(const void* address, DLL_ENTRY_ROUTINE entry)
{
    Dl_info info{};
    if (!entry || !dladdr(address, &info) || !info.dli_fname) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    std::string file = RealPath(info.dli_fname);
    HMODULE handle = nullptr;
    {
        std::lock_guard lock(g_lock);
        void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (!library) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return nullptr;
        }
        // The handle stays the library's while it is mapped; the record keeps no reference.
        dlclose(library);
        Module* module = FindLibrary(library);
        if (!module) {
            auto added = std::make_unique<Module>();
            added->library = library;
            added->path = file;
            module = AddModule(std::move(added));
        } else if (module->pinned) {
            // Found by address earlier, its record held a reference of its own.
            dlclose(library);
        }
        // From now on FreeLibrary leaves the detach to the library. With the pin cleared, a
        // FreeLibrary without a counted load fails instead of succeeding quietly.
        module->selfEntry = entry;
        module->pinned = false;
        handle = reinterpret_cast<HMODULE>(module);
    }
    if (entry(handle, DLL_PROCESS_ATTACH, nullptr))
        return handle;
    // Runs the detach and erases the record, so the handle is no longer known. The error is set
    // afterwards, as the routine may change it.
    DetachLoadedModule(handle);
    SetLastError(ERROR_DLL_INIT_FAILED);
    return nullptr;
}

// The record stays listed while the routine runs, so the routine can still use its own handle, and
// is erased after it. An unknown handle is ignored, which makes a repeated call harmless.
void DetachLoadedModule(HMODULE handle)
{
    DLL_ENTRY_ROUTINE entry = nullptr;
    {
        std::lock_guard lock(g_lock);
        Module* module = FindModule(handle);
        if (!module || !module->selfEntry)
            return;
        entry = module->selfEntry;
    }
    entry(handle, DLL_PROCESS_DETACH, nullptr);
    std::lock_guard lock(g_lock);
    std::erase_if(Modules(), [&](const auto& known) { return reinterpret_cast<HMODULE>(known.get()) == handle; });
}

// Has no effect on a name that is not yet a built-in module. The flag is read by LoadLibraryA
// alone, so handles already given out go on working.
void SetSystemModuleMissing(LPCSTR module, bool missing)
{
    std::lock_guard lock(g_lock);
    if (Module* system = SystemModule(module, false))
        system->missing = missing;
}
