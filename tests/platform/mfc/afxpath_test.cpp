/*
 * Runs AfxGetRoot over a table of absolute, relative, drive-letter, empty and null paths and
 * checks the root it writes for each.
 */
#include "platform/mfc/afx.h"

#include <gtest/gtest.h>

namespace afxpath_test {

TEST(AfxGetRoot, IsTheSlashOfAnAbsolutePathAndEmptyOtherwise) {
    struct Case {
        const char* path;
        const char* root;
    } cases[] = {
        {"/home/alice/kiv", "/"}, {"\\home\\alice", "/"}, {"/", "/"},           {"\\\\server\\share\\dir", "/"},
        {"relative/dir", ""},     {"kiv.ini", ""},        {"C:\\data", ""},     {"", ""},
        {nullptr, ""},
    };
    for (const auto& c : cases) {
        // The old text shows that the root is overwritten even when the answer is empty.
        CString root = "stale";
        AfxGetRoot(c.path, root);
        EXPECT_EQ(root, c.root) << (c.path ? c.path : "(null)");
    }
}

}  // namespace afxpath_test
