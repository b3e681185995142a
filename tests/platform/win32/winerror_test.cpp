/*
 * Checks the table of Win32 error codes: its numbers and names must be unique, and calls made to
 * fail must leave a last error whose name in the table is the one expected.
 */
#include "platform/win32/winerror.h"

#include <gtest/gtest.h>

#include "platform/win32/windows.h"
#include "platform/win32/winfile.h"
#include "tests/support/idtables.h"

namespace winerror_test {

TEST(Win32ErrorCodes, NumbersAndNamesAreUnique)
{
    ExpectUniqueNumbersAndNames(kWin32ErrorCodes);
    EXPECT_EQ(NO_ERROR, ERROR_SUCCESS);
}

// What the layer's failing calls leave as the last error is a code of the table.
TEST(Win32ErrorCodes, FailingCallsLeaveNamedCodes)
{
    struct Case {
        const char* call;
        // A plain function pointer, to which the lambdas below convert because they capture
        // nothing.
        bool (*fails)();
        const char* code;
    };
    const Case cases[] = {
        {"a window that is gone", [] { return GetWindowTextLengthA(reinterpret_cast<HWND>(0x7FF0)) == 0; },
            "ERROR_INVALID_WINDOW_HANDLE"},
        {"a file in a missing folder",
            [] { return GetFileAttributesA("/nonexistent-vorlix/folder/file") == INVALID_FILE_ATTRIBUTES; },
            "ERROR_PATH_NOT_FOUND"},
        {"a window class never registered",
            [] { return CreateWindowExA(0, "NoSuchVorlixClass", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr) == nullptr; },
            "ERROR_CANNOT_FIND_WND_CLASS"},
    };
    for (const Case& c : cases) {
        // Cleared before each call, so a code left by the case before cannot pass for this one's.
        SetLastError(ERROR_SUCCESS);
        ASSERT_TRUE(c.fails()) << c.call;
        EXPECT_STREQ(IdTableName(kWin32ErrorCodes, GetLastError()), c.code) << c.call;
    }
}

} // namespace winerror_test
