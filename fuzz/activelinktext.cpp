// Active links in definition text: one "begin active link" block read at the definition
// versions that change the rules of its actions. A link that reads copies whole, and, saved to
// an embedded server, loads back member by member. No client API block stays outstanding.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "fuzz/support/fuzzinput.h"
#include "objectmodel/core/kvflist.h"
#include "objectmodel/definitions/kvfrule.h"
#include "objectmodel/server/kivserver.h"
#include "platform/kivapi/kivalloc.h"
#include "platform/kivapi/server/kivembedded.h"
#include "tests/support/activelinks.h"

namespace {

void Fail(const char* what, const std::string& first, const std::string& second)
{
    std::fprintf(stderr, "%s:\n--- first\n%s\n--- again\n%s\n", what, first.c_str(), second.c_str());
    std::abort();
}

CKivServer& Server()
{
    static CKivServer* server = [] {
        std::shared_ptr<CKivEmbeddedServer> embedded = CKivEmbeddedDirectory::Instance().CreateServer("fuzz");
        embedded->Lock()->SetUser("fuzz", "fuzz");
        return new CKivServer("fuzz", "fuzz", "fuzz");
    }();
    return *server;
}

void Block(const uint8_t* data, size_t size, unsigned version)
{
    fuzz::CText text(data, size);
    char* cursor = text.Get();
    CKivActiveLink link;
    link.SetDefinitionVersion(version);
    CKivStatusList status;
    const bool read = link.ReadDefinition(&cursor, &status);
    if (cursor != nullptr && (cursor < text.Get() || cursor > text.Get() + text.GetLength())) {
        Fail("cursor outside the text", std::to_string(cursor - text.Get()), std::to_string(text.GetLength()));
    }
    if (!read) {
        return;
    }
    const std::string described = DescribeActiveLink(link);
    CKivActiveLink copy(link);
    if (DescribeActiveLink(copy) != described) {
        Fail("copy", described, DescribeActiveLink(copy));
    }

    // Through the server under a fixed name; a link with an action that has no record form
    // is not saved.
    link.SetName("fuzz");
    if (!link.SaveToServer(&Server(), true)) {
        return;
    }
    CKivActiveLink loaded;
    const bool back = loaded.LoadFromServer(&Server(), "fuzz");
    // Only a crash or a mismatch counts here, not what the call gives.
    static_cast<void>(link.DeleteFromServer(&Server(), 0));
    if (!back || DescribeActiveLink(loaded) != DescribeActiveLink(link)) {
        Fail("server round trip", DescribeActiveLink(link), back ? DescribeActiveLink(loaded) : "(not loaded)");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Server();
    const std::size_t outstanding = KivApiOutstandingBlocks();
    for (unsigned version : {0u, KIV_ACTION_ENCIPHERED_KEYS_VERSION, KIV_ACTION_COMMAND_PARTS_VERSION}) {
        Block(data, size, version);
    }
    if (KivApiOutstandingBlocks() != outstanding) {
        Fail("client API blocks outstanding", std::to_string(outstanding), std::to_string(KivApiOutstandingBlocks()));
    }
    return 0;
}
