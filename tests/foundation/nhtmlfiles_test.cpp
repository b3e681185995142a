// The HTML views' support files: written beside the host's program from the library's resources
// (the style sheet as text, the images byte for byte), and never again over a file that exists.
#include "foundation/nhtmlfiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "foundation/vorlixmodule.h"
#include "platform/mfc/afxmodule.h"
#include "platform/win32/winmodule.h"
#include "resources/restables.h"
#include "tests/support/tempfolder.h"

namespace nhtmlfiles_test {

namespace fs = std::filesystem;

// Compares whole folders, read as maps from file name to contents, with the library's own resource
// data, so a missing, extra or altered file fails the same comparison. The fixture makes a copied
// module the application's instance before a test runs, which decides where the two writers put
// their files, and puts the old instance back afterwards. Bytes turns the resource arrays into
// strings that compare directly with what ReadWholeFile returns.
template <size_t N>
std::string Bytes(const unsigned char (&data)[N])
{
    // The length comes from the array's type, so zero bytes inside an image are kept; a string
    // built from the pointer alone would end at the first one.
    return std::string(reinterpret_cast<const char*>(data), N);
}

// The fifteen images by file name, with their bytes.
std::map<std::string, std::string> ExpectedImages()
{
    using namespace vorlixres;
    return {
        {"arrow_down.gif", Bytes(k_arrow_down)},     {"arrow_right.gif", Bytes(k_arrow_right)},
        {"hnav_bg.gif", Bytes(k_hnav_bg)},           {"hnav_lt.gif", Bytes(k_hnav_lt)},
        {"hnav_lt_dis.gif", Bytes(k_hnav_lt_dis)},   {"hnav_lt_sel.gif", Bytes(k_hnav_lt_sel)},
        {"hnav_mid.gif", Bytes(k_hnav_mid)},         {"hnav_mid_sel.gif", Bytes(k_hnav_mid_sel)},
        {"hnav_rt.gif", Bytes(k_hnav_rt)},           {"hnav_rt_dis.gif", Bytes(k_hnav_rt_dis)},
        {"hnav_rt_sel.gif", Bytes(k_hnav_rt_sel)},   {"vnav_open1.gif", Bytes(k_vnav_open1)},
        {"vnav_open2.gif", Bytes(k_vnav_open2)},     {"vnav_close1.gif", Bytes(k_vnav_close1)},
        {"vnav_close2.gif", Bytes(k_vnav_close2)},
    };
}

std::map<std::string, std::string> FilesIn(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    // Only one level is read, and a missing folder throws, so it fails the test instead of passing
    // for an empty one.
    for (const auto& entry : fs::directory_iterator(folder)) {
        files[entry.path().filename().string()] = ReadWholeFile(entry.path().string());
    }
    return files;
}

// The host's program stands in a temporary folder: a copy of a small module of the tests, loaded
// from there and made the application's instance.
class HostFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The module to copy must lie in the same folder as the test program; copy_file throws if
        // it does not.
        const std::string program = GetModuleFilePath(nullptr).str();
        const fs::path carrier = fs::path(program).parent_path() / "libVorlixFixture75.so";
        fs::copy_file(carrier, m_folder / "libHostProgram.so");
        m_module = LoadLibraryA((m_folder / "libHostProgram.so").c_str());
        ASSERT_NE(m_module, nullptr);
        m_instance = AfxGetInstanceHandle();
        afx::SetInstanceHandle(m_module);
    }
    void TearDown() override
    {
        // The old instance goes back before the module is unloaded, so the application's instance
        // does not name a freed module.
        afx::SetInstanceHandle(m_instance);
        // TearDown runs even when the assertion in SetUp failed, and then there is no module to
        // free.
        if (m_module != nullptr) {
            FreeLibrary(m_module);
        }
    }

    // m_folder is initialised from this member, so it has to be declared first.
    CTempFolder m_temp{"vorlix-host"};
    const fs::path m_folder = m_temp.Path();
    HMODULE m_module = nullptr;
    HINSTANCE m_instance = nullptr;
};

TEST_F(HostFolder, TheStyleSheetIsTheResourcesText)
{
    EXPECT_EQ(NCreateStyleSheet(), 1);
    const std::string sheet = ReadWholeFile((m_folder / "kivsystem.css").string());
    EXPECT_EQ(sheet, std::string(vorlixres::kStyleSheet));
    EXPECT_NE(sheet.find(".HNavBar"), std::string::npos);
    // A terminating zero written along with the text would show up here.
    EXPECT_EQ(sheet.find('\0'), std::string::npos);
}

TEST_F(HostFolder, TheImagesAreTheResourcesBytes)
{
    // The images folder does not exist yet, so the call has to create it.
    EXPECT_EQ(NCreateNavBarImages(), 1);
    EXPECT_EQ(FilesIn(m_folder / "images"), ExpectedImages());
}

TEST_F(HostFolder, AFileThatExistsIsNeverReplaced)
{
    fs::create_directory(m_folder / "images");
    WriteWholeFile((m_folder / "kivsystem.css").string(), "/* the host's own */");
    WriteWholeFile((m_folder / "images" / "hnav_bg.gif").string(), "own");
    // Both calls return 1 although files were skipped: a file that is already there counts as
    // success.
    EXPECT_EQ(NCreateStyleSheet(), 1);
    EXPECT_EQ(NCreateNavBarImages(), 1);
    std::map<std::string, std::string> expected = ExpectedImages();
    expected["hnav_bg.gif"] = "own";
    EXPECT_EQ(FilesIn(m_folder / "images"), expected);
    EXPECT_EQ(ReadWholeFile((m_folder / "kivsystem.css").string()), "/* the host's own */");

    // A second run writes only what went missing.
    fs::remove(m_folder / "images" / "arrow_down.gif");
    // This image exists again after the first run, so its altered contents must stay, while the
    // removed arrow_down.gif comes back with the resource's bytes.
    WriteWholeFile((m_folder / "images" / "vnav_open1.gif").string(), "changed");
    EXPECT_EQ(NCreateNavBarImages(), 1);
    expected["vnav_open1.gif"] = "changed";
    EXPECT_EQ(FilesIn(m_folder / "images"), expected);
}

TEST_F(HostFolder, NoImagesFolderMeansNoImages)
{
    // A plain file takes the folder's name, so no folder can be made. The call still returns 1, so
    // its result does not tell whether images were written.
    WriteWholeFile((m_folder / "images").string(), "a file");
    EXPECT_EQ(NCreateNavBarImages(), 1);
    EXPECT_TRUE(fs::is_regular_file(m_folder / "images"));
}

} // namespace nhtmlfiles_test
