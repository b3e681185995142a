// Character menus in definition text: the menu lines of a body, one per input line, and the
// whole "begin char menu" block. What reads is written, and the written text must read back
// and write the same.

#include <string>
#include <string_view>
#include <vector>

#include "fuzz/support/fuzzinput.h"
#include "objectmodel/core/kvfcursor.h"
#include "objectmodel/core/kvflist.h"
#include "objectmodel/objects/kvfmenu.h"
#include "objectmodel/objects/kvfmenuline.h"
#include "platform/kivapi/kivrec_menu.h"

namespace {

// Every line of the bytes into one record, each line a bounded text of its own; the first
// failure's code, or 0.
int DecodeBody(const std::vector<std::string>& lines, KivCharMenuStruct& record, uint32_t version)
{
    CKivMenuLineStack stack(&record);
    for (const std::string& line : lines) {
        const std::unique_ptr<char[]> bytes(new char[line.size() + 1]);
        std::memcpy(bytes.get(), line.data(), line.size());
        CKivTextCursor cursor(bytes.get(), line.size());
        const int result = DecodeMenuLine(cursor, stack, version);
        if (result != 0)
            return result;
    }
    return 0;
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

void MenuLines(const fuzz::CBytes& bytes)
{
    std::vector<std::string> lines;
    std::string_view rest(bytes.Get(), bytes.GetSize());
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        lines.emplace_back(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }

    KivCharMenuStruct record{};
    const int result = DecodeBody(lines, record, 0);
    std::vector<std::string> written;
    if (result == 0 && EncodeMenuLines(record, written, 0)) {
        KivCharMenuStruct back{};
        if (DecodeBody(written, back, 0) != 0)
            fuzz::Mismatch("menu lines", Joined(written), "(do not read back)");
        std::vector<std::string> rewritten;
        fuzz::Check(EncodeMenuLines(back, rewritten, 0), "menu lines written again");
        fuzz::CheckSame("menu lines", Joined(written), Joined(rewritten));

        // What is written at a later format version reads back at that version.
        std::vector<std::string> laterLines;
        if (EncodeMenuLines(back, laterLines, 5)) {
            KivCharMenuStruct later{};
            if (DecodeBody(laterLines, later, 5) != 0)
                fuzz::Mismatch("menu lines at version 5", Joined(laterLines), "(do not read back)");
            ClientApiFreeCharMenu(&later, false);
        }

        // A copy writes the same lines.
        KivCharMenuStruct copy{};
        fuzz::Check(KivCopyCharMenu(&copy, &back), "menu copied");
        std::vector<std::string> copied;
        fuzz::Check(EncodeMenuLines(copy, copied, 0), "copied menu written");
        fuzz::CheckSame("copied menu lines", Joined(written), Joined(copied));
        ClientApiFreeCharMenu(&copy, false);
        ClientApiFreeCharMenu(&back, false);
    }
    ClientApiFreeCharMenu(&record, false);

    // The same lines at a later format version.
    KivCharMenuStruct later{};
    DecodeBody(lines, later, 5);
    ClientApiFreeCharMenu(&later, false);
}

void MenuBlocks(fuzz::CText& input, const fuzz::CBytes& bytes)
{
    CKivMenu menu;
    CKivStatusList status;
    char* cursor = input.Get();
    CGNString text;
    if (menu.ReadDefinition(&cursor, &status) && menu.WriteDefinition(text)) {
        const std::string written = text.CStr();
        CKivMenu back;
        CKivTextCursor again(written.c_str());
        if (!back.ReadDefinition(again, &status) || !back.IsHeld())
            fuzz::Mismatch("menu block", written, "(does not read back)");
        CGNString rewritten;
        fuzz::Check(back.WriteDefinition(rewritten), "menu block written again");
        fuzz::CheckSame("menu block", written, rewritten.CStr());
        // A copy and an assignment write the same block.
        CKivMenu copy(back);
        menu = copy;
        CGNString copied;
        fuzz::Check(menu.WriteDefinition(copied), "copied menu block written");
        fuzz::CheckSame("copied menu block", written, copied.CStr());
    }

    // A text that ends without its terminator, and a menu that held a definition before.
    CKivTextCursor bounded(bytes.Get(), bytes.GetSize());
    CKivMenu unterminated;
    // Only a crash or a mismatch counts here, not what the call gives.
    static_cast<void>(unterminated.ReadDefinition(bounded, &status));
    static_cast<void>(unterminated.ReadDefinition(bounded, &status));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::CText input(data, size);
    const fuzz::CBytes bytes(data, size);
    MenuLines(bytes);
    MenuBlocks(input, bytes);
    return 0;
}
