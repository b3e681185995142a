// Modules: shared libraries loaded with dlopen under their Windows names.
//
// The name rule of LoadLibraryA: "\" counts as "/"; a name without a folder is looked for in the
// folder of the layer's own library (libwin32.so), which is where the project's libraries are
// built, a name with a folder in that folder. The name loses an extension ".dll", ".ocx" or ".exe"
// and the result STEM is found as "libSTEM.so", then "STEM.so", then as the name itself; each is
// taken as written when it exists, else as the first entry of the folder that equals it without
// regard to case. So "KivSSOInfo.dll" loads libKivSSOInfo.so or KivSSOInfo.so beside our libraries.
// A few system modules the library asks for by name ("Iphlpapi.dll") are built into the layer.
#pragma once

#include "platform/win32/wintypes.h"

constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_PIN = 0x1;
constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT = 0x2;
constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS = 0x4;

constexpr DWORD DLL_PROCESS_DETACH = 0;
constexpr DWORD DLL_PROCESS_ATTACH = 1;
constexpr DWORD DLL_THREAD_ATTACH = 2;
constexpr DWORD DLL_THREAD_DETACH = 3;

// A library's entry routine, an exported extern "C" DllMain(HINSTANCE, DWORD reason, LPVOID), is
// called with DLL_PROCESS_ATTACH when LoadLibraryA first loads it (FALSE fails the load with
// ERROR_DLL_INIT_FAILED, after a DLL_PROCESS_DETACH call) and with DLL_PROCESS_DETACH before the
// last FreeLibrary unloads it. It runs under the loader's lock, which the calls here take again.
// Missing modules fail with ERROR_MOD_NOT_FOUND, files that are no library with ERROR_BAD_EXE_FORMAT.
HMODULE LoadLibraryA(LPCSTR name);
// Each load is undone by one free; the library is unloaded after the last.
BOOL FreeLibrary(HMODULE module);
// Missing symbols fail with ERROR_PROC_NOT_FOUND.
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
// The module's file path (of the running program for a null module); a buffer that is too small
// gets the cut path and ERROR_INSUFFICIENT_BUFFER, and the result is then size.
DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size);
// The running program for a null name, else a module already loaded under that name (a built-in
// system module only while a load of it is not freed).
HMODULE GetModuleHandleA(LPCSTR name);
// With GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS: the module that holds the address, which is how a
// library finds its own handle.
BOOL GetModuleHandleExA(DWORD flags, LPCSTR nameOrAddress, HMODULE* module);

// Adds an export of a built-in system module, for the parts of the layer that stand in for one.
void RegisterSystemModuleExport(LPCSTR module, LPCSTR name, FARPROC proc);
// For tests: a built-in system module made missing fails to load (ERROR_MOD_NOT_FOUND), as one
// that is not installed; loads made before stay valid.
void SetSystemModuleMissing(LPCSTR module, bool missing);

// The entry routine of a library that the system's loader maps itself: one linked with the
// program, or opened with dlopen instead of LoadLibraryA. A static object of the library calls
// AttachLoadedModule from its constructor, with an address inside the library: it makes the
// library's record, which keeps no reference to the library (so that dlclose can still unload
// it), and calls the entry routine with DLL_PROCESS_ATTACH; null when the library is not mapped
// (ERROR_MOD_NOT_FOUND) or its routine refused (ERROR_DLL_INIT_FAILED, after a DLL_PROCESS_DETACH
// call). The object's destructor calls DetachLoadedModule, which calls the routine with
// DLL_PROCESS_DETACH and forgets the record. LoadLibraryA and FreeLibrary of such a library only
// count its loads: its entry routine runs when the loader maps and unmaps it.
using DLL_ENTRY_ROUTINE = BOOL (*)(HINSTANCE module, DWORD reason, LPVOID reserved);
HMODULE AttachLoadedModule(const void* address, DLL_ENTRY_ROUTINE entry);
void DetachLoadedModule(HMODULE module);

inline constexpr auto& LoadLibrary = LoadLibraryA;
inline constexpr auto& GetModuleFileName = GetModuleFileNameA;
inline constexpr auto& GetModuleHandle = GetModuleHandleA;
inline constexpr auto& GetModuleHandleEx = GetModuleHandleExA;
