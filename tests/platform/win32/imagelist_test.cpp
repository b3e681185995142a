// Image lists: images loaded from a bitmap resource with a mask colour, added from bitmaps and
// icons, draws recorded with their styles, and the drag-image calls recorded in order.
#include "platform/win32/headless.h"
#include "platform/win32/winres.h"
#include "tests/platform/win32/window_test_support.h"

namespace imagelist_test {

const HINSTANCE kModule = reinterpret_cast<HINSTANCE>(0x7720);
// A strip 224 pixels wide and 16 high; the image counts in the tests are derived from this.
const RESOURCEENTRY kStrip[] = {{.type = RT_BITMAP, .id = 3104, .width = 224, .height = 16, .bitsPerPixel = 4}};

class ImageListTest : public ::testing::Test {
protected:
    // Both the resources and the log outlive a test, so each test registers the strip anew and
    // starts with an empty log.
    void SetUp() override {
        RegisterModuleResources(kModule, kStrip, 1);
        headless::ClearImageListLog();
    }
    void TearDown() override { UnregisterModuleResources(kModule); }
};

TEST_F(ImageListTest, ABitmapResourceBecomesImagesOfTheGivenWidth) {
    constexpr COLORREF kMagenta = RGB(255, 0, 255);
    struct Case {
        // Width of one image. The count is the strip's width divided by it: 224 / 16 = 14 and 224
        // / 32 = 7. With 0 the strip's height, 16, is used as the width.
        int cx;
        COLORREF mask;
        int count;
        int height;
    } cases[] = {{16, kMagenta, 14, 16}, {0, CLR_NONE, 14, 16}, {32, kMagenta, 7, 16}};
    for (const Case& c : cases) {
        HIMAGELIST list = ImageList_LoadBitmap(kModule, MAKEINTRESOURCEA(3104), c.cx, 1, c.mask);
        ASSERT_TRUE(list);
        EXPECT_EQ(ImageList_GetImageCount(list), c.count);
        int cx = 0, cy = 0;
        ImageList_GetIconSize(list, &cx, &cy);
        EXPECT_EQ(cx, c.cx ? c.cx : 16);  // 0: square images
        EXPECT_EQ(cy, c.height);
        EXPECT_EQ(ImageList_GetMaskColor(list), c.mask);
        ImageList_Destroy(list);
    }
    // No resource has id 3105, and the next call asks for an icon where the resource is a bitmap;
    // both give a null list.
    EXPECT_EQ(ImageList_LoadBitmap(kModule, MAKEINTRESOURCEA(3105), 16, 1, kMagenta), nullptr);
    EXPECT_EQ(ImageList_LoadImageA(kModule, MAKEINTRESOURCEA(3104), 16, 1, kMagenta, IMAGE_ICON, 0), nullptr);
}

TEST_F(ImageListTest, BitmapsAndIconsAddImages) {
    HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 4, 4);
    HBITMAP three = CreateBitmap(48, 16, 1, 24, nullptr);
    // A 48 pixel bitmap holds 48 / 16 = 3 images. Adding returns the index of the first new image:
    // 0 here, 3 for the second bitmap, then 6 for the icon, which makes seven in all.
    EXPECT_EQ(ImageList_Add(list, three, nullptr), 0);
    EXPECT_EQ(ImageList_AddMasked(list, three, RGB(0, 255, 0)), 3);
    HICON icon = LoadIconA(nullptr, IDI_ASTERISK);
    EXPECT_EQ(ImageList_AddIcon(list, icon), 6);
    // Replacing returns the same index and leaves the count alone. Index 7 is one past the last
    // image and is refused.
    EXPECT_EQ(ImageList_ReplaceIcon(list, 2, icon), 2);
    EXPECT_EQ(ImageList_ReplaceIcon(list, 7, icon), -1);
    EXPECT_EQ(ImageList_GetImageCount(list), 7);
    EXPECT_TRUE(ImageList_Remove(list, 0));
    // Six images are left, numbered 0 to 5, because removal moves the later ones down.
    EXPECT_FALSE(ImageList_Remove(list, 6));
    EXPECT_EQ(ImageList_GetImageCount(list), 6);
    EXPECT_EQ(ImageList_Add(list, nullptr, nullptr), -1);
    EXPECT_TRUE(ImageList_RemoveAll(list));
    EXPECT_EQ(ImageList_GetImageCount(list), 0);
    EXPECT_TRUE(ImageList_Destroy(list));
    // A destroyed list counts no images, and destroying it again fails.
    EXPECT_EQ(ImageList_GetImageCount(list), 0);
    EXPECT_FALSE(ImageList_Destroy(list));
    // The list copied the pixels, so the bitmap still belongs to the caller.
    DeleteObject(three);
}

TEST_F(ImageListTest, DrawsAndDragsAreRecordedInOrder) {
    wintest::Cleanup keep;
    HWND window = keep(wintest::MakeTop("drag", WS_POPUP | WS_VISIBLE));
    HIMAGELIST list = ImageList_LoadBitmap(kModule, MAKEINTRESOURCEA(3104), 16, 1, RGB(255, 0, 255));
    HDC dc = GetDC(window);
    EXPECT_TRUE(ImageList_Draw(list, 2, dc, 5, 6, ILD_TRANSPARENT | ILD_BLEND50 | INDEXTOOVERLAYMASK(1)));
    EXPECT_FALSE(ImageList_Draw(list, 14, dc, 0, 0, ILD_NORMAL));  // no such image: nothing drawn
    ReleaseDC(window, dc);
    // Refused, and like the refused draw above it leaves no record, so the log checked below
    // starts with one Draw followed by BeginDrag.
    EXPECT_FALSE(ImageList_DragMove(1, 1));  // no drag yet
    // Image 3 is dragged, held at the point 8, 8 inside it.
    EXPECT_TRUE(ImageList_BeginDrag(list, 3, 8, 8));
    EXPECT_TRUE(ImageList_DragEnter(window, 10, 20));
    EXPECT_TRUE(ImageList_DragMove(30, 40));
    EXPECT_TRUE(ImageList_DragShowNolock(FALSE));
    EXPECT_TRUE(ImageList_DragShowNolock(TRUE));
    POINT at{}, hotspot{};
    HIMAGELIST dragged = ImageList_GetDragImage(&at, &hotspot);
    EXPECT_EQ(ImageList_GetImageCount(dragged), 1);  // a list of its own, holding the one image
    EXPECT_EQ(at.x, 30);
    EXPECT_EQ(hotspot.y, 8);
    EXPECT_TRUE(ImageList_DragLeave(window));
    ImageList_EndDrag();
    EXPECT_EQ(ImageList_GetDragImage(nullptr, nullptr), nullptr);
    // For the drag calls, style is 1 while the drag image is shown and 0 while it is not. The
    // point is the hotspot for BeginDrag and the latest drag position afterwards, so hiding,
    // leaving and ending all repeat 30, 40. BeginDrag and EndDrag carry no window.
    struct Expected {
        const char* call;
        int image;
        HWND hwnd;
        LONG x, y;
        UINT style;
    } expected[] = {
        {"Draw", 2, window, 5, 6, ILD_TRANSPARENT | ILD_BLEND50 | INDEXTOOVERLAYMASK(1)},
        {"BeginDrag", 3, nullptr, 8, 8, 0},
        {"DragEnter", 3, window, 10, 20, 1},
        {"DragMove", 3, window, 30, 40, 1},
        {"DragShowNolock", 3, window, 30, 40, 0},
        {"DragShowNolock", 3, window, 30, 40, 1},
        {"DragLeave", 3, window, 30, 40, 0},
        {"EndDrag", 3, nullptr, 30, 40, 0},
    };
    auto log = headless::GetImageListLog();
    ASSERT_EQ(log.size(), std::size(expected));
    for (size_t i = 0; i < log.size(); ++i) {
        EXPECT_EQ(log[i].call, expected[i].call) << i;
        // The drag records name the list the image was taken from, not the separate list
        // ImageList_GetDragImage returns.
        EXPECT_EQ(log[i].list, list) << i;
        EXPECT_EQ(log[i].image, expected[i].image) << i;
        EXPECT_EQ(log[i].hwnd, expected[i].hwnd) << i;
        EXPECT_EQ(log[i].point.x, expected[i].x) << i;
        EXPECT_EQ(log[i].point.y, expected[i].y) << i;
        EXPECT_EQ(log[i].style, expected[i].style) << i;
    }
    ImageList_Destroy(list);
}

}  // namespace imagelist_test
