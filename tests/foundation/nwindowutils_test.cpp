// The window-update guard nests over the system's one lock, and the caption rectangle follows the
// window's frame.
#include "foundation/nwindowutils.h"

#include <gtest/gtest.h>

#include "platform/win32/automation/automation.h"

namespace nwindowutils_test {

// Checks that update guards share the system's single window lock until the last of them is gone,
// and that a caption rectangle matches the window's style. The guard tests nest scopes so that
// destructors run at known points, then ask both IsLocked and the system itself. The system is
// asked by trying to lock a third window, which fails while another one is locked. The caption
// tests compare against rectangles measured from the window's own top left corner.
class CPlainWindow : public CWnd
{
public:
    explicit CPlainWindow(DWORD style, int x = 40, int y = 30)
    {
        CreateEx(0, AfxRegisterWndClass(0), "plain", style, x, y, 200, 100, nullptr, nullptr);
    }
};

// Whether the system would lock another window now; the probe lock is released again.
bool SystemLockIsFree(HWND probe)
{
    if (!::LockWindowUpdate(probe)) {
        return false;
    }
    ::LockWindowUpdate(nullptr);
    return true;
}

class NLockWindowUpdateTest : public ::testing::Test
{
protected:
    automation::Session m_session;
    CPlainWindow m_first{WS_POPUP};
    CPlainWindow m_second{WS_POPUP};
    CPlainWindow m_probe{WS_POPUP};
};

TEST_F(NLockWindowUpdateTest, AnOuterGuardWithoutAWindowHoldsTheInnerLock)
{
    {
        // This guard locks nothing, yet it counts as live and so decides below when the lock ends.
        NLockWindowUpdate outer;
        EXPECT_FALSE(NLockWindowUpdate::IsLocked());
        {
            NLockWindowUpdate inner(&m_first);
            EXPECT_TRUE(NLockWindowUpdate::IsLocked());
            // The lock is already held for the first window, so this guard changes nothing.
            NLockWindowUpdate ignored(&m_second);
            EXPECT_FALSE(SystemLockIsFree(m_probe));
        }
        EXPECT_TRUE(NLockWindowUpdate::IsLocked()) << "released only by the last live guard";
        EXPECT_FALSE(SystemLockIsFree(m_probe));
    }
    EXPECT_FALSE(NLockWindowUpdate::IsLocked());
    EXPECT_TRUE(SystemLockIsFree(m_probe));
}

TEST_F(NLockWindowUpdateTest, AGuardTheSystemRefusesLocksNothing)
{
    // Taking the lock directly, without a guard, makes the system refuse the next guard's window.
    ASSERT_TRUE(::LockWindowUpdate(m_probe));
    {
        NLockWindowUpdate refused(&m_first);
        EXPECT_FALSE(NLockWindowUpdate::IsLocked());
        ::LockWindowUpdate(nullptr);
        {
            NLockWindowUpdate later(&m_second);
            EXPECT_TRUE(NLockWindowUpdate::IsLocked()) << "a later guard may lock";
            NLockWindowUpdate copy;
            // After the assignment two guards end in this scope, and the lock must still outlive
            // both because the refused guard is alive.
            copy = later;
        }
        EXPECT_TRUE(NLockWindowUpdate::IsLocked());
    }
    EXPECT_FALSE(NLockWindowUpdate::IsLocked());
    EXPECT_TRUE(SystemLockIsFree(m_probe));
}

struct CaptionCase
{
    const char* name;
    DWORD style;
    CRect expected;  // for a window of 200 x 100
};

// The fixed frame is 3 pixels, the sizing frame 4, the caption 19 and the border 1.
void PrintTo(const CaptionCase& c, std::ostream* out)
{
    *out << c.name;
}

// For the fixed frame, right is 200 - 3 = 197 and bottom is 3 + 19 - 1 = 21. For the sizing frame
// they are 200 - 4 = 196 and 4 + 19 - 1 = 22.
const CaptionCase kCaptions[] = {
    {"fixed frame", WS_POPUP | WS_CAPTION | WS_SYSMENU, CRect(3, 3, 197, 21)},
    {"sizing frame", WS_POPUP | WS_CAPTION | WS_THICKFRAME, CRect(4, 4, 196, 22)},
};

class NCaptionRectTest : public ::testing::TestWithParam<CaptionCase>
{
protected:
    automation::Session m_session;
};

TEST_P(NCaptionRectTest, LiesInsideTheFrameAtTheTop)
{
    // The window stands away from the origin, so a result in screen coordinates would not match.
    CPlainWindow window(GetParam().style, 300, 200);
    const NCaptionRect caption(window);
    EXPECT_EQ(CRect(caption), GetParam().expected);
    NCaptionRect copy(window);
    copy = caption;
    EXPECT_EQ(CRect(copy), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Frames, NCaptionRectTest, ::testing::ValuesIn(kCaptions),
                         [](const auto& info) { return std::string(info.param.name) == "fixed frame" ? "Fixed" : "Sizing"; });

} // namespace nwindowutils_test
