// The library as a module of its host: its entry routine, the localized resource library that
// holds its dialogs, strings, menus and images in the user's language, and the accessor through
// which everything reaches them.
//
// The entry routine runs when the library is loaded and unloaded (on Linux from a static object of
// the library, whether the program links it or opens it at run time). On every call it switches
// the C run-time's locale from "C" to the user's default (setlocale(LC_ALL, "")), for the whole
// host process. At load it registers the library as an extension module of the class library with
// its own resources and loads the localized resource library beside it; at unload it undoes both.
#pragma once

#include "platform/mfc/afxstring.h"
#include "platform/win32/wintypes.h"

extern "C" BOOL DllMain(HINSTANCE module, DWORD reason, void* reserved);

// A program that defines this function (exported from it) hears of each step of the library's
// start-up and shut-down: "built <global>", "attach", "detach", "destroying <global>".
extern "C" void NModuleLifecycleHook(const char* step) __attribute__((weak));

// Finds and loads the localized resource library that belongs to the module (the library's own
// when null), detaching the one loaded before, and makes it the library's localized resource
// module; its handle, or null when none was found. The class library's resource search then finds
// the library's resources in it first and in the library itself after it.
HINSTANCE NLoadLocalizedResourceDll(HINSTANCE module, ULONG languageId);

// The localized resource library when one is loaded, else the library's own module.
HINSTANCE GetLocalizedResourceHandle();
// The library's own module; null before the library was attached and after it was detached.
HINSTANCE GetLibraryModuleHandle();

// The module's full file name.
CString GetModuleFilePath(HINSTANCE module);
// The part of the file name after its last folder separator ("/" or "\").
CString GetModuleFileTitle(HINSTANCE module);

// The name of a module's localized resource library: its file title split at the first decimal
// digit, with "Res" between the parts (Vorlix75.dll gives VorlixRes75.dll, libvorlix75.so gives
// libvorlixRes75.so, a title without digits gets "Res" at its end).
CString GetLocalizedResourceDllName(const char* moduleTitle);
