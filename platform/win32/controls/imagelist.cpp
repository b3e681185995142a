// Image lists: counted images of a fixed size, loaded from bitmap resources or added from bitmaps
// and icons, and one image dragged at a time. Nothing is drawn: draws and drags are recorded.
#include <algorithm>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/win32/headless.h"
#include "platform/win32/winres.h"
#include "platform/win32/wndtable.h"

namespace {

// Does the bookkeeping behind the ImageList_* calls: a handle leads to a size, a count and
// colours, and no pixels are kept. All lists, the current drag and the log live in one Lists
// object guarded by one mutex. Helpers named Locked expect the caller to hold it. A drag runs from
// ImageList_BeginDrag, which makes a one-image list for it, through enter, move, show and leave
// calls that update the shared Drag, to ImageList_EndDrag, which removes that list. Successful
// draws and drag steps append records that the headless functions return or clear.
struct ImageList {
    int cx = 0;
    int cy = 0;
    UINT flags = 0;
    int grow = 0;
    int count = 0;
    COLORREF mask = CLR_NONE;
    COLORREF background = CLR_NONE;
    // Slot n holds the image for overlay n + 1, and -1 marks an unused slot.
    int overlays[15] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};

// A null list means that no drag is running, and the other drag calls test just that. The source
// handle and image index are kept for the log records.
struct Drag {
    HIMAGELIST list = nullptr;  // a list of its own holding the dragged image
    HIMAGELIST source = nullptr;
    int image = 0;
    POINT hotspot{};
    HWND lock = nullptr;
    POINT point{};
    bool entered = false;
    bool shown = false;
};

struct Lists {
    std::mutex mutex;
    std::unordered_map<HIMAGELIST, std::unique_ptr<ImageList>> table;
    // Handles go up by 4 and are not reused, so the handle of a destroyed list does not come to
    // mean a newer one.
    uintptr_t next = 0x60000;
    Drag drag;
    std::vector<headless::IMAGELISTRECORD> log;
};

Lists& TheLists() {
    // Built on first use and never deleted, so it can still be used while other static objects are
    // destroyed at exit.
    static auto* lists = new Lists;
    return *lists;
}

using ListLock = std::lock_guard<std::mutex>;

// The pointer is good only while the mutex is held, as another thread could destroy the list
// afterwards. An unknown or null handle gives nullptr.
ImageList* FindLocked(HIMAGELIST list) {
    auto it = TheLists().table.find(list);
    return it == TheLists().table.end() ? nullptr : it->second.get();
}

// The table owns the new list and the caller gets only its handle. Sizes are not checked here:
// callers must pass a positive cx, because image counts are found by dividing by it.
HIMAGELIST NewLocked(int cx, int cy, UINT flags, int grow) {
    Lists& l = TheLists();
    auto list = std::make_unique<ImageList>();
    list->cx = cx;
    list->cy = cy;
    list->flags = flags;
    list->grow = std::max(grow, 1);
    HIMAGELIST h = reinterpret_cast<HIMAGELIST>(l.next);
    l.next += 4;
    l.table[h] = std::move(list);
    return h;
}

void LogLocked(const char* call, HIMAGELIST list, int image, HWND hwnd, POINT point, UINT style) {
    auto& log = TheLists().log;
    // At the limit the older half goes in one step, so the cost of shifting records is not paid on
    // each call. With a limit of 1000, the 500 oldest are dropped and the log continues at 501.
    if (log.size() >= headless::kImageListLogLimit) log.erase(log.begin(), log.begin() + headless::kImageListLogLimit / 2);
    log.push_back(headless::IMAGELISTRECORD{call, list, image, hwnd, point, style});
}

// The images a bitmap holds for a list: as many as its width has room for, at least one.
int ImagesIn(const ImageList& list, HBITMAP bitmap) {
    BITMAP bm{};
    // 0 means there is no usable bitmap, which AddBitmap turns into -1.
    if (!bitmap || !GetObjectA(bitmap, sizeof bm, &bm)) return 0;
    // A bitmap 70 wide holds 4 images of width 16 and the rest is ignored; one only 10 wide still
    // counts as 1.
    return std::max(1, static_cast<int>(bm.bmWidth) / list.cx);
}

// Returns the index of the first image added: with 3 images present, a bitmap holding 4 returns 3
// and leaves 7. On failure the count and mask colour are unchanged.
int AddBitmap(HIMAGELIST handle, HBITMAP bitmap, COLORREF mask, bool masked) {
    ListLock lock(TheLists().mutex);
    ImageList* list = FindLocked(handle);
    if (!list) return -1;
    int n = ImagesIn(*list, bitmap);
    if (!n) return -1;
    if (masked) list->mask = mask;
    int first = list->count;
    list->count += n;
    return first;
}

}  // namespace

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int, int grow) {
    if (cx <= 0 || cy <= 0) return nullptr;
    ListLock lock(TheLists().mutex);
    return NewLocked(cx, cy, flags, grow);
}

// A running drag has a list of its own, so destroying its source does not end it.
BOOL ImageList_Destroy(HIMAGELIST list) {
    ListLock lock(TheLists().mutex);
    return TheLists().table.erase(list) ? TRUE : FALSE;
}

int ImageList_GetImageCount(HIMAGELIST handle) {
    ListLock lock(TheLists().mutex);
    ImageList* list = FindLocked(handle);
    return list ? list->count : 0;
}

BOOL ImageList_SetImageCount(HIMAGELIST handle, UINT count) {
    ListLock lock(TheLists().mutex);
    ImageList* list = FindLocked(handle);
    if (!list) return FALSE;
    list->count = static_cast<int>(count);
    return TRUE;
}

BOOL ImageList_GetIconSize(HIMAGELIST handle, int* cx, int* cy) {
    ListLock lock(TheLists().mutex);
    ImageList* list = FindLocked(handle);
    if (!list || !cx || !cy) return FALSE;
    *cx = list->cx;
    *cy = list->cy;
    return TRUE;
}

// The mask bitmap is ignored. CLR_NONE is a filler here, as the list's mask colour changes only
// when masked is true.
int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP) { return AddBitmap(list, image, CLR_NONE, false); }

int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF mask) { return AddBitmap(list, image, mask, true); }

int ImageList_ReplaceIcon(HIMAGELIST handle, int index, HICON icon) {
    ListLock lock(TheLists().mutex);
    ImageList* list = FindLocked(handle);
    if (!list || !icon || index < -1 || index >= list->count) return -1;
    // Index -1 appends and returns the new index, so a list of 3 returns 3 and then holds 4.
    // Replacing changes nothing stored, since only the count is kept.
    return index == -1 ? list->count++ : index;
}

BOOL ImageList_Remove(HIMAGELIST handle, int index) {
    ListLock lock(TheLists().mutex);
    ImageList* list = FindLocked(handle);
    // Index -1 means all images and succeeds even on an empty list, where index 0 fails.
    if (!list || index < -1 || index >= list->count) return FALSE;
    list->count = index == -1 ? 0 : list->count - 1;
    return TRUE;
}

COLORREF ImageList_SetBkColor(HIMAGELIST handle, COLORREF color) {
    ListLock lock(TheLists().mutex);
    ImageList* list = FindLocked(handle);
    // Returns the previous colour. CLR_NONE can mean either no background or an unknown handle.
    return list ? std::exchange(list->background, color) : CLR_NONE;
}

COLORREF ImageList_GetBkColor(HIMAGELIST handle) {
    ListLock lock(TheLists().mutex);
    ImageList* list = FindLocked(handle);
    return list ? list->background : CLR_NONE;
}

COLORREF ImageList_GetMaskColor(HIMAGELIST handle) {
    ListLock lock(TheLists().mutex);
    ImageList* list = FindLocked(handle);
    return list ? list->mask : CLR_NONE;
}

BOOL ImageList_SetOverlayImage(HIMAGELIST handle, int image, int overlay) {
    ListLock lock(TheLists().mutex);
    ImageList* list = FindLocked(handle);
    // Overlays are numbered from 1 to 15, and the image must already be in the list.
    if (!list || overlay < 1 || overlay > 15 || image < 0 || image >= list->count) return FALSE;
    list->overlays[overlay - 1] = image;
    return TRUE;
}

// Succeeds for a valid list and index and records the position, style and target window; the size
// and colour arguments are dropped.
BOOL ImageList_DrawEx(HIMAGELIST handle, int index, HDC dc, int x, int y, int, int, COLORREF, COLORREF, UINT style) {
    // Looked up before the mutex is taken, so no window call is made while it is held. A memory DC
    // has no window and gives null.
    HWND window = WindowFromDC(dc);
    ListLock lock(TheLists().mutex);
    ImageList* list = FindLocked(handle);
    if (!list || index < 0 || index >= list->count) return FALSE;
    LogLocked("Draw", handle, index, window, POINT{x, y}, style);
    return TRUE;
}

// Must not take the lock itself: the mutex is not recursive and ImageList_DrawEx takes it. The
// zeros and CLR_DEFAULT are ignored there, and both calls are logged as "Draw".
BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style) {
    return ImageList_DrawEx(list, index, dc, x, y, 0, 0, CLR_DEFAULT, CLR_DEFAULT, style);
}

HIMAGELIST ImageList_LoadImageA(HINSTANCE instance, LPCSTR name, int cx, int grow, COLORREF mask, UINT type, UINT) {
    // Types other than IMAGE_BITMAP are not looked up and fail with the same error as a missing
    // resource.
    const RESOURCEENTRY* bitmap = type == IMAGE_BITMAP ? FindModuleResource(instance, RT_BITMAP, name) : nullptr;
    if (!bitmap || bitmap->width <= 0 || bitmap->height <= 0) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    // A 96 by 16 bitmap with cx 0 gives cx 16 and so 6 images. This also keeps the divisor below
    // above zero.
    if (cx <= 0) cx = bitmap->height;  // square images
    UINT depth = bitmap->bitsPerPixel ? bitmap->bitsPerPixel : 24;
    ListLock lock(TheLists().mutex);
    // The depth can be combined in directly because the ILC_COLOR flags, such as ILC_COLOR24, have
    // their bit depth as value.
    HIMAGELIST handle = NewLocked(cx, bitmap->height, (mask != CLR_NONE ? ILC_MASK : 0) | depth, grow);
    // Cannot fail, as the list was added under this same lock.
    ImageList* list = FindLocked(handle);
    list->count = std::max(1, bitmap->width / cx);
    list->mask = mask;
    return handle;
}

// ---- Dragging -------------------------------------------------------------------------------------

BOOL ImageList_BeginDrag(HIMAGELIST handle, int index, int dxHotspot, int dyHotspot) {
    ListLock lock(TheLists().mutex);
    ImageList* list = FindLocked(handle);
    Drag& drag = TheLists().drag;
    // Checked before the running drag is touched, so a refused call leaves that drag as it was.
    if (!list || index < 0 || index >= list->count) return FALSE;
    // A drag still running ends first.
    if (drag.list) TheLists().table.erase(drag.list);
    HIMAGELIST copy = NewLocked(list->cx, list->cy, list->flags, 1);
    FindLocked(copy)->count = 1;
    // The new drag starts hidden and without a window until ImageList_DragEnter.
    drag = Drag{copy, handle, index, POINT{dxHotspot, dyHotspot}, nullptr, POINT{}, false, false};
    LogLocked("BeginDrag", handle, index, nullptr, POINT{dxHotspot, dyHotspot}, 0);
    return TRUE;
}

BOOL ImageList_DragEnter(HWND lock, int x, int y) {
    ListLock guard(TheLists().mutex);
    Drag& drag = TheLists().drag;
    if (!drag.list) return FALSE;
    drag.lock = lock;
    drag.point = POINT{x, y};
    drag.entered = drag.shown = true;
    LogLocked("DragEnter", drag.source, drag.image, lock, drag.point, 1);
    return TRUE;
}

BOOL ImageList_DragMove(int x, int y) {
    ListLock guard(TheLists().mutex);
    Drag& drag = TheLists().drag;
    if (!drag.list) return FALSE;
    drag.point = POINT{x, y};
    // For moves the style field of the record holds 1 if the image is shown and 0 if hidden.
    LogLocked("DragMove", drag.source, drag.image, drag.lock, drag.point, drag.shown);
    return TRUE;
}

BOOL ImageList_DragShowNolock(BOOL show) {
    ListLock guard(TheLists().mutex);
    Drag& drag = TheLists().drag;
    if (!drag.list) return FALSE;
    drag.shown = show != FALSE;
    LogLocked("DragShowNolock", drag.source, drag.image, drag.lock, drag.point, drag.shown);
    return TRUE;
}

// Hides the image but keeps the drag running, so ImageList_DragEnter can follow for another
// window. The record takes the window from the argument, because drag.lock is already cleared.
BOOL ImageList_DragLeave(HWND lock) {
    ListLock guard(TheLists().mutex);
    Drag& drag = TheLists().drag;
    if (!drag.list) return FALSE;
    drag.entered = drag.shown = false;
    drag.lock = nullptr;
    LogLocked("DragLeave", drag.source, drag.image, lock, drag.point, 0);
    return TRUE;
}

void ImageList_EndDrag() {
    ListLock guard(TheLists().mutex);
    Drag& drag = TheLists().drag;
    if (!drag.list) return;
    // Logged first, while the drag's fields still hold their values; the list is erased next,
    // since the reset below loses its handle.
    LogLocked("EndDrag", drag.source, drag.image, drag.lock, drag.point, 0);
    TheLists().table.erase(drag.list);
    drag = Drag{};
}

// Either pointer may be null. The list still belongs to the drag and goes away with
// ImageList_EndDrag or the next successful ImageList_BeginDrag.
HIMAGELIST ImageList_GetDragImage(POINT* point, POINT* hotspot) {
    ListLock guard(TheLists().mutex);
    Drag& drag = TheLists().drag;
    if (!drag.list) return nullptr;
    if (point) *point = drag.point;
    if (hotspot) *hotspot = drag.hotspot;
    return drag.list;
}

namespace headless {

// Returns a copy made under the lock, oldest record first, so later calls do not alter what the
// caller holds.
std::vector<IMAGELISTRECORD> GetImageListLog() {
    ListLock lock(TheLists().mutex);
    return TheLists().log;
}

// Empties only the log; lists and a running drag stay.
void ClearImageListLog() {
    ListLock lock(TheLists().mutex);
    TheLists().log.clear();
}

}  // namespace headless
