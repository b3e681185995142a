// Workflow actions in definition text: one "   action {" block read at the definition versions
// that change the rules. An action that reads is written into the active-link and the filter
// action records; the action built from each record, and a copy of it, must write the same
// record again. No client API block stays outstanding.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "objectmodel/core/kvflist.h"
#include "objectmodel/definitions/kvfactn.h"
#include "platform/kivapi/kivalloc.h"
#include "tests/support/actionrecords.h"

namespace {

constexpr uint32_t kScrambleKey = 4711;

void Fail(const char* what, const std::string& first, const std::string& second)
{
    std::fprintf(stderr, "%s:\n--- first\n%s\n--- again\n%s\n", what, first.c_str(), second.c_str());
    std::abort();
}

// The record of the action built from record, and of a copy of that action.
template <class Record, class... Form>
void RoundTrip(const char* what, const Record& record, bool (CKivActionStruct::*exportTo)(Record*), Form... form)
{
    const std::string written = actionrecords::Describe(record);
    CKivActionStruct back(&record, form...);
    Record again;
    if (!(back.*exportTo)(&again)) {
        Fail(what, written, "(not written again)");
    }
    if (actionrecords::Describe(again) != written) {
        Fail(what, written, actionrecords::Describe(again));
    }
    CKivActionStruct copy;
    copy = back;
    back.Clear();
    if (!(copy.*exportTo)(&again) || actionrecords::Describe(again) != written) {
        Fail(what, written, "(the copy writes another record)");
    }
}

void Block(const uint8_t* data, size_t size, unsigned version)
{
    auto text = std::make_unique<char[]>(size + 1);
    std::memcpy(text.get(), data, size);
    text[size] = '\0';
    char* cursor = text.get();
    CKivActionStruct action;
    action.SetDefinitionVersion(version);
    action.SetScrambleKey(kScrambleKey);
    CKivStatusList status;
    const bool read = action.ReadDefinition(&cursor, &status);
    // The cursor ends inside the text, or null at its end.
    if (cursor != nullptr && (cursor < text.get() || cursor > text.get() + size)) {
        Fail("cursor outside the text", std::to_string(cursor - text.get()), std::to_string(size));
    }
    if (!read) {
        return;
    }
    KivActiveLinkAction activeLink;
    if (action.ExportToActiveLinkApi(&activeLink)) {
        RoundTrip("active-link record", activeLink, &CKivActionStruct::ExportToActiveLinkApi);
    }
    KivFilterAction filter;
    if (action.ExportToFilterApi(&filter)) {
        RoundTrip("filter record", filter, &CKivActionStruct::ExportToFilterApi, true);
    }
    std::unique_ptr<CKivListItemStruct> clone(action.Clone(&action));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::size_t outstanding = KivApiOutstandingBlocks();
    for (unsigned version : {0u, KIV_ACTION_ENCIPHERED_KEYS_VERSION, KIV_ACTION_COMMAND_PARTS_VERSION}) {
        Block(data, size, version);
    }
    if (KivApiOutstandingBlocks() != outstanding) {
        Fail("client API blocks outstanding", std::to_string(outstanding), std::to_string(KivApiOutstandingBlocks()));
    }
    return 0;
}
