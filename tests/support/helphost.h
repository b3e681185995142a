#pragma once

// A host program in a temporary folder of its own, for the search of the library's help file: a
// copy of a small module is loaded from the folder and made the class library's instance handle,
// so that help files put into the folder (or its language subfolders) are found beside the host.

#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/mfc/afxmodule.h"
#include "platform/win32/winmodule.h"
#include "tests/support/tempfolder.h"

class CHelpHost
{
public:
    CHelpHost()
        : m_folder("vorlix-helphost")
    {
        HMODULE carrier = LoadLibraryA("VorlixFixture75.dll");
        if (carrier == nullptr) {
            throw std::runtime_error("cannot load the module VorlixFixture75");
        }
        char path[MAX_PATH + 1] = "";
        GetModuleFileNameA(carrier, path, MAX_PATH);
        FreeLibrary(carrier);
        const std::string copy = m_folder.File("HelpHost.so");
        std::filesystem::copy_file(path, copy);
        m_module = LoadLibraryA(copy.c_str());
        if (m_module == nullptr) {
            throw std::runtime_error("cannot load " + copy);
        }
        afx::SetInstanceHandle(m_module);
    }
    ~CHelpHost()
    {
        afx::SetInstanceHandle(nullptr);
        FreeLibrary(m_module);
    }
    CHelpHost(const CHelpHost&) = delete;
    CHelpHost& operator=(const CHelpHost&) = delete;

    const std::filesystem::path& Folder() const { return m_folder.Path(); }
    // Writes a file below the host's folder (its subfolders made as needed); its path.
    std::string Put(const std::string& relative, const std::string& contents) const
    {
        const std::filesystem::path path = m_folder.Path() / relative;
        std::filesystem::create_directories(path.parent_path());
        return WriteWholeFile(path.string(), contents);
    }

private:
    CTempFolder m_folder;
    HMODULE m_module = nullptr;
};
