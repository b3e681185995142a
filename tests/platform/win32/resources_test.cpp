// String tables and the calls that find a resource's data.
#include "platform/win32/dlgres.h"
#include "platform/win32/winres.h"
#include "platform/win32/winuser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace resources_test {

// A made-up handle that serves purely as the name under which the tables are registered and looked
// up.
HINSTANCE Module() { return reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x9100)); }

// String 2 is present but empty, unlike string 3, which does not exist.
const STRINGRESOURCE kStrings[] = {{1, "caf\xC3\xA9"}, {2, ""}};
const char kText[] = "a,b,c";
// Size 5 leaves out the NUL of kText. The bitmap entry has no data pointer, just its measures.
const RESOURCEENTRY kEntries[] = {
    {.type = "TEXT", .id = 3165, .data = kText, .size = 5},
    {.type = RT_BITMAP, .id = 5481, .width = 16, .height = 15},
};
const DLGRESOURCE kDialog = {5045, WS_POPUP, 0, 0, 0, 10, 10, "x", nullptr, 0, nullptr, 0, nullptr};
const DLGRESOURCE* const kDialogs[] = {&kDialog};

// Registers the tables before each test and removes the module's resources and dialogs after it.
// The counts passed in must match the arrays.
class Resources : public testing::Test {
protected:
    void SetUp() override {
        RegisterStringResources(Module(), kStrings, 2);
        RegisterModuleResources(Module(), kEntries, 2);
        RegisterDialogResources(Module(), kDialogs, 1);
    }
    void TearDown() override {
        UnregisterModuleResources(Module());
        UnregisterDialogResources(Module());
    }
};

TEST_F(Resources, LoadStringCutsOnCharacterBoundaries) {
    char buffer[8];
    EXPECT_EQ(LoadStringA(Module(), 1, buffer, sizeof buffer), 5);
    EXPECT_STREQ(buffer, "caf\xC3\xA9");
    // Size 5 leaves 4 bytes beside the NUL: "caf" and half of the two-byte character, which is
    // dropped, so 3 remain.
    EXPECT_EQ(LoadStringA(Module(), 1, buffer, 5), 3) << "the two-byte character does not fit";
    EXPECT_STREQ(buffer, "caf");
    const char* text = nullptr;
    // With size 0 the buffer argument is taken as the address of a pointer, which receives the
    // string's own address; nothing is copied.
    EXPECT_EQ(LoadStringA(Module(), 1, reinterpret_cast<LPSTR>(&text), 0), 5);
    EXPECT_EQ(std::string(text), "caf\xC3\xA9");
    EXPECT_EQ(LoadStringA(Module(), 2, buffer, sizeof buffer), 0);
    // Old content shows that a missing string empties the buffer.
    std::strcpy(buffer, "old");
    EXPECT_EQ(LoadStringA(Module(), 3, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(LoadStringA(Module(), 1, nullptr, 8), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(Resources, FindResourceHandsOutTheData) {
    // The type name matches "TEXT" without regard to case.
    HRSRC text = FindResourceA(Module(), MAKEINTRESOURCEA(3165), "text");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(SizeofResource(Module(), text), 5u);
    EXPECT_EQ(std::memcmp(LockResource(LoadResource(Module(), text)), kText, 5), 0);
    // "#3165" is the text form of the numeric id.
    EXPECT_EQ(FindResourceA(Module(), "#3165", "TEXT"), text) << "the same resource, the same handle";

    HRSRC dialog = FindResourceA(Module(), MAKEINTRESOURCEA(5045), RT_DIALOG);
    ASSERT_NE(dialog, nullptr);
    // For a dialog the data is the registered structure itself, not a copy.
    EXPECT_EQ(LockResource(LoadResource(Module(), dialog)), &kDialog);

    HRSRC bitmap = FindResourceA(Module(), MAKEINTRESOURCEA(5481), RT_BITMAP);
    ASSERT_NE(bitmap, nullptr);
    // An entry without data hands out the entry itself, so a caller can read width and height from
    // it.
    EXPECT_EQ(LockResource(LoadResource(Module(), bitmap)), &kEntries[1]);

    EXPECT_EQ(FindResourceA(Module(), MAKEINTRESOURCEA(3166), "BINARY"), nullptr);
    EXPECT_EQ(FindResourceA(Module(), MAKEINTRESOURCEA(9), RT_DIALOG), nullptr);
    // A failed search can be passed down the whole chain: each call answers null or 0.
    EXPECT_EQ(LoadResource(Module(), nullptr), nullptr);
    EXPECT_EQ(LockResource(nullptr), nullptr);
    EXPECT_EQ(SizeofResource(Module(), nullptr), 0u);
}

}  // namespace resources_test
