/*
 * Checks how CKivServer writes a form's definitions to a file, using an embedded server. The
 * fixture sets up that server with the form "Orders" and its two views, and gives each test a
 * temporary folder; a test then calls an export method and reads the file back as text.
 * ExportDefinitionsA starts a new file with a header line, while B and C end it with a checksum
 * trailer. Failed exports are judged by the return value and by what is left in the file, the
 * status list or the record of server calls.
 */
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "objectmodel/server/kivserver.h"
#include "platform/kivapi/kivapi.h"
#include "tests/support/kivembeddedfixture.h"
#include "tests/support/tempfolder.h"

namespace kivserver_export_test {

namespace fs = std::filesystem;

class ServerExportTest : public CKivEmbeddedFixture
{
protected:
    void SetUp() override
    {
        CKivEmbeddedFixture::SetUp();
        auto model = MakeServer().Lock();
        // The header line names the server by this item: the first test expects "alpha.example",
        // although its CKivServer is constructed with "alpha".
        model->SetInfoItem(KIV_SERVER_INFO_ALIAS2, CKivEmbeddedValue::Text("alpha.example"));
        CKivEmbeddedForm form;
        form.name = "Orders";
        form.fields = {{1, "Request ID", KIV_DATA_TYPE_CHAR}, {8, "Summary", KIV_DATA_TYPE_CHAR}};
        // Two views, so that an export of "Wide" alone can be told from one of the whole form.
        form.views = {{536870913, "Default", "", 1, 0, {}}, {536870914, "Wide", "", 1, 0, {}}};
        model->PutForm(form);
    }

    static CKivEmbeddedServer& Embedded() { return *CKivEmbeddedDirectory::Instance().FindServer("alpha"); }

    CGNString Path(const char* name) const { return CGNString((m_dir / name).c_str()); }

    static std::string Read(const CGNString& path) { return ReadWholeFile(path.CStr()); }

    // Must stay declared before m_dir: members are initialised in declaration order, and m_dir
    // takes its value from m_temp.Path().
    CTempFolder m_temp{"vorlix-export"};
    const fs::path m_dir = m_temp.Path();
};

TEST_F(ServerExportTest, TheFirstKindStartsANewFileWithTheHeaderLineAndHasNoTrailer)
{
    CKivServer server("alpha", "demo", "secret");
    const CGNString path = Path("orders.def");
    CKivStatusList status;
    // A leftover message: the count of 0 after the export shows that the call cleared the caller's
    // list.
    status.AddStatus(999, 2);
    ASSERT_TRUE(server.ExportDefinitionsA(CKivNameType("Orders"), path, &status, false));
    EXPECT_EQ(status.GetCount(), 0);
    const std::string first = Read(path);
    // With start position 0, rfind can match at the very start and nowhere else, which makes this
    // a starts-with test.
    EXPECT_EQ(first.rfind("#&alpha.example demo\nbegin schema\n   name           : Orders\n", 0), 0u) << first;
    EXPECT_EQ(first.find("CKSUM{"), std::string::npos);
    EXPECT_EQ(first.find("vui"), std::string::npos);

    // Appending keeps what the file held and writes no header.
    ASSERT_TRUE(server.ExportDefinitionsA(CKivNameType("Orders"), path, &status, true));
    const std::string both = Read(path);
    EXPECT_EQ(both.substr(0, first.size()), first);
    // What follows the first newline is the export without its header, so the appended part must
    // equal that body exactly.
    EXPECT_EQ(both.substr(first.size()), first.substr(first.find('\n') + 1));
}

TEST_F(ServerExportTest, TheOtherKindsEndTheFileWithATrailerThatVerifies)
{
    CKivServer server("alpha", "demo", "secret");
    const CGNString view = Path("view.def");
    const CGNString whole = Path("whole.def");
    CKivStatusList status;
    ASSERT_TRUE(server.ExportDefinitionsB(CKivNameType("Orders"), CKivNameType("Wide"), view, &status, false));
    ASSERT_TRUE(server.ExportDefinitionsC(CKivNameType("Orders"), whole, &status, false));
    for (const CGNString* path : {&view, &whole}) {
        SCOPED_TRACE(path->CStr());
        const std::string text = Read(*path);
        EXPECT_EQ(text.rfind("begin ", 0), 0u);
        EXPECT_EQ(text.back(), '}');
        EXPECT_TRUE(CKivServer::VerifyDefinitionChecksum(path->CStr()));
    }
    EXPECT_NE(Read(view).find("name           : Wide"), std::string::npos);
    EXPECT_EQ(Read(view).find("name           : Default"), std::string::npos);
    EXPECT_NE(Read(whole).find("name           : Default"), std::string::npos);

    // Exported onto a file that ends with a trailer, the file keeps one trailer over all.
    const std::string before = Read(whole);
    ASSERT_TRUE(server.ExportDefinitionsC(CKivNameType("Orders"), whole, &status, true));
    const std::string after = Read(whole);
    // First and last occurrence coincide, so the old trailer was replaced and not followed by a
    // second one.
    EXPECT_EQ(after.find("CKSUM{"), after.rfind("CKSUM{"));
    EXPECT_EQ(after.substr(0, before.find("CKSUM{")), before.substr(0, before.find("CKSUM{")));
    EXPECT_TRUE(CKivServer::VerifyDefinitionChecksum(whole.CStr()));
}

TEST_F(ServerExportTest, AFileThatCannotBeOpenedIsNotExported)
{
    CKivServer server("alpha", "demo", "secret");
    CKivStatusList status;
    status.AddStatus(999, 2);
    const CGNString path = Path("no-such-folder/orders.def");
    EXPECT_FALSE(server.ExportDefinitionsA(CKivNameType("Orders"), path, &status, false));
    EXPECT_FALSE(server.ExportDefinitionsC(CKivNameType("Orders"), path, &status, true));
    // The message put in beforehand is still there: a call that cannot open its file leaves the
    // list alone and does not ask the server.
    EXPECT_EQ(Numbers(status), std::vector<int32_t>{999});
    EXPECT_EQ(Calls("ExportDefinitions"), 0u);
}

TEST_F(ServerExportTest, ARefusedExportFailsWithTheServersStatusAndGetsNoTrailer)
{
    CKivServer server("alpha", "demo", "secret");
    struct Case
    {
        const char* name;
        const char* form;
        const char* view;
        int32_t number;
    };
    const Case cases[] = {
        {"unknown form", "Tickets", "Wide", KIV_MSG_NO_SUCH_FORM},
        {"unknown view", "Orders", "Narrow", KIV_MSG_NO_SUCH_VIEW},
        {"refused", "Orders", "Wide", 8900},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.number == 8900) {
            // Both names exist in the third case, so its refusal has to be armed; the other two
            // are refused because the embedded server lacks the form or the view.
            Embedded().FailNext("ExportDefinitions", 2, {{2, 8900, "refused", ""}});
        }
        const CGNString path = Path("refused.def");
        CKivStatusList status;
        EXPECT_FALSE(server.ExportDefinitionsB(CKivNameType(c.form), CKivNameType(c.view), path, &status, false));
        EXPECT_EQ(Numbers(status), std::vector<int32_t>{c.number});
        EXPECT_EQ(Read(path).find("CKSUM{"), std::string::npos);
    }

    // The first kind keeps its header line.
    const CGNString path = Path("refused-a.def");
    CKivStatusList status;
    EXPECT_FALSE(server.ExportDefinitionsA(CKivNameType("Tickets"), path, &status, false));
    // The header is written before the server answers, so after a refusal it is the file's whole
    // content.
    EXPECT_EQ(Read(path), "#&alpha.example demo\n");
}

TEST_F(ServerExportTest, AFileThatCannotBeWrittenOutOrGivenATrailerFails)
{
    CKivServer server("alpha", "demo", "secret");
    CKivStatusList status;
    // The device takes nothing: the text the stream holds fails when it is closed.
    EXPECT_FALSE(server.ExportDefinitionsA(CKivNameType("Orders"), CGNString("/dev/full"), &status, false));
    EXPECT_FALSE(server.ExportDefinitionsC(CKivNameType("Orders"), CGNString("/dev/full"), &status, false));

    // A file that is gone by the time its trailer is due (taken away while the server
    // writes into it) fails the export.
    const CGNString path = Path("gone.def");
    // On POSIX systems an open file that is removed can still be written through its stream, so
    // the loss shows up when the trailer step needs the path again.
    CKivEmbeddedDirectory::Instance().SetCallObserver([&](const CKivEmbeddedCallRecord& call) {
        if (call.operation == "ExportDefinitions") {
            fs::remove(path.CStr());
        }
    });
    EXPECT_FALSE(server.ExportDefinitionsC(CKivNameType("Orders"), path, &status, false));
    EXPECT_EQ(status.GetCount(), 0);
    EXPECT_FALSE(fs::exists(path.CStr()));
}

}  // namespace kivserver_export_test
