// The header control: a row of items (text, width, format, data) side by side, that reports clicks
// on items (HDS_BUTTONS), the sizing of items by their dividers and double clicks on dividers.
#include <algorithm>
#include <memory>
#include <optional>

#include "platform/win32/commctrl.h"
#include "platform/win32/controls/ctlcommon.h"

namespace wnd {
namespace {

// Keeps a row of items per window and turns messages and mouse input into changes of that row and
// notifications to the parent. HeaderProc attaches a HeaderState at WM_NCCREATE, then offers
// messages to the font handler, OnItemMessage and OnMouseMessage in turn, with DefWindowProcA as
// the fallback. Item positions are not stored: ItemRect derives them from the widths, and painting
// and hit testing both build on it. A press records a drag or a pressed item in the state, and
// later mouse messages read it until release or loss of capture. Width changes by drag and
// HDM_SETITEMA both go through Change, where the parent can refuse them.
constexpr int kDividerZone = 3;  // pixels each side of a divider that grab it

struct HeaderItem {
    std::string text;
    int width = 0;
    int fmt = HDF_LEFT | HDF_STRING;
    LPARAM lParam = 0;
    int image = 0;
};

// tracking and pressed are -1 when idle. A press sets at most one of them, and trackFrom and
// trackWidth mean something only while tracking is 0 or more.
struct HeaderState : CtlBase {
    std::vector<HeaderItem> items;
    HIMAGELIST images = nullptr;
    int tracking = -1;  // the item whose divider is dragged
    int trackFrom = 0;  // where the drag started, and the item's width then
    int trackWidth = 0;
    int pressed = -1;   // the item pressed with HDS_BUTTONS
};

// A hidden header has height 0, so HDM_LAYOUT then takes no room from the parent; otherwise a 16
// pixel font cell gives 22.
int Height(const HeaderState& s, HWND hwnd) { return (StyleOf(hwnd) & HDS_HIDDEN) ? 0 : static_cast<int>(FontCell(s.font).cy) + 6; }

// Sums the widths of the items before index, so widths 50, 80, 30 put item 2 at 130 to 160. The
// index must be valid, as callers check it first. The rectangle may reach past the client area.
RECT ItemRect(HWND hwnd, const HeaderState& s, int index) {
    RECT client;
    GetClientRect(hwnd, &client);
    int left = 0;
    for (int i = 0; i < index; ++i) left += s.items[static_cast<size_t>(i)].width;
    return RECT{left, 0, left + s.items[static_cast<size_t>(index)].width, client.bottom};
}

// Points outside the client area return at once with iItem -1, and their flags can combine, such
// as HHT_ABOVE with HHT_TOLEFT. Inside it, exactly one flag is set.
HDHITTESTINFO HitTest(HWND hwnd, const HeaderState& s, POINT pt) {
    HDHITTESTINFO info{pt, 0, -1};
    RECT client;
    GetClientRect(hwnd, &client);
    if (pt.y < 0) info.flags |= HHT_ABOVE;
    if (pt.y >= client.bottom) info.flags |= HHT_BELOW;
    if (pt.x < 0) info.flags |= HHT_TOLEFT;
    if (pt.x >= client.right) info.flags |= HHT_TORIGHT;
    if (info.flags) return info;
    int count = static_cast<int>(s.items.size());
    // A divider wins over the items it parts; the last one that matches is the one on top.
    for (int i = count - 1; i >= 0; --i) {
        RECT r = ItemRect(hwnd, s, i);
        // Both ends count: a divider at x = 100 is hit from 97 to 103. With widths 100 and 0 both
        // dividers lie at 100, and the downward loop picks item 1, so an item shrunk to nothing
        // can be dragged open again.
        if (pt.x >= r.right - kDividerZone && pt.x <= r.right + kDividerZone) {
            info.flags = HHT_ONDIVIDER;
            info.iItem = i;
            return info;
        }
    }
    for (int i = 0; i < count; ++i) {
        RECT r = ItemRect(hwnd, s, i);
        // The right edge belongs to the next item, and an item of width 0 never matches.
        if (pt.x >= r.left && pt.x < r.right) {
            info.flags = HHT_ONHEADER;
            info.iItem = i;
            return info;
        }
    }
    info.flags = HHT_NOWHERE;
    return info;
}

// Sends the parent a header notification about an item, with the attributes in item (or none).
LRESULT Notify(HWND hwnd, UINT code, int index, HDITEMA* item, int button = 0) {
    NMHEADERA note{};
    note.iItem = index;
    note.iButton = button;
    note.pitem = item;
    return SendNotify(hwnd, &note.hdr, code);
}

// Copies just the fields named in the mask, so the others keep their old value, or the default for
// a new item. A negative width becomes 0 and null text becomes empty. LPSTR_TEXTCALLBACKA is a
// marker and not a string, so it must not be read; the old text stays.
void Apply(HeaderItem& to, const HDITEMA& from) {
    if (from.mask & HDI_WIDTH) to.width = std::max(from.cxy, 0);
    if ((from.mask & HDI_TEXT) && from.pszText != LPSTR_TEXTCALLBACKA) to.text = from.pszText ? from.pszText : "";
    if (from.mask & HDI_FORMAT) to.fmt = from.fmt;
    if (from.mask & HDI_LPARAM) to.lParam = from.lParam;
    if (from.mask & HDI_IMAGE) to.image = from.iImage;
}

// A change of an item's attributes, which the parent may refuse.
BOOL Change(HWND hwnd, HeaderState& s, int index, HDITEMA item) {
    if (index < 0 || index >= static_cast<int>(s.items.size())) return FALSE;
    if (Notify(hwnd, HDN_ITEMCHANGINGA, index, &item)) return FALSE;
    // The parent's handler can send HDM_DELETEITEM before it returns, so the index is checked
    // again before it is used.
    if (index >= static_cast<int>(s.items.size())) return FALSE;
    Apply(s.items[static_cast<size_t>(index)], item);
    InvalidateRect(hwnd, nullptr, TRUE);
    Notify(hwnd, HDN_ITEMCHANGEDA, index, &item);
    return TRUE;
}

// Fills the fields asked for in the caller's mask and leaves the rest alone. Text goes into the
// caller's own buffer, and is skipped when that is null or has no room.
BOOL GetItem(const HeaderState& s, int index, HDITEMA* item) {
    if (!item || index < 0 || index >= static_cast<int>(s.items.size())) return FALSE;
    const HeaderItem& it = s.items[static_cast<size_t>(index)];
    if (item->mask & HDI_WIDTH) item->cxy = it.width;
    if ((item->mask & HDI_TEXT) && item->pszText && item->cchTextMax > 0) CopyToBuffer(it.text, item->pszText, item->cchTextMax);
    if (item->mask & HDI_FORMAT) item->fmt = it.fmt;
    if (item->mask & HDI_LPARAM) item->lParam = it.lParam;
    if (item->mask & HDI_IMAGE) item->iImage = it.image;
    // No separate order is kept, so an item's order is its index; HDM_ORDERTOINDEX relies on the
    // same rule.
    if (item->mask & HDI_ORDER) item->iOrder = index;
    return TRUE;
}

void Paint(HWND hwnd, HeaderState& s) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (s.font) SelectObject(dc, s.font);
    for (int i = 0; i < static_cast<int>(s.items.size()); ++i) {
        const HeaderItem& it = s.items[static_cast<size_t>(i)];
        RECT r = ItemRect(hwnd, s, i);
        // An item of width 0 has no room for text.
        if (r.right <= r.left) continue;
        UINT align = (it.fmt & HDF_JUSTIFYMASK) == HDF_RIGHT ? DT_RIGHT : (it.fmt & HDF_JUSTIFYMASK) == HDF_CENTER ? DT_CENTER : DT_LEFT;
        DrawTextA(dc, it.text.c_str(), static_cast<int>(it.text.size()), &r, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | align);
    }
    EndPaint(hwnd, &ps);
}

void EndTrack(HWND hwnd, HeaderState& s, int x) {
    // Cleared before the capture is released, because ReleaseCapture sends WM_CAPTURECHANGED to
    // this window while EndTrack is still running.
    int index = std::exchange(s.tracking, -1);
    if (GetCapture() == hwnd) ReleaseCapture();
    // Items may have been deleted during the drag.
    if (index < 0 || index >= static_cast<int>(s.items.size())) return;
    HDITEMA item{};
    item.mask = HDI_WIDTH;
    // Measured from the start of the drag: width 100, pressed at 150 and released at 130 gives 80.
    item.cxy = std::max(s.trackWidth + x - s.trackFrom, 0);
    Notify(hwnd, HDN_ENDTRACKA, index, &item);
    // With HDS_FULLDRAG the moves have already applied the width through Change; without it this
    // is the only place where the drag takes effect.
    if (!(StyleOf(hwnd) & HDS_FULLDRAG)) Change(hwnd, s, index, item);
}

// The items, the layout, the hit test and the image list.
std::optional<LRESULT> OnItemMessage(HWND hwnd, const std::shared_ptr<HeaderState>& s, UINT message, WPARAM wParam, LPARAM lParam) {
    int index = static_cast<int>(wParam);
    switch (message) {
        case HDM_GETITEMCOUNT: return static_cast<LRESULT>(s->items.size());
        case HDM_INSERTITEMA: {
            auto* item = reinterpret_cast<const HDITEMA*>(lParam);
            if (!item || index < 0) return -1;
            // An index past the end appends: with 3 items, index 10 inserts at 3 and returns 3.
            index = std::min(index, static_cast<int>(s->items.size()));
            HeaderItem it;
            Apply(it, *item);
            s->items.insert(s->items.begin() + index, it);
            InvalidateRect(hwnd, nullptr, TRUE);
            return index;
        }
        case HDM_DELETEITEM:
            if (index < 0 || index >= static_cast<int>(s->items.size())) return FALSE;
            s->items.erase(s->items.begin() + index);
            // The whole control is redrawn, as the items to the right have moved.
            InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        case HDM_GETITEMA: return GetItem(*s, index, reinterpret_cast<HDITEMA*>(lParam));
        case HDM_SETITEMA: return lParam ? Change(hwnd, *s, index, *reinterpret_cast<const HDITEMA*>(lParam)) : FALSE;
        case HDM_GETITEMRECT:
            if (!lParam || index < 0 || index >= static_cast<int>(s->items.size())) return FALSE;
            *reinterpret_cast<RECT*>(lParam) = ItemRect(hwnd, *s, index);
            return TRUE;
        case HDM_ORDERTOINDEX: return index;
        // Places the header along the top of the parent's rectangle and cuts that strip off it.
        // For 0,0 to 200,100 and height 22, the header gets 200 by 22 at 0,0 and the rectangle's
        // top becomes 22. The position is filled in before top moves, since it reads the old top.
        case HDM_LAYOUT: {
            auto* layout = reinterpret_cast<HDLAYOUT*>(lParam);
            if (!layout || !layout->prc || !layout->pwpos) return FALSE;
            int height = Height(*s, hwnd);
            RECT& r = *layout->prc;
            *layout->pwpos = WINDOWPOS{hwnd, nullptr, static_cast<int>(r.left), static_cast<int>(r.top),
                                       static_cast<int>(r.right - r.left), height, SWP_NOZORDER | SWP_NOACTIVATE};
            r.top += height;
            return TRUE;
        }
        case HDM_HITTEST: {
            auto* info = reinterpret_cast<HDHITTESTINFO*>(lParam);
            if (!info) return -1;
            *info = HitTest(hwnd, *s, info->pt);
            return info->iItem;
        }
        // Returns the previous list and destroys neither, so ownership stays with the caller.
        case HDM_SETIMAGELIST: return reinterpret_cast<LRESULT>(std::exchange(s->images, reinterpret_cast<HIMAGELIST>(lParam)));
        case HDM_GETIMAGELIST: return reinterpret_cast<LRESULT>(s->images);
        default: return std::nullopt;
    }
}

// Tracking a divider, pressing an item, clicks, and painting.
std::optional<LRESULT> OnMouseMessage(HWND hwnd, const std::shared_ptr<HeaderState>& s, UINT message, WPARAM, LPARAM lParam) {
    // The macros keep the sign, which matters because captured moves can report points left of or
    // above the window.
    POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (message) {
        case WM_LBUTTONDOWN: {
            HDHITTESTINFO hit = HitTest(hwnd, *s, pt);
            if (hit.flags == HHT_ONDIVIDER) {
                HDITEMA item{};
                item.mask = HDI_WIDTH;
                item.cxy = s->items[static_cast<size_t>(hit.iItem)].width;
                if (Notify(hwnd, HDN_BEGINTRACKA, hit.iItem, &item)) return 0;  // the parent keeps the width
                s->tracking = hit.iItem;
                s->trackFrom = pt.x;
                // Read back after the notification, so a width the parent wrote into item becomes
                // the starting width.
                s->trackWidth = item.cxy;
                SetCapture(hwnd);
            } else if (hit.flags == HHT_ONHEADER && (StyleOf(hwnd) & HDS_BUTTONS)) {
                s->pressed = hit.iItem;
                SetCapture(hwnd);
            }
            return 0;
        }
        case WM_MOUSEMOVE:
            if (s->tracking >= 0) {
                HDITEMA item{};
                item.mask = HDI_WIDTH;
                // Taken from the starting width and not the last move, so refused or skipped moves
                // add no drift. Dragging past the item's left edge stops at 0.
                item.cxy = std::max(s->trackWidth + pt.x - s->trackFrom, 0);
                if (StyleOf(hwnd) & HDS_FULLDRAG)
                    Change(hwnd, *s, s->tracking, item);
                else
                    Notify(hwnd, HDN_TRACKA, s->tracking, &item);
            }
            return 0;
        case WM_LBUTTONUP:
            if (s->tracking >= 0) {
                EndTrack(hwnd, *s, pt.x);
            } else if (s->pressed >= 0) {
                // Taken out before ReleaseCapture, whose WM_CAPTURECHANGED resets pressed to -1.
                int pressed = std::exchange(s->pressed, -1);
                ReleaseCapture();
                HDHITTESTINFO hit = HitTest(hwnd, *s, pt);
                // A click counts only if the button comes up over the item it went down on;
                // release on a divider zone or another item sends nothing.
                if (hit.flags == HHT_ONHEADER && hit.iItem == pressed) Notify(hwnd, HDN_ITEMCLICKA, pressed, nullptr);
            }
            return 0;
        // This message replaces the second WM_LBUTTONDOWN, so no drag or press starts and the
        // release that follows sends no click.
        case WM_LBUTTONDBLCLK: {
            HDHITTESTINFO hit = HitTest(hwnd, *s, pt);
            if (hit.flags == HHT_ONDIVIDER)
                Notify(hwnd, HDN_DIVIDERDBLCLICKA, hit.iItem, nullptr);
            else if (hit.flags == HHT_ONHEADER && (StyleOf(hwnd) & HDS_BUTTONS))
                Notify(hwnd, HDN_ITEMDBLCLICKA, hit.iItem, nullptr);
            return 0;
        }
        case WM_CAPTURECHANGED:
            // lParam is the window gaining the capture. If another one takes it, the drag or press
            // is dropped without an end notification; widths already applied with HDS_FULLDRAG
            // stay.
            if (reinterpret_cast<HWND>(lParam) != hwnd) {
                s->tracking = s->pressed = -1;
            }
            return 0;
        // Reports the background as handled, so DefWindowProcA does not fill it.
        case WM_ERASEBKGND: return 1;
        case WM_PAINT: Paint(hwnd, *s); return 0;
        default: return std::nullopt;
    }
}

}  // namespace

LRESULT CALLBACK HeaderProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) SetControlState(hwnd, std::make_shared<HeaderState>());
    // This shared pointer keeps the state alive until the message is done, even if a parent's
    // handler destroys the window meanwhile. Messages that arrive before WM_NCCREATE find no state
    // and get default handling.
    auto s = StateOf<HeaderState>(hwnd);
    if (!s) return DefWindowProcA(hwnd, message, wParam, lParam);
    LRESULT result;
    if (HandleFontMessage(*s, hwnd, message, wParam, lParam, &result)) return result;
    // An empty optional means "not my message", which is different from a handled result of 0.
    for (auto handle : {OnItemMessage, OnMouseMessage})
        if (std::optional<LRESULT> handled = handle(hwnd, s, message, wParam, lParam)) return *handled;
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace wnd
