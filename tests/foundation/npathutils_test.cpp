// The folder routines over a temporary tree: existing and missing paths, files where folders are
// expected, both separators, final separators, relative forms and the letter case on disk; the
// creation of every level, copying a tree (a destination inside the source, however it is spelled,
// is never copied into itself), the question before creating a folder, and hexadecimal numbers.
#include "foundation/npathutils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/win32/automation/automation.h"
#include "platform/win32/winfile.h"
#include "platform/win32/winkernel.h"
#include "tests/support/tempfolder.h"

namespace npathutils_test {

namespace fs = std::filesystem;

// Runs the test with the current folder at a given folder, and puts the old one back.
class CCurrentFolder
{
public:
    // The old folder is read in the initialiser list, before the body changes it. The current
    // folder belongs to the whole process, so two such objects must end in the reverse order of
    // their creation.
    explicit CCurrentFolder(const fs::path& folder)
        : m_old(fs::current_path())
    {
        fs::current_path(folder);
    }
    ~CCurrentFolder() { fs::current_path(m_old); }
    // A copy would put the old folder back a second time, at a moment of its own, so copying is
    // ruled out.
    CCurrentFolder(const CCurrentFolder&) = delete;
    CCurrentFolder& operator=(const CCurrentFolder&) = delete;

private:
    fs::path m_old;
};

// A tree:  Data/ (Sub/ (deep.txt), file.txt)   note.txt   ro.txt (read-only)   Twin/ TWIN/
// The tests run with the tree as the current folder. In a case's path "$" stands for the tree's
// absolute path, spelled with the separator that follows it.
class FolderTree : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directories(m_root / "Data" / "Sub");
        fs::create_directories(m_root / "Twin");
        // Twin and TWIN are two folders only on a file system that tells letter case apart, which
        // the tests of disk case rely on.
        fs::create_directories(m_root / "TWIN");
        WriteWholeFile((m_root / "Data" / "Sub" / "deep.txt").string(), "deep");
        WriteWholeFile((m_root / "Data" / "file.txt").string(), "file");
        WriteWholeFile((m_root / "note.txt").string(), "note");
        WriteWholeFile((m_root / "ro.txt").string(), "read only");
        // Only the read permissions remain, so a test for writing has something to be denied.
        fs::permissions(m_root / "ro.txt", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }

    std::string Expand(const std::string& path) const
    {
        std::string expanded;
        for (const char c : path) {
            // Each "$" is replaced, not just a leading one, so a list such as "$/a;$/b" works as
            // well. The separator after it is left alone: "$\Data" becomes the root with its own
            // separators, followed by a backslash.
            expanded += c == '$' ? m_root.string() : std::string(1, c);
        }
        return expanded;
    }

    bool IsFolderOnDisk(const std::string& path) const { return fs::is_directory(Expand(path)); }

    // The order of these three members matters: each is built from the one before, and they are
    // destroyed in reverse, so the old current folder is back before the temporary one goes.
    CTempFolder m_temp{"vorlix-paths"};
    const fs::path m_root = m_temp.Path();
    CCurrentFolder m_current{m_root};
};

struct PathCase
{
    const char* path;
    int expected;
};

TEST_F(FolderTree, IsValidDirectoryAcceptsAnyExistingEntry)
{
    // A file counts as valid, but not when a separator or a further name follows it, as that asks
    // for a folder. "$/data" fails because the folder on disk is spelled "Data".
    const PathCase cases[] = {
        {"", 0},
        {"$/Data", 1},
        {"$/Data/", 1},
        {"$\\Data\\Sub", 1},
        {"$\\Data\\Sub\\", 1},
        {"Data/Sub", 1},
        {".", 1},
        {"$/Data/Sub/..", 1},
        {"$/note.txt", 1},
        {"note.txt", 1},
        {"$/note.txt/", 0},
        {"$/note.txt/x", 0},
        {"$/missing", 0},
        {"$/Data/missing", 0},
        {"$/data", 0},
    };
    for (const PathCase& test : cases) {
        EXPECT_EQ(NIsValidDirectory(Expand(test.path).c_str()), test.expected) << test.path;
    }
}

TEST_F(FolderTree, IsAccessDirectoryReportsOnlyWhatMayBeWritten)
{
    // Write permission is what counts, for a file as for a folder: note.txt gives 1 and the
    // read-only ro.txt gives 0, although both exist.
    const PathCase cases[] = {
        {"", 0},
        {"$/Data", 1},
        {"$/Data/", 1},
        {"$\\Data\\Sub", 1},
        {"Data", 1},
        {"$/note.txt", 1},
        // Denied.
        {"$/ro.txt", 0},
        // Failures other than a denial are no permission to write either.
        {"$/missing", 0},
        {"missing/deeper", 0},
        {"$/note.txt/x", 0},
    };
    for (const PathCase& test : cases) {
        EXPECT_EQ(NIsAccessDirectory(Expand(test.path).c_str()), test.expected) << test.path;
    }
}

TEST_F(FolderTree, IsAccessDirectoryAsksTheAccessTestAboutAnEntryInUse)
{
    const std::string folder = Expand("$/Data");
    const std::string file = Expand("$/note.txt");
    // A share mode of 0 keeps others from opening the entry while the handle is held, so a check
    // that tried to open it would fail. Opening a folder at all needs FILE_FLAG_BACKUP_SEMANTICS.
    HANDLE heldFolder = CreateFileA(folder.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    HANDLE heldFile = CreateFileA(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(heldFolder, INVALID_HANDLE_VALUE);
    ASSERT_NE(heldFile, INVALID_HANDLE_VALUE);
    EXPECT_EQ(NIsAccessDirectory(folder.c_str()), 1);
    EXPECT_EQ(NIsAccessDirectory(file.c_str()), 1);
    CloseHandle(heldFolder);
    CloseHandle(heldFile);
}

TEST_F(FolderTree, ValidatePathsNamesTheFirstInvalidItem)
{
    struct ListCase
    {
        const char* list;
        char separator;
        int expected;
        const char* firstInvalid;
    };
    // Items are trimmed and blank ones skipped: " $/Data ; ; $/none " passes over the blank item
    // and reports "$/none" without its spaces. Existing is enough here, so the read-only ro.txt is
    // valid.
    const ListCase cases[] = {
        {"", ';', 1, ""},
        {"  ;  ; ", ';', 1, ""},
        {" $/Data ; ; $/none ", ';', 0, "$/none"},
        {"$/Data;$/note.txt;Data\\Sub;$/ro.txt", ';', 1, ""},
        {"$/a;$/b", ';', 0, "$/a"},
        {"$/Data,  missing  ,$/b", ',', 0, "missing"},
        // Without the separator in it, the whole list is one item.
        {"$/Data;$/Data", ',', 0, "$/Data;$/Data"},
    };
    for (const ListCase& test : cases) {
        // The text set beforehand shows that the routine empties the string when every item is
        // valid.
        CString firstInvalid = "left over";
        EXPECT_EQ(NValidatePaths(Expand(test.list).c_str(), firstInvalid, test.separator), test.expected) << test.list;
        EXPECT_EQ(firstInvalid.str(), Expand(test.firstInvalid)) << test.list;
    }
}

TEST_F(FolderTree, DiskCaseTakesEachNameAsTheFolderHoldsIt)
{
    struct CaseCase
    {
        const char* path;
        const char* expected;
    };
    // Backslashes come back as "/" and doubled separators as one. A final separator is dropped
    // when every level was found, as in "$\data\sub\", but stays with a rest that is kept as
    // typed, as in "$/data/new/more/".
    const CaseCase cases[] = {
        {"", ""},
        {"/", "/"},
        {"\\", "/"},
        {"$/Data/Sub", "$/Data/Sub"},
        {"$/data/sub", "$/Data/Sub"},
        {"$/DATA/sub/DEEP.TXT", "$/Data/Sub/deep.txt"},
        {"$\\data\\sub\\", "$/Data/Sub"},
        {"$//data//sub", "$/Data/Sub"},
        // From the first level that is missing the rest stays as typed.
        {"$/data/sub/new", "$/Data/Sub/new"},
        {"$/data/new/more/", "$/Data/new/more/"},
        {"$/note.txt/x", "$/note.txt/x"},
        // A wildcard matches nothing, not even the only entry it could stand for.
        {"$/Data/S*", "$/Data/S*"},
        {"$/D?ta/sub", "$/D?ta/sub"},
        {"$/*/sub", "$/*/sub"},
        // Two names that differ only in case: the exact one, or none.
        {"$/TWIN", "$/TWIN"},
        {"$/twin", "$/twin"},
        {"$/Data/../data", "$/Data/../Data"},
        {"data/sub", "Data/Sub"},
        {"./data", "./Data"},
        {"data\\missing", "Data/missing"},
    };
    for (const CaseCase& test : cases) {
        EXPECT_EQ(NGetDiskCaseOfDirectory(Expand(test.path).c_str()).str(), Expand(test.expected)) << test.path;
    }
}

TEST_F(FolderTree, CreateDirectoryMakesEveryMissingLevel)
{
    struct CreateCase
    {
        const char* path;
        int expected;
        std::vector<const char*> folders;  // present afterwards
    };
    // Dots do not make a name a file: "b.c" and "old.rel" become folders. A folder that exists
    // already is a success, while a file in its place, or anywhere along the path, is a failure.
    const CreateCase cases[] = {
        {"$/a/b.c/d", 1, {"$/a", "$/a/b.c", "$/a/b.c/d"}},
        {"$/data2/old.rel", 1, {"$/data2", "$/data2/old.rel"}},
        {"$\\w\\x\\", 1, {"$/w", "$/w/x"}},
        {"$//y//z", 1, {"$/y", "$/y/z"}},
        {"$/Data", 1, {"$/Data"}},
        {"$/Data/", 1, {"$/Data"}},
        {"$/Data/Sub/new", 1, {"$/Data/Sub/new"}},
        {"relative", 1, {"$/relative"}},
        {"Data\\inside", 1, {"$/Data/inside"}},
        {"", 0, {}},
        // A file where a folder is asked for.
        {"$/note.txt", 0, {}},
        {"$/note.txt/", 0, {}},
        {"$/note.txt/sub", 0, {}},
    };
    for (const CreateCase& test : cases) {
        EXPECT_EQ(NCreateDirectory(Expand(test.path).c_str(), nullptr), test.expected) << test.path;
        for (const char* folder : test.folders) {
            EXPECT_TRUE(IsFolderOnDisk(folder)) << test.path << ": " << folder;
        }
    }
    EXPECT_TRUE(fs::is_regular_file(m_root / "note.txt"));
}

TEST_F(FolderTree, CreateDirectoryMakesARelativePathInOneStep)
{
    // "parent" is missing and a relative path does not get its upper levels made, so the call
    // fails; "$/a/b.c/d" in the test above succeeds because it is absolute.
    EXPECT_EQ(NCreateDirectory("parent/child", nullptr), 0);
    EXPECT_FALSE(fs::exists(m_root / "parent"));
}

TEST_F(FolderTree, CreateDirectoryRefusesAPathOfMaxPathBytes)
{
    // The last name alone is MAX_PATH bytes long, and "long/" adds five more to the path.
    const std::string name(MAX_PATH, 'n');
    EXPECT_EQ(NCreateDirectory(("long/" + name).c_str(), nullptr), 0);
    EXPECT_FALSE(fs::exists(m_root / "long"));
}

// ---- Copying ---------------------------------------------------------------------------------------

// The entries below a folder as "name/" for folders and "name=contents" for files, links not
// followed; the names of entries below skipped are left out.
std::set<std::string> Listing(const fs::path& folder, const fs::path& skipped = {})
{
    std::set<std::string> entries;
    // A folder that is missing gives an empty set, so a copy that made nothing shows as a plain
    // difference and not as an exception.
    if (!fs::exists(folder)) {
        return entries;
    }
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
        // The comparison is by the entry on disk, not by spelling. Recursion is switched off as
        // well, because continue alone would pass over the folder itself but still list what lies
        // in it.
        if (!skipped.empty() && fs::equivalent(it->path(), skipped)) {
            it.disable_recursion_pending();
            continue;
        }
        const std::string name = fs::relative(it->path(), folder).string();
        // Links are tested first because is_directory follows them and would list a link to a
        // folder as a folder.
        if (it->is_symlink()) {
            entries.insert(name + "@");
            it.disable_recursion_pending();
        } else if (it->is_directory()) {
            entries.insert(name + "/");
        } else {
            // A long file by its size and a hash of its bytes, so that a difference reads well.
            const std::string contents = ReadWholeFile(it->path().string());
            // The 100000 bytes of c.txt are listed as "100000 bytes, hash ..." while "beta" stands
            // in full.
            entries.insert(name + "=" + (contents.size() <= 32 ? contents
                                                               : std::to_string(contents.size()) + " bytes, hash " +
                                                                     std::to_string(std::hash<std::string>()(contents))));
        }
    }
    return entries;
}

// A source tree: a.txt, .hidden, empty/, sub/ (b.txt, .dotdir/ (d.txt), deeper/ (c.txt)).
class CopyTree : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directories(m_source / "empty");
        fs::create_directories(m_source / "sub" / "deeper");
        fs::create_directories(m_source / "sub" / ".dotdir");
        WriteWholeFile((m_source / "a.txt").string(), "alpha");
        WriteWholeFile((m_source / ".hidden").string(), "hidden");
        WriteWholeFile((m_source / "sub" / "b.txt").string(), "beta");
        WriteWholeFile((m_source / "sub" / ".dotdir" / "d.txt").string(), "delta");
        WriteWholeFile((m_source / "sub" / "deeper" / "c.txt").string(), std::string(100000, 'c'));
        // Taken before a test changes anything, so it serves both as the expected copy and as the
        // proof that the source stayed as it was.
        m_tree = Listing(m_source);
    }

    CTempFolder m_temp{"vorlix-copy"};
    const fs::path m_root = m_temp.Path();
    const fs::path m_source = m_root / "src";
    CCurrentFolder m_current{m_root};
    std::set<std::string> m_tree;
};

TEST_F(CopyTree, RecursiveCopyCopiesEveryFileAndFolder)
{
    // The destination comes first and the source second; the final 1 asks for subfolders too.
    EXPECT_EQ(NCopyDirectory((m_root / "dst").c_str(), m_source.c_str(), 1), 1);
    EXPECT_EQ(Listing(m_root / "dst"), m_tree);
    EXPECT_EQ(Listing(m_source), m_tree);
}

TEST_F(CopyTree, EitherSeparatorAndRelativePathsWork)
{
    EXPECT_EQ(NCopyDirectory("dst\\", "src\\", 1), 1);
    EXPECT_EQ(Listing(m_root / "dst"), m_tree);
}

TEST_F(CopyTree, ARelativeDestinationIsCreatedWithoutItsParents)
{
    // Same rule as for NCreateDirectory: "out" is missing, and a relative destination does not get
    // it made.
    EXPECT_EQ(NCopyDirectory("out/dst", "src", 1), 0);
    EXPECT_FALSE(fs::exists(m_root / "out"));
}

TEST_F(CopyTree, WithoutRecursionOnlyTheFilesAreCopied)
{
    EXPECT_EQ(NCopyDirectory((m_root / "dst").c_str(), m_source.c_str(), 0), 1);
    // Neither "empty" nor "sub" is created, not even as an empty folder, while the hidden file is
    // copied like the others.
    EXPECT_EQ(Listing(m_root / "dst"), (std::set<std::string>{"a.txt=alpha", ".hidden=hidden"}));
}

TEST_F(CopyTree, AnExistingFileIsAFailureAndIsLeftAlone)
{
    fs::create_directories(m_root / "dst" / "sub");
    WriteWholeFile((m_root / "dst" / "sub" / "b.txt").string(), "kept");
    // One file that could not be copied makes the whole result 0, but the copying does not stop
    // there.
    EXPECT_EQ(NCopyDirectory((m_root / "dst").c_str(), m_source.c_str(), 1), 0);
    std::set<std::string> expected = m_tree;
    expected.erase("sub/b.txt=beta");
    expected.insert("sub/b.txt=kept");
    EXPECT_EQ(Listing(m_root / "dst"), expected) << "the other entries are copied all the same";
}

TEST_F(CopyTree, AMissingSourceCreatesNothing)
{
    EXPECT_EQ(NCopyDirectory((m_root / "dst").c_str(), (m_root / "missing").c_str(), 1), 0);
    // A file as the source fails like a missing one, and in both cases the destination must not
    // have been created beforehand.
    EXPECT_EQ(NCopyDirectory((m_root / "dst").c_str(), (m_source / "a.txt").c_str(), 1), 0);
    EXPECT_FALSE(fs::exists(m_root / "dst"));
}

TEST_F(CopyTree, ADestinationInsideTheSourceIsNeverCopiedIntoItself)
{
    // The link lies beside the source and leads into it, so "link/dst" is inside the source
    // although its spelling does not show it.
    fs::create_symlink(m_source, m_root / "link");
    struct InsideCase
    {
        const char* destination;
        const char* onDisk;  // below the source
    };
    const InsideCase cases[] = {
        {"src/dst", "dst"},
        {"src/dst/", "dst"},
        {"src\\dst", "dst"},
        {"src/./dst", "dst"},
        {"src/sub/../dst", "dst"},
        {"link/dst", "dst"},
        {"src/sub/deeper/dst", "sub/deeper/dst"},
        {"src//sub\\deeper/dst\\", "sub/deeper/dst"},
        {"link/sub/../sub/dst", "sub/dst"},
    };
    for (const InsideCase& test : cases) {
        for (const char* form : {"relative", "absolute"}) {
            SCOPED_TRACE(std::string(test.destination) + " " + form);
            // Joining with "/" does not tidy the path, so the dots, doubled separators and
            // backslashes of a case reach the routine in the absolute form too.
            const std::string destination =
                std::string(form) == "relative" ? test.destination : (m_root / test.destination).string();
            const fs::path onDisk = m_source / test.onDisk;
            EXPECT_EQ(NCopyDirectory(destination.c_str(), m_source.c_str(), 1), 1);
            // The copy must hold the tree as it was before the destination appeared, without a
            // "dst" inside "dst". For "link/sub/../sub/dst" it is found in src/sub/dst.
            EXPECT_EQ(Listing(onDisk), m_tree);
            EXPECT_EQ(Listing(m_source, onDisk), m_tree) << "nothing else changed in the source";
            // Removing the copy gives the next spelling the same source to start from.
            fs::remove_all(onDisk);
        }
    }
}

TEST_F(CopyTree, AFolderCopiedOntoItselfFails)
{
    for (const char* destination : {"src", "src/", "src\\", "./src", "src/sub/..", "link"}) {
        SCOPED_TRACE(destination);
        // Made on the first round and kept for the rest; it lies beside the source, so the listing
        // of the source does not change.
        if (!fs::exists(m_root / "link")) {
            fs::create_symlink(m_source, m_root / "link");
        }
        // Each spelling names the source itself, either directly, through ".." or through the
        // link, so recognising it takes more than comparing the two texts.
        EXPECT_EQ(NCopyDirectory(destination, "src", 1), 0);
        EXPECT_EQ(Listing(m_source), m_tree);
    }
}

TEST_F(CopyTree, AFolderReachedAgainBelowItselfIsNotCopied)
{
    // The link in "sub" leads back to the top of the source, so a copy that followed it would find
    // the same folders again without end.
    fs::create_directory_symlink(m_source, m_source / "sub" / "loop");
    // The result is 0 because the link's entry was left out. m_tree was listed before the link was
    // made, so it also shows that no "loop" reached the destination.
    EXPECT_EQ(NCopyDirectory((m_root / "dst").c_str(), m_source.c_str(), 1), 0);
    EXPECT_EQ(Listing(m_root / "dst"), m_tree) << "every other entry is copied";
}

// ---- The question before creating ---------------------------------------------------------------------

class ValidateWithCreate : public FolderTree
{
protected:
    automation::Session m_session;
};

TEST_F(ValidateWithCreate, AnExistingPathAsksNothing)
{
    EXPECT_EQ(NValidatePathWithCreate(Expand("$/Data").c_str(), nullptr), 1);
    // A file passes as an existing path here as well, so no question is asked about it.
    EXPECT_EQ(NValidatePathWithCreate(Expand("$/note.txt").c_str(), nullptr), 1);
    EXPECT_TRUE(automation::MessageBoxes().empty());
}

TEST_F(ValidateWithCreate, YesCreatesTheFolder)
{
    const std::string path = Expand("$/new/folder");
    // The answer has to be set up before the call, because the box opens and closes within it.
    automation::AnswerMessageBox(IDYES);
    EXPECT_EQ(NValidatePathWithCreate(path.c_str(), nullptr), 1);
    EXPECT_TRUE(fs::is_directory(path));
    const auto boxes = automation::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1U);
    EXPECT_EQ(boxes[0].text, path + "\n\nThis folder does not exist - create?");
    // MB_DEFBUTTON2 makes No the default button, so a folder is created only on a deliberate Yes.
    EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2));
}

TEST_F(ValidateWithCreate, NoCreatesNothing)
{
    const std::string path = Expand("$/new");
    automation::AnswerMessageBox(IDNO);
    EXPECT_EQ(NValidatePathWithCreate(path.c_str(), nullptr), 0);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(automation::MessageBoxes().size(), 1U);
}

TEST_F(ValidateWithCreate, NoIsTheDefault)
{
    // No answer was set up, so the box closes with its default button and the result is 0.
    EXPECT_EQ(NValidatePathWithCreate(Expand("$/new").c_str(), nullptr), 0);
    EXPECT_FALSE(fs::exists(m_root / "new"));
}

TEST_F(ValidateWithCreate, AFailedCreationIsReported)
{
    struct FailCase
    {
        const char* path;
        const char* question;
        const char* failure;
    };
    const FailCase cases[] = {
        {"$/note.txt/sub", "$/note.txt/sub\n\nThis folder does not exist - create?",
         "$/note.txt/sub\n\nError creating folder.  Please verify folder location and security permissions and try "
         "again."},
        // An empty path leaves no line feeds in either text.
        {"", "This folder does not exist - create?",
         "Error creating folder.  Please verify folder location and security permissions and try again."},
    };
    for (const FailCase& test : cases) {
        SCOPED_TRACE(test.path);
        // The list of boxes keeps growing through the loop, so each case counts from its size
        // beforehand: the first checks boxes 0 and 1, the second boxes 2 and 3.
        const size_t before = automation::MessageBoxes().size();
        automation::AnswerMessageBox(IDYES);
        EXPECT_EQ(NValidatePathWithCreate(Expand(test.path).c_str(), nullptr), 0);
        const auto boxes = automation::MessageBoxes();
        // Two boxes per case: the question, answered with Yes, and then the report of the failure,
        // which offers only OK.
        ASSERT_EQ(boxes.size(), before + 2);
        EXPECT_EQ(boxes[before].text, Expand(test.question));
        EXPECT_EQ(boxes[before + 1].text, Expand(test.failure));
        EXPECT_EQ(boxes[before + 1].type, static_cast<UINT>(MB_OK | MB_ICONSTOP));
    }
}

// ---- Hexadecimal numbers ------------------------------------------------------------------------------

TEST(NHexToInt, ReadsHexadecimalAfter0xElseDecimal)
{
    struct HexCase
    {
        const char* text;
        int expected;
    };
    // Reading stops at the first character that is no digit: " 0X1g2 " gives 1, and "1F" is read
    // as decimal and also gives 1. Hexadecimal keeps the lower 32 bits, so "0x123456789" becomes
    // 0x23456789 and "0xffffffff" becomes -1, while a decimal number out of range stops at the
    // nearest limit of int. The lowest int is written as -2147483647 - 1 because 2147483648 does
    // not fit in an int.
    const HexCase cases[] = {
        {"", 0},
        {"   ", 0},
        {"0x00FF", 255},
        {" 0X1g2 ", 1},
        {"12", 12},
        {"-12", -12},
        {"0x", 0},
        {"1F", 1},
        {"0xffffffff", -1},
        {"0x7FFFFFFF", 0x7FFFFFFF},
        {"0x123456789", 0x23456789},
        {"0x0000000000ab", 0xab},
        {"99999999999", 2147483647},
        {"-99999999999", -2147483647 - 1},
        {"99999999999999999999999999", 2147483647},
        {"+12", 12},
        {"x12", 0},
    };
    for (const HexCase& test : cases) {
        EXPECT_EQ(NHexToInt(test.text), test.expected) << test.text;
    }
}

} // namespace npathutils_test
