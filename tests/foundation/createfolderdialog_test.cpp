// The folder picker as a user drives it over a temporary tree: only the folder controls show, the
// folder box follows the folder browsed to, and OK with the box empty, a drive, a bare name, a
// full path, a missing folder or a folder whose name holds the dummy file name ends as the
// picker's rules say. The users manager's use without showing it checks a folder alone.
#include "foundation/createfolderdialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/win32/automation/automation.h"
#include "platform/win32/commdlg.h"
#include "resources/resource.h"
#include "tests/support/tempfolder.h"
#include "tests/support/testnames.h"

namespace createfolderdialog_test {

namespace fs = std::filesystem;

// Drives the folder picker in two ways: through DoModal, with a script that acts as the user once
// the dialog is up, and through a direct call of OnFileNameOK with no window at all. Scripts and
// message box answers are queued before DoModal, because that call returns only when the dialog
// has closed. Expected paths are written with "@" and expanded inside each test, since the
// temporary root is known only at run time. Outcomes are then read from the picker object, the
// disk and the recorded message boxes.
constexpr DWORD kFlags = OFN_ENABLETEMPLATE | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;

std::string TextOf(HWND hwnd)
{
    // GetWindowTextA fills at most 1023 characters and the terminator here; longer text would be
    // cut without an error.
    char text[1024] = "";
    GetWindowTextA(hwnd, text, sizeof text);
    return text;
}

HWND FolderBox(HWND dialog)
{
    return automation::Control(dialog, IDC_FOLDER_NAME);
}

// Types into the folder box over what it holds.
void TypeIntoFolderBox(HWND dialog, const std::string& text)
{
    automation::Click(FolderBox(dialog));
    // 0 to -1 selects the whole text, so what is typed next replaces it instead of landing at the
    // caret that the click left.
    SendMessageA(FolderBox(dialog), EM_SETSEL, 0, -1);
    // An empty string has no character that could replace the selection, so clearing the box takes
    // a Delete.
    if (text.empty()) {
        automation::PressKey(VK_DELETE);
    } else {
        automation::TypeText(text);
    }
}

// Gives the texts in the order of the records. The tests compare the whole list, so a box too many
// fails them as well as a missing one.
std::vector<std::string> MessageTexts()
{
    std::vector<std::string> texts;
    for (const automation::MessageBoxRecord& box : automation::MessageBoxes()) {
        texts.push_back(box.text);
    }
    return texts;
}

// "@" stands for the temporary folder.
std::string At(const std::string& text, const std::string& root)
{
    std::string result;
    for (char c : text) {
        // Going character by character means an inserted root is not searched again. With the root
        // /tmp/a, "@/sub" becomes "/tmp/a/sub", while "D:\" has no "@" and comes back unchanged.
        result += c == '@' ? root : std::string(1, c);
    }
    return result;
}

class CreateFolderDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directory(m_temp.Path() / "sub");
        // The letters "dwr", which the picker keeps in its hidden file name box, stand at offset 1
        // of this name. The folder must still be accepted whole.
        fs::create_directory(m_temp.Path() / "hdwrive");
    }

    std::string Root() const { return m_temp.Path().string(); }

    // Members are destroyed in reverse order, so the session ends while this object still exists.
    CTempFolder m_temp{"folderpicker"};
    automation::Session m_session;
};

TEST_F(CreateFolderDialogTest, ShowsOnlyTheFolderControlsWithTheFolderInItsBox)
{
    CCreateFolderDialog picker(nullptr, Root().c_str(), "Home Directory", kFlags);
    // The expectations inside the script count only if the script runs; this flag shows that it
    // did.
    bool ran = false;
    automation::OnDialog(IDD_CHOOSE_FOLDER, [&](HWND dialog) {
        ran = true;
        EXPECT_EQ(TextOf(dialog), "Home Directory");
        for (int id : {IDOK, IDCANCEL, psh14, stc3, IDC_FOLDER_NAME, lst2, stc4, cmb2}) {
            EXPECT_TRUE(IsWindowVisible(automation::Control(dialog, id))) << id;
        }
        for (int id : {edt1, lst1, stc1, stc2, cmb1, chx1, pshHelp}) {
            EXPECT_FALSE(IsWindowVisible(automation::Control(dialog, id))) << id;
        }
        EXPECT_EQ(GetFocus(), automation::Control(dialog, lst2));
        EXPECT_EQ(TextOf(automation::Control(dialog, edt1)), "dwr");
        EXPECT_EQ(TextOf(FolderBox(dialog)), Root());
        // The two controls are subclassed by the picker's own classes.
        EXPECT_NE(DYNAMIC_DOWNCAST(NStaticCC, CWnd::FromHandlePermanent(automation::Control(dialog, stc1))), nullptr);
        EXPECT_NE(DYNAMIC_DOWNCAST(CEdit, CWnd::FromHandlePermanent(FolderBox(dialog))), nullptr);

        // Opening a subfolder changes the label, and the box follows it.
        ASSERT_TRUE(automation::PickListEntry(automation::Control(dialog, lst2), "sub"));
        automation::PressKey(VK_RETURN);
        EXPECT_EQ(TextOf(automation::Control(dialog, stc1)), Root() + "/sub");
        EXPECT_EQ(TextOf(FolderBox(dialog)), Root() + "/sub");
        automation::Click(automation::Control(dialog, IDCANCEL));
    });
    EXPECT_EQ(picker.DoModal(), IDCANCEL);
    EXPECT_TRUE(ran);
    // Cancel leaves no folder behind, although the box already showed the subfolder.
    EXPECT_EQ(picker.GetFolder(), "");
    EXPECT_TRUE(MessageTexts().empty());
}

// One press of OK and its outcome. Where boxAfter is set, the script cancels the picker
// afterwards, so accepted is "" in those rows.
struct OkCase
{
    const char* name;
    const char* initial;  // under "@"
    const char* typed;    // null: the box is left as it is
    // Queued in this order before the picker opens. The row refused on No has one answer for its
    // two messages: only the create question is given one.
    std::vector<int> answers;
    const char* boxAfter;  // null: the picker closed with the folder accepted
    const char* accepted;
    std::vector<const char*> messages;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failures
// instead of the bytes of the struct.
void PrintTo(const OkCase& c, std::ostream* out)
{
    *out << c.name;
}

const char* const kCreatePrompt = "@/missing\n\nThis folder does not exist - create?";

// An empty box, a drive or a bare name only has its text completed: the picker stays open and asks
// nothing, as "newdir" under "/sub" becoming "@/sub/newdir" shows. A full path is judged at once,
// with a question if the folder is missing. The shortened "/x/.../y" is no path to look up, so the
// browsed "@/sub" is accepted.
const OkCase kOkCases[] = {
    {"the browsed folder as it stands", "/sub", nullptr, {}, nullptr, "@/sub", {}},
    {"an empty box takes the browsed folder", "/sub", "", {}, "@/sub", "", {}},
    {"a drive gets its root", "", "D:", {}, "D:\\", "", {}},
    {"a bare name goes under the browsed folder", "/sub", "newdir", {}, "@/sub/newdir", "", {}},
    {"a full path of a folder that exists", "", "@/sub", {}, nullptr, "@/sub", {}},
    {"a missing folder made on Yes", "", "@/missing", {IDYES}, nullptr, "@/missing", {kCreatePrompt}},
    {"a missing folder refused on No",
     "",
     "@/missing",
     {IDNO},
     "@/missing",
     "",
     {kCreatePrompt, "Path '@/missing' is invalid.  Please enter a valid path."}},
    {"a shortened path keeps the browsed folder", "/sub", "/x/.../y", {}, nullptr, "@/sub", {}},
    {"a folder named with the dummy name inside", "/hdwrive", nullptr, {}, nullptr, "@/hdwrive", {}},
};

class OkTest : public CreateFolderDialogTest, public ::testing::WithParamInterface<OkCase>
{
};

TEST_P(OkTest, EndsAsTheBoxSays)
{
    const OkCase& c = GetParam();
    // An empty initial gives the temporary root itself.
    const std::string initial = Root() + c.initial;
    CCreateFolderDialog picker(nullptr, initial.c_str(), "Choose", kFlags);
    for (int answer : c.answers) {
        automation::AnswerMessageBox(answer);
    }
    std::string boxAfter;
    bool stayedOpen = false;
    // The script captures locals by reference; they outlive it because DoModal returns before this
    // test body ends.
    automation::OnDialog(IDD_CHOOSE_FOLDER, [&](HWND dialog) {
        if (c.typed != nullptr) {
            TypeIntoFolderBox(dialog, At(c.typed, Root()));
        }
        automation::Click(automation::Control(dialog, IDOK));
        // The handle may already be destroyed after an accepted OK, so its existence is tested
        // before its visibility. A window that still exists but is hidden counts as closed.
        stayedOpen = IsWindow(dialog) && IsWindowVisible(dialog);
        if (stayedOpen) {
            boxAfter = TextOf(FolderBox(dialog));
            // Without this the modal loop would go on and DoModal would not return.
            automation::Click(automation::Control(dialog, IDCANCEL));
        }
    });
    const INT_PTR result = picker.DoModal();
    EXPECT_EQ(stayedOpen, c.boxAfter != nullptr);
    if (c.boxAfter != nullptr) {
        EXPECT_EQ(result, IDCANCEL);
        EXPECT_EQ(boxAfter, At(c.boxAfter, Root()));
    } else {
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(picker.GetPathName(), At(c.accepted, Root()).c_str()) << "the file buffer holds the folder";
        // For the row answered with Yes this proves that the folder was really made on disk.
        EXPECT_TRUE(fs::is_directory(At(c.accepted, Root())));
    }
    // Holds for both outcomes: in the rows that stay open accepted is "", which expands to "".
    EXPECT_EQ(picker.GetFolder(), At(c.accepted, Root()).c_str());
    std::vector<std::string> expected;
    for (const char* message : c.messages) {
        expected.push_back(At(message, Root()));
    }
    EXPECT_EQ(MessageTexts(), expected);
}

INSTANTIATE_TEST_SUITE_P(Boxes, OkTest, ::testing::ValuesIn(kOkCases), NameOfCase());

TEST_F(CreateFolderDialogTest, ASecondOkAcceptsWhatTheFirstPutIntoTheBox)
{
    CCreateFolderDialog picker(nullptr, (Root() + "/sub").c_str(), "Choose", kFlags);
    automation::AnswerMessageBox(IDYES);
    automation::OnDialog(IDD_CHOOSE_FOLDER, [&](HWND dialog) {
        TypeIntoFolderBox(dialog, "");
        automation::Click(automation::Control(dialog, IDOK));
        // The first OK may only fill the box. If it closed the picker, the script stops here and
        // does not click on a window that is gone.
        ASSERT_TRUE(IsWindow(dialog));
        automation::Click(automation::Control(dialog, IDOK));
    });
    EXPECT_EQ(picker.DoModal(), IDOK);
    EXPECT_EQ(picker.GetFolder(), (Root() + "/sub").c_str());

    CCreateFolderDialog named(nullptr, (Root() + "/sub").c_str(), "Choose", kFlags);
    automation::AnswerMessageBox(IDYES);
    automation::OnDialog(IDD_CHOOSE_FOLDER, [&](HWND dialog) {
        // The first OK turns "made" into the full path under "sub"; the second one judges that
        // path, finds no such folder and creates it on the queued Yes.
        TypeIntoFolderBox(dialog, "made");
        automation::Click(automation::Control(dialog, IDOK));
        ASSERT_TRUE(IsWindow(dialog));
        automation::Click(automation::Control(dialog, IDOK));
    });
    EXPECT_EQ(named.DoModal(), IDOK);
    EXPECT_EQ(named.GetFolder(), (Root() + "/sub/made").c_str());
    EXPECT_TRUE(fs::is_directory(m_temp.Path() / "sub" / "made"));
}

struct UnshownCase
{
    const char* name;
    // Already expanded with the root, unlike accepted, which still holds "@".
    std::string folder;
    // Zero is free to mean this because IDYES and IDNO are both nonzero.
    int answer;  // 0: no question expected
    // What OnFileNameOK returns: in MFC a nonzero value keeps the dialog open.
    BOOL keepsOpen;
    const char* accepted;
    std::vector<std::string> messages;
};

// The users manager's check of a typed folder, on a picker it never shows.
TEST_F(CreateFolderDialogTest, ChecksAFolderWithoutShowingItself)
{
    // 301 characters with the slash, more than the 260 of MAX_PATH. Its row expects the invalid
    // path message alone, without the question whether to create the folder.
    const std::string tooLong = "/" + std::string(300, 'x');
    const UnshownCase cases[] = {
        {"existing", Root() + "/sub", 0, FALSE, "@/sub", {}},
        {"relative",
         "relative",
         0,
         TRUE,
         "",
         {"Relative folder directory ('relative') is not suggested.\nPlease enter a fully-qualified folder location."}},
        {"missing, declined",
         Root() + "/missing",
         IDNO,
         TRUE,
         "",
         {At(kCreatePrompt, Root()), At("Path '@/missing' is invalid.  Please enter a valid path.", Root())}},
        {"missing, created", Root() + "/missing", IDYES, FALSE, "@/missing", {At(kCreatePrompt, Root())}},
        {"longer than the file buffer",
         tooLong,
         0,
         TRUE,
         "",
         {"Path '" + tooLong + "' is invalid.  Please enter a valid path."}},
    };
    for (const UnshownCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A session for each case, so that the texts compared below are those of this case alone.
        automation::Session session;
        if (c.answer != 0) {
            automation::AnswerMessageBox(c.answer);
        }
        CCreateFolderDialog picker(nullptr, c.folder.c_str(), "Choose", kFlags);
        // With no window there is no box to read, so the folder checked is the one given to the
        // constructor.
        EXPECT_EQ(picker.OnFileNameOK(), c.keepsOpen);
        EXPECT_EQ(picker.GetFolder(), At(c.accepted, Root()).c_str());
        EXPECT_EQ(MessageTexts(), c.messages);
    }
}

} // namespace createfolderdialog_test
