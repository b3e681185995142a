// Measuring GDI: fonts, brushes, pens, bitmaps and device contexts as plain records, a fixed text
// metric per font, and a log of drawing calls in place of drawing. Icons and cursors live here too.
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <tuple>
#include <type_traits>
#include <unordered_map>

#include "platform/utf8.h"
#include "platform/win32/winres.h"
#include "platform/win32/wndtable.h"

namespace wnd {
namespace {

// Tells which fields of a GdiObject have a meaning, and lets the lookups refuse a handle of the
// wrong sort.
enum class Kind { Font, Brush, Pen, Bitmap, Region, DC, Icon };

// One record serves every kind of object; fields that do not belong to its kind keep their
// defaults. Width and height are shared by bitmaps and icons.
struct GdiObject {
    Kind kind;
    // Set on shared objects: stock objects, system colour brushes and loaded icons. Deleting one
    // reports success but leaves it in place, so other holders keep a valid handle.
    bool stock = false;
    LOGFONTA font{};
    LOGBRUSH brush{};
    int penStyle = PS_SOLID;
    int penWidth = 1;
    COLORREF penColor = 0;
    LONG width = 0;
    LONG height = 0;
    WORD bitsPixel = 1;
    bool cursor = false;  // icons
    POINT hotSpot{};
    RECT region{};
    // Device contexts
    HWND hwnd = nullptr;
    bool memory = false;
    // Selected objects are kept as handles, not pointers, so deleting a selected object leaves a
    // handle that no longer resolves. FontOfLocked copes with that by falling back to the system
    // font.
    HGDIOBJ selFont = nullptr;
    HGDIOBJ selBrush = nullptr;
    HGDIOBJ selPen = nullptr;
    // Stays null for a window's context; memory contexts start with a 1 by 1 bitmap.
    HGDIOBJ selBitmap = nullptr;
    COLORREF textColor = 0;
    COLORREF backColor = RGB(255, 255, 255);
    int backMode = OPAQUE;
};

// All the state of this module, guarded by the one mutex. The mutex is not recursive, so code
// holding it must call the functions ending in Locked and not the public ones that lock for
// themselves.
struct Gdi {
    std::mutex mutex;
    std::unordered_map<uintptr_t, std::unique_ptr<GdiObject>> objects;
    // Handles go up by 4 and are not handed out again after a deletion: 0x30000, then 0x30004. A
    // stale handle therefore finds nothing instead of a newer object.
    uintptr_t next = 0x30000;
    std::vector<headless::DRAWRECORD> log;
    std::unordered_map<int, HGDIOBJ> stock;
    // Kept apart from the stock objects because the two index ranges overlap: 0 is WHITE_BRUSH in
    // one and a system colour in the other.
    std::unordered_map<int, HGDIOBJ> sysBrushes;
    // The key is the instance, the id and whether it is a cursor, so an icon and a cursor with the
    // same id stay separate.
    std::map<std::tuple<HINSTANCE, uintptr_t, bool>, HICON> sharedIcons;  // icons and cursors loaded
};

Gdi& TheGdi() {
    static Gdi* gdi = new Gdi;  // lives for the whole process, like the system's objects
    return *gdi;
}

using GdiLock = std::lock_guard<std::mutex>;

// Takes ownership of the record and returns its new handle. The caller holds the mutex.
HGDIOBJ AddLocked(std::unique_ptr<GdiObject> object) {
    Gdi& g = TheGdi();
    uintptr_t h = g.next;
    g.next += 4;
    g.objects[h] = std::move(object);
    return reinterpret_cast<HGDIOBJ>(h);
}

// The pointer belongs to the table and is good only while the mutex is held, since another thread
// may delete the object afterwards. Null and unknown handles give null.
GdiObject* FindGdiLocked(const void* handle) {
    auto& objects = TheGdi().objects;
    auto it = objects.find(reinterpret_cast<uintptr_t>(handle));
    return it == objects.end() ? nullptr : it->second.get();
}

GdiObject* FindKindLocked(const void* handle, Kind kind) {
    GdiObject* o = FindGdiLocked(handle);
    return (o && o->kind == kind) ? o : nullptr;
}

LOGFONTA MakeLogFont(LONG height, LONG width, LONG weight, BYTE pitch, const char* face) {
    LOGFONTA lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfWeight = weight;
    lf.lfCharSet = ANSI_CHARSET;
    lf.lfPitchAndFamily = pitch;
    w32::CopyText(face, lf.lfFaceName, LF_FACESIZE);
    return lf;
}

// Makes a stock object on first request and returns the same handle from then on. An unknown index
// gives null and stores nothing.
HGDIOBJ StockLocked(int index) {
    Gdi& g = TheGdi();
    auto it = g.stock.find(index);
    if (it != g.stock.end()) return it->second;
    auto o = std::make_unique<GdiObject>();
    o->stock = true;
    switch (index) {
        case WHITE_BRUSH:
        case LTGRAY_BRUSH:
        case GRAY_BRUSH:
        case DKGRAY_BRUSH:
        case BLACK_BRUSH:
        case NULL_BRUSH: {
            // Indexed directly by the stock index, which works because the brush constants run
            // from WHITE_BRUSH at 0 to NULL_BRUSH at 5. The last entry only fills the place of
            // NULL_BRUSH.
            static const COLORREF colors[] = {RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128),
                                              RGB(64, 64, 64), RGB(0, 0, 0), 0};
            o->kind = Kind::Brush;
            o->brush = LOGBRUSH{index == NULL_BRUSH ? BS_NULL : BS_SOLID, colors[index], 0};
            break;
        }
        case WHITE_PEN:
        case BLACK_PEN:
        case NULL_PEN:
            o->kind = Kind::Pen;
            o->penStyle = index == NULL_PEN ? PS_NULL : PS_SOLID;
            o->penColor = index == WHITE_PEN ? RGB(255, 255, 255) : 0;
            break;
        case OEM_FIXED_FONT: o->kind = Kind::Font; o->font = MakeLogFont(12, 8, FW_NORMAL, FIXED_PITCH, "Terminal"); break;
        case ANSI_FIXED_FONT: o->kind = Kind::Font; o->font = MakeLogFont(-13, 0, FW_NORMAL, FIXED_PITCH, "Courier"); break;
        case ANSI_VAR_FONT: o->kind = Kind::Font; o->font = MakeLogFont(-11, 0, FW_NORMAL, VARIABLE_PITCH, "MS Sans Serif"); break;
        // The two indexes describe the same font but are cached separately, so their handles
        // differ.
        case SYSTEM_FONT:
        case DEVICE_DEFAULT_FONT: o->kind = Kind::Font; o->font = MakeLogFont(16, 8, FW_BOLD, VARIABLE_PITCH, "System"); break;
        case SYSTEM_FIXED_FONT: o->kind = Kind::Font; o->font = MakeLogFont(15, 8, FW_NORMAL, FIXED_PITCH, "Fixedsys"); break;
        case DEFAULT_GUI_FONT: o->kind = Kind::Font; o->font = MakeLogFont(-11, 0, FW_NORMAL, VARIABLE_PITCH, "MS Shell Dlg"); break;
        default: return nullptr;
    }
    HGDIOBJ h = AddLocked(std::move(o));
    g.stock[index] = h;
    return h;
}

// The fixed metric of a font: the cell height follows the character height with an internal
// leading of about a fifth, and every character is the average width wide.
TEXTMETRICA MetricsOf(const LOGFONTA& lf) {
    LONG cell, chars;
    // A negative height gives the character height, and the leading is added on top. For -11 the
    // characters are 11 high and the cell is 11 + 13 / 5 = 13; for -13 the cell is 16.
    if (lf.lfHeight < 0) {
        chars = -lf.lfHeight;
        cell = chars + (chars + 2) / 5;
    } else if (lf.lfHeight > 0) {
        // A positive height is the whole cell, so the leading is taken off. A height of 16 leaves
        // 16 - 19 / 6 = 13 for the characters.
        cell = lf.lfHeight;
        chars = cell - (cell + 3) / 6;
    } else {
        // A height of zero asks for a default, which gives the same sizes as -11.
        chars = 11;
        cell = 13;
    }
    // An explicit width wins. Otherwise it follows the character height: 11 gives 71 / 11 = 6 and
    // 13 gives 83 / 11 = 7.
    LONG average = lf.lfWidth > 0 ? lf.lfWidth : (chars * 6 + 5) / 11;
    // Heavier fonts are one unit wider, but only when the width was derived. The bold system font
    // names a width of 8 and stays at 8.
    if (lf.lfWidth <= 0 && lf.lfWeight >= FW_SEMIBOLD) ++average;
    TEXTMETRICA tm{};
    tm.tmHeight = cell;
    // The ascent is what remains of the cell, so the two always add up to tmHeight: a cell of 16
    // splits into 3 below and 13 above the baseline.
    tm.tmDescent = (cell + 5) / 7;
    tm.tmAscent = cell - tm.tmDescent;
    tm.tmInternalLeading = cell - chars;
    tm.tmAveCharWidth = average;
    tm.tmMaxCharWidth = average * 2;
    tm.tmWeight = lf.lfWeight ? lf.lfWeight : FW_NORMAL;
    tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = 96;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFF;
    tm.tmDefaultChar = 0x1F;
    tm.tmBreakChar = 0x20;
    tm.tmItalic = lf.lfItalic;
    tm.tmUnderlined = lf.lfUnderline;
    tm.tmStruckOut = lf.lfStrikeOut;
    tm.tmPitchAndFamily = lf.lfPitchAndFamily;
    tm.tmCharSet = lf.lfCharSet;
    return tm;
}

// Returns a copy, and does not fail: a null, deleted or non-font handle gives the system font,
// which cannot be deleted.
LOGFONTA FontOfLocked(HGDIOBJ font) {
    GdiObject* o = FindKindLocked(font, Kind::Font);
    if (!o) o = FindGdiLocked(StockLocked(SYSTEM_FONT));
    return o->font;
}

HGDIOBJ DcFontLocked(HDC dc) {
    GdiObject* d = FindKindLocked(dc, Kind::DC);
    return d ? d->selFont : StockLocked(SYSTEM_FONT);
}

// Text with '&' prefixes resolved as a label shows it: "&&" is one '&', a single '&' is dropped.
std::string StripPrefixes(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&') out += '&';
            // Steps to the character after the '&'. In "a&b" that is 'b', which is added below,
            // giving "ab"; in "a&&b" the second '&' was already added above, so it is skipped and
            // the result is "a&b". A '&' at the very end is dropped.
            if (i + 1 < text.size()) ++i;
            else continue;
            if (text[i] == '&') continue;
        }
        out += text[i];
    }
    return out;
}

std::vector<std::string> SplitLines(const std::string& text) {
    // Starts with one empty line, so empty text counts as one line and text ending in a break gets
    // an empty last line.
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < text.size(); ++i) {
        // The '\r' of a "\r\n" pair is skipped and the '\n' makes the break, so the pair counts
        // once. Either character alone also breaks the line.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        if (text[i] == '\n' || text[i] == '\r') {
            lines.emplace_back();
            continue;
        }
        lines.back() += text[i];
    }
    return lines;
}

// Fills each line with as many words as fit, breaking at spaces. With an average of 6 and a width
// of 45, "one two" takes 42 and fits, but "one two three" would take 78, so "three" goes to the
// next line.
std::vector<std::string> WrapLine(const std::string& line, LONG average, LONG width) {
    std::vector<std::string> out;
    std::string current;
    size_t pos = 0;
    // The equal case gives a line that ends in a space one more pass with an empty last word,
    // which keeps that space.
    while (pos <= line.size()) {
        size_t space = line.find(' ', pos);
        std::string word = line.substr(pos, space == std::string::npos ? std::string::npos : space - pos);
        std::string trial = current.empty() ? word : current + " " + word;
        // The test for an empty current line lets a word wider than the width stand uncut on a
        // line of its own, without an empty line before it.
        if (!current.empty() && static_cast<LONG>(utf8::Count(trial)) * average > width) {
            out.push_back(current);
            current = word;
        } else {
            current = trial;
        }
        if (space == std::string::npos) break;
        pos = space + 1;
    }
    out.push_back(current);
    return out;
}

// Adds a drawing call to the log with the colours and font weight in force at that moment, so
// later changes to the context do not alter it. An unknown context is still logged, with a null
// window and default values. The caller holds the mutex.
void RecordLocked(HDC dc, const char* call, const std::string& text, const RECT& rect, UINT format = 0) {
    GdiObject* d = FindKindLocked(dc, Kind::DC);
    auto& log = TheGdi().log;
    // Drops the oldest half of the limit at once when the log is full. This bounds its size
    // without shifting the whole log on every later call.
    if (log.size() >= headless::kDrawLogLimit) log.erase(log.begin(), log.begin() + headless::kDrawLogLimit / 2);
    log.push_back(headless::DRAWRECORD{d ? d->hwnd : nullptr, call, text, rect, d ? d->textColor : 0,
                                       d ? d->backColor : RGB(255, 255, 255), format,
                                       d ? FontOfLocked(DcFontLocked(dc)).lfWeight : 0});
}

// A setting of a device context, or none when dc is not one.
template <class T>
T DcSetting(HDC dc, T GdiObject::*setting, std::type_identity_t<T> none) {
    // T is deduced from the member pointer alone; type_identity_t keeps the fallback out of the
    // deduction, so constants such as CLR_INVALID simply convert to the setting's type.
    GdiLock lock(TheGdi().mutex);
    GdiObject* d = FindKindLocked(dc, Kind::DC);
    return d ? d->*setting : none;
}

// Gives a setting of a device context a new value; the one it had, or none when dc is not one.
template <class T>
T SwapDcSetting(HDC dc, T GdiObject::*setting, std::type_identity_t<T> value, std::type_identity_t<T> none) {
    GdiLock lock(TheGdi().mutex);
    GdiObject* d = FindKindLocked(dc, Kind::DC);
    // Reading the old value and storing the new one happen under one lock, so two threads cannot
    // both get the same old value.
    return d ? std::exchange(d->*setting, value) : none;
}

}  // namespace

// The context starts with the stock font, brush and pen selected, so the caller always has
// something to select back. A null hwnd is allowed and is what CreateCompatibleDC passes.
HDC CreateWindowDC(HWND hwnd) {
    GdiLock lock(TheGdi().mutex);
    auto o = std::make_unique<GdiObject>();
    o->kind = Kind::DC;
    o->hwnd = hwnd;
    o->selFont = StockLocked(SYSTEM_FONT);
    o->selBrush = StockLocked(WHITE_BRUSH);
    o->selPen = StockLocked(BLACK_PEN);
    return reinterpret_cast<HDC>(AddLocked(std::move(o)));
}

void FreeWindowDC(HDC dc) {
    GdiLock lock(TheGdi().mutex);
    GdiObject* d = FindKindLocked(dc, Kind::DC);
    // Memory contexts are left alone here; they end with DeleteDC.
    if (d && !d->memory) TheGdi().objects.erase(reinterpret_cast<uintptr_t>(dc));
}

HFONT SystemFont() {
    GdiLock lock(TheGdi().mutex);
    return reinterpret_cast<HFONT>(StockLocked(SYSTEM_FONT));
}

// Metrics must not be null. A font handle that does not resolve gives the metrics of the system
// font.
void FontMetrics(HFONT font, TEXTMETRICA* metrics) {
    GdiLock lock(TheGdi().mutex);
    *metrics = MetricsOf(FontOfLocked(font));
}

SIZE TextExtent(HFONT font, const std::string& text) {
    TEXTMETRICA tm;
    FontMetrics(font, &tm);
    // The width counts characters with utf8::Count, not bytes. In the system font, 8 wide and 16
    // high, "Name" measures 32 by 16. Line breaks are not treated specially.
    return SIZE{static_cast<LONG>(utf8::Count(text)) * tm.tmAveCharWidth, tm.tmHeight};
}

// Takes the mutex itself, so code that already holds it must call RecordLocked instead.
void RecordDraw(HDC dc, const char* call, const std::string& text, const RECT& rect) {
    GdiLock lock(TheGdi().mutex);
    RecordLocked(dc, call, text, rect);
}

}  // namespace wnd

using namespace wnd;

// ---- Objects ------------------------------------------------------------------------------------

HFONT CreateFontIndirectA(const LOGFONTA* font) {
    if (!font) return nullptr;
    GdiLock lock(TheGdi().mutex);
    auto o = std::make_unique<GdiObject>();
    o->kind = Kind::Font;
    o->font = *font;
    // The caller's face name may fill the whole array without a terminator, and GetTextFaceA later
    // runs strlen over it.
    o->font.lfFaceName[LF_FACESIZE - 1] = 0;
    return reinterpret_cast<HFONT>(AddLocked(std::move(o)));
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, LPCSTR faceName) {
    // The values are listed in the field order of LOGFONTA, so the order matters here. A null face
    // name leaves the name empty.
    LOGFONTA lf{height, width, escapement, orientation, weight, static_cast<BYTE>(italic), static_cast<BYTE>(underline),
                static_cast<BYTE>(strikeOut), static_cast<BYTE>(charSet), static_cast<BYTE>(outPrecision),
                static_cast<BYTE>(clipPrecision), static_cast<BYTE>(quality), static_cast<BYTE>(pitchAndFamily), {}};
    if (faceName) w32::CopyText(faceName, lf.lfFaceName, LF_FACESIZE);
    return CreateFontIndirectA(&lf);
}

HGDIOBJ GetStockObject(int index) {
    GdiLock lock(TheGdi().mutex);
    return StockLocked(index);
}

// Contexts and icons are refused, as DeleteDC and DestroyIcon end those. Nothing checks whether
// the object is still selected; a context whose font was deleted measures with the system font
// afterwards.
BOOL DeleteObject(HGDIOBJ object) {
    GdiLock lock(TheGdi().mutex);
    GdiObject* o = FindGdiLocked(object);
    if (!o || o->kind == Kind::DC || o->kind == Kind::Icon) return FALSE;
    if (!o->stock) TheGdi().objects.erase(reinterpret_cast<uintptr_t>(object));
    return TRUE;
}

int GetObjectA(HGDIOBJ object, int size, LPVOID buffer) {
    GdiLock lock(TheGdi().mutex);
    GdiObject* o = FindGdiLocked(object);
    if (!o) return 0;
    auto copy = [&](const void* data, int needed) {
        // A null buffer asks for the size needed. Otherwise a smaller size gets only the first
        // part of the structure, and the result is the number of bytes copied.
        if (!buffer) return needed;
        int n = std::min(size, needed);
        std::memcpy(buffer, data, n);
        return n;
    };
    switch (o->kind) {
        case Kind::Font: return copy(&o->font, sizeof(LOGFONTA));
        case Kind::Brush: return copy(&o->brush, sizeof(LOGBRUSH));
        case Kind::Bitmap: {
            // Rows are rounded up to whole 16-bit words: 17 pixels at 1 bit need 2 words, so 4
            // bytes. No pixels are stored, hence the null bits pointer.
            BITMAP bm{0, o->width, o->height, ((o->width * o->bitsPixel + 15) / 16) * 2, 1, o->bitsPixel, nullptr};
            return copy(&bm, sizeof(BITMAP));
        }
        default: return 0;
    }
}

DWORD GetObjectType(HGDIOBJ object) {
    GdiLock lock(TheGdi().mutex);
    GdiObject* o = FindGdiLocked(object);
    if (!o) return 0;
    switch (o->kind) {
        case Kind::Font: return OBJ_FONT;
        case Kind::Brush: return OBJ_BRUSH;
        case Kind::Pen: return OBJ_PEN;
        case Kind::Bitmap: return OBJ_BITMAP;
        case Kind::DC: return o->memory ? OBJ_MEMDC : OBJ_DC;
        default: return 0;
    }
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) {
    if (!brush) return nullptr;
    GdiLock lock(TheGdi().mutex);
    auto o = std::make_unique<GdiObject>();
    o->kind = Kind::Brush;
    o->brush = *brush;
    return reinterpret_cast<HBRUSH>(AddLocked(std::move(o)));
}

HBRUSH CreateSolidBrush(COLORREF color) {
    LOGBRUSH b{BS_SOLID, color, 0};
    return CreateBrushIndirect(&b);
}

// Makes one brush per system colour and hands out the same one each time. It is marked as stock,
// so a caller's DeleteObject cannot take it from the others. The colour is read when the brush is
// first made.
HBRUSH GetSysColorBrush(int index) {
    GdiLock lock(TheGdi().mutex);
    auto& brushes = TheGdi().sysBrushes;
    auto it = brushes.find(index);
    if (it != brushes.end()) return reinterpret_cast<HBRUSH>(it->second);
    auto o = std::make_unique<GdiObject>();
    o->kind = Kind::Brush;
    o->stock = true;
    o->brush = LOGBRUSH{BS_SOLID, GetSysColor(index), 0};
    HGDIOBJ h = AddLocked(std::move(o));
    brushes[index] = h;
    return reinterpret_cast<HBRUSH>(h);
}

HPEN CreatePen(int style, int width, COLORREF color) {
    GdiLock lock(TheGdi().mutex);
    auto o = std::make_unique<GdiObject>();
    o->kind = Kind::Pen;
    o->penStyle = style;
    o->penWidth = width;
    o->penColor = color;
    return reinterpret_cast<HPEN>(AddLocked(std::move(o)));
}

// Records only the size and depth; the planes and the initial bits are ignored. Zero sizes are
// accepted, negative ones are not, and a depth of 0 becomes 1.
HBITMAP CreateBitmap(int width, int height, UINT, UINT bitsPerPixel, const void*) {
    if (width < 0 || height < 0) return nullptr;
    GdiLock lock(TheGdi().mutex);
    auto o = std::make_unique<GdiObject>();
    o->kind = Kind::Bitmap;
    o->width = width;
    o->height = height;
    o->bitsPixel = static_cast<WORD>(bitsPerPixel ? bitsPerPixel : 1);
    return reinterpret_cast<HBITMAP>(AddLocked(std::move(o)));
}

// The depth of 32 matches what GetDeviceCaps reports for BITSPIXEL.
HBITMAP CreateCompatibleBitmap(HDC, int width, int height) { return CreateBitmap(width, height, 1, 32, nullptr); }

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    GdiLock lock(TheGdi().mutex);
    auto o = std::make_unique<GdiObject>();
    o->kind = Kind::Region;
    o->region = RECT{left, top, right, bottom};
    return reinterpret_cast<HRGN>(AddLocked(std::move(o)));
}

// ---- Device contexts ------------------------------------------------------------------------------

HDC CreateCompatibleDC(HDC) {
    // This call and CreateBitmap each lock the mutex, so they must finish before it is taken here.
    HDC dc = CreateWindowDC(nullptr);
    HBITMAP bitmap = CreateBitmap(1, 1, 1, 1, nullptr);
    GdiLock lock(TheGdi().mutex);
    GdiObject* d = FindKindLocked(dc, Kind::DC);
    d->memory = true;
    d->selBitmap = bitmap;
    return dc;
}

HWND WindowFromDC(HDC dc) {
    GdiLock lock(TheGdi().mutex);
    GdiObject* d = FindKindLocked(dc, Kind::DC);
    return d ? d->hwnd : nullptr;
}

// Removes the context only; the objects selected into it stay in the table and still belong to
// whoever made them.
BOOL DeleteDC(HDC dc) {
    GdiLock lock(TheGdi().mutex);
    GdiObject* d = FindKindLocked(dc, Kind::DC);
    if (!d) return FALSE;
    TheGdi().objects.erase(reinterpret_cast<uintptr_t>(dc));
    return TRUE;
}

// Puts the object into the slot for its kind and returns the handle that was there, which callers
// keep to restore it later. Null means that a handle was unknown or the object cannot be selected.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    GdiLock lock(TheGdi().mutex);
    GdiObject* d = FindKindLocked(dc, Kind::DC);
    GdiObject* o = FindGdiLocked(object);
    if (!d || !o) return nullptr;
    HGDIOBJ* slot = nullptr;
    switch (o->kind) {
        case Kind::Font: slot = &d->selFont; break;
        case Kind::Brush: slot = &d->selBrush; break;
        case Kind::Pen: slot = &d->selPen; break;
        case Kind::Bitmap:
            // Bitmaps can be selected into memory contexts only.
            if (!d->memory) return nullptr;
            slot = &d->selBitmap;
            break;
        // Selecting a region returns a region type instead of a previous handle. The region is not
        // kept in the context.
        case Kind::Region: return reinterpret_cast<HGDIOBJ>(static_cast<uintptr_t>(2));  // a simple region
        default: return nullptr;
    }
    return std::exchange(*slot, object);
}

HGDIOBJ GetCurrentObject(HDC dc, UINT type) {
    GdiLock lock(TheGdi().mutex);
    GdiObject* d = FindKindLocked(dc, Kind::DC);
    if (!d) return nullptr;
    switch (type) {
        case OBJ_FONT: return d->selFont;
        case OBJ_BRUSH: return d->selBrush;
        case OBJ_PEN: return d->selPen;
        case OBJ_BITMAP: return d->selBitmap;
        default: return nullptr;
    }
}

// The same answers hold for any context, as the handle is not looked at. The 96 dots per inch
// agree with the aspect values in MetricsOf.
int GetDeviceCaps(HDC, int index) {
    switch (index) {
        case LOGPIXELSX:
        case LOGPIXELSY: return 96;
        case HORZRES: return GetSystemMetrics(SM_CXSCREEN);
        case VERTRES: return GetSystemMetrics(SM_CYSCREEN);
        case BITSPIXEL: return 32;
        case PLANES: return 1;
        default: return 0;
    }
}

// The colours are not used for drawing, but RecordLocked copies them into each log entry.
COLORREF SetTextColor(HDC dc, COLORREF color) { return SwapDcSetting(dc, &GdiObject::textColor, color, CLR_INVALID); }

COLORREF GetTextColor(HDC dc) { return DcSetting(dc, &GdiObject::textColor, CLR_INVALID); }

COLORREF SetBkColor(HDC dc, COLORREF color) { return SwapDcSetting(dc, &GdiObject::backColor, color, CLR_INVALID); }

COLORREF GetBkColor(HDC dc) { return DcSetting(dc, &GdiObject::backColor, CLR_INVALID); }

int SetBkMode(HDC dc, int mode) { return SwapDcSetting(dc, &GdiObject::backMode, mode, 0); }

int GetBkMode(HDC dc) { return DcSetting(dc, &GdiObject::backMode, 0); }

BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int length, SIZE* size) {
    // Null text is accepted when the length is not positive. The result is then zero wide but
    // still a full line high.
    if (!size || (!text && length > 0)) return FALSE;
    GdiLock lock(TheGdi().mutex);
    if (!FindKindLocked(dc, Kind::DC)) return FALSE;
    TEXTMETRICA tm = MetricsOf(FontOfLocked(DcFontLocked(dc)));
    std::string s(text ? text : "", text ? static_cast<size_t>(std::max(length, 0)) : 0);
    *size = SIZE{static_cast<LONG>(utf8::Count(s)) * tm.tmAveCharWidth, tm.tmHeight};
    return TRUE;
}

BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* metrics) {
    if (!metrics) return FALSE;
    GdiLock lock(TheGdi().mutex);
    if (!FindKindLocked(dc, Kind::DC)) return FALSE;
    *metrics = MetricsOf(FontOfLocked(DcFontLocked(dc)));
    return TRUE;
}

int GetTextFaceA(HDC dc, int size, LPSTR face) {
    GdiLock lock(TheGdi().mutex);
    if (!FindKindLocked(dc, Kind::DC)) return 0;
    LOGFONTA lf = FontOfLocked(DcFontLocked(dc));
    // Without a buffer the result is the space needed, including the terminator.
    if (!face) return static_cast<int>(std::strlen(lf.lfFaceName)) + 1;
    return static_cast<int>(w32::CopyText(lf.lfFaceName, face, static_cast<size_t>(std::max(size, 0))));
}

// ---- Drawing: recorded --------------------------------------------------------------------------------

BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int length) {
    GdiLock lock(TheGdi().mutex);
    if (!FindKindLocked(dc, Kind::DC)) return FALSE;
    std::string s(text ? text : "", text ? static_cast<size_t>(std::max(length, 0)) : 0);
    TEXTMETRICA tm = MetricsOf(FontOfLocked(DcFontLocked(dc)));
    // The rectangle is the measured extent with x and y as its top left corner. "OK" at 10, 20 in
    // the system font gives 10, 20, 26, 36.
    RecordLocked(dc, "TextOut", s, RECT{x, y, x + static_cast<LONG>(utf8::Count(s)) * tm.tmAveCharWidth, y + tm.tmHeight});
    return TRUE;
}

// Prepares the text, splits it into lines and measures them, then either resizes the rectangle or
// logs the call. Returns the height of all lines in both cases. Alignment flags do not move
// anything; they are only logged with the format.
int DrawTextA(HDC dc, LPCSTR text, int length, RECT* rect, UINT format) {
    if (!rect) return 0;
    GdiLock lock(TheGdi().mutex);
    if (!FindKindLocked(dc, Kind::DC)) return 0;
    // A negative length means the text ends at its terminator; otherwise exactly that many bytes
    // are taken.
    std::string s = text ? (length < 0 ? std::string(text) : std::string(text, length)) : std::string();
    // Done before measuring, so dropped prefixes take up no width. The log also gets the stripped
    // text.
    if (!(format & DT_NOPREFIX)) s = StripPrefixes(s);
    TEXTMETRICA tm = MetricsOf(FontOfLocked(DcFontLocked(dc)));
    std::vector<std::string> lines;
    if (format & DT_SINGLELINE) {
        // Line break characters are not split here, so they count as ordinary characters in the
        // width.
        lines.push_back(s);
    } else {
        for (const std::string& line : SplitLines(s)) {
            if (format & DT_WORDBREAK) {
                // Wrapping uses the width the rectangle has on entry, so callers that measure with
                // DT_CALCRECT must set its right edge first.
                for (auto& part : WrapLine(line, tm.tmAveCharWidth, rect->right - rect->left)) lines.push_back(part);
            } else {
                lines.push_back(line);
            }
        }
    }
    LONG width = 0;
    for (const auto& line : lines) width = std::max(width, static_cast<LONG>(utf8::Count(line)) * tm.tmAveCharWidth);
    LONG height = static_cast<LONG>(lines.size()) * tm.tmHeight;
    if (format & DT_CALCRECT) {
        // Left and top stay where they are. Two lines with at most 5 characters in the system font
        // make the rectangle 40 wide and 32 high. Nothing is logged when only measuring.
        rect->right = rect->left + width;
        rect->bottom = rect->top + height;
    } else {
        // Logs the text as one string, without the breaks added by wrapping, and the caller's
        // rectangle instead of the measured one.
        RecordLocked(dc, "DrawText", s, *rect, format);
    }
    return height;
}

// Neither the brush nor the validity of the context affects the result; a call with a rectangle is
// logged and returns 1.
int FillRect(HDC dc, const RECT* rect, HBRUSH) {
    if (!rect) return 0;
    RecordDraw(dc, "FillRect", "", *rect);
    return 1;
}

int FrameRect(HDC dc, const RECT* rect, HBRUSH) {
    if (!rect) return 0;
    RecordDraw(dc, "FrameRect", "", *rect);
    return 1;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
    RecordDraw(dc, "Rectangle", "", RECT{left, top, right, bottom});
    return TRUE;
}

BOOL DrawFocusRect(HDC dc, const RECT* rect) {
    if (!rect) return FALSE;
    RecordDraw(dc, "DrawFocusRect", "", *rect);
    return TRUE;
}

BOOL MoveToEx(HDC, int, int, POINT* old) {
    // No current position is kept, so the old one is reported as the origin.
    if (old) *old = POINT{0, 0};
    return TRUE;
}

BOOL LineTo(HDC dc, int x, int y) {
    // Only the end point is known, so it is logged as an empty rectangle.
    RecordDraw(dc, "LineTo", "", RECT{x, y, x, y});
    return TRUE;
}

BOOL BitBlt(HDC dest, int x, int y, int cx, int cy, HDC, int, int, DWORD) {
    // The log holds edges, not sizes, so the extent is added to the corner. The source and the
    // raster operation are not logged.
    RecordDraw(dest, "BitBlt", "", RECT{x, y, x + cx, y + cy});
    return TRUE;
}

BOOL PatBlt(HDC dc, int x, int y, int cx, int cy, DWORD) {
    RecordDraw(dc, "PatBlt", "", RECT{x, y, x + cx, y + cy});
    return TRUE;
}

int MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0) return -1;
    // The product of two ints fits in 64 bits, so it cannot overflow before the division.
    int64_t product = static_cast<int64_t>(number) * numerator;
    int64_t half = (denominator < 0 ? -denominator : denominator) / 2;
    // Adds half the denominator away from zero before dividing, because integer division cuts
    // towards zero. For 5 * 1 / 2 this gives (5 + 1) / 2 = 3, and for -5 * 1 / 2 it gives (-5 - 1)
    // / 2 = -3.
    int64_t result = ((product < 0) != (denominator < 0)) ? (product - (product < 0 ? half : -half)) / denominator
                                                         : (product + (product < 0 ? -half : half)) / denominator;
    // A result that does not fit gives -1, as does a zero denominator. Callers cannot tell this
    // from a true result of -1.
    if (result > INT32_MAX || result < INT32_MIN) return -1;
    return static_cast<int>(result);
}

// ---- Icons and cursors --------------------------------------------------------------------------------

namespace {

// The hot spot starts at the centre, which is what icons keep; LoadSharedImage replaces it for
// cursors. The record is not marked as stock, so DestroyIcon frees it unless the caller marks it.
HICON NewIconLocked(int width, int height) {
    auto o = std::make_unique<GdiObject>();
    o->kind = Kind::Icon;
    o->width = width;
    o->height = height;
    o->hotSpot = POINT{width / 2, height / 2};
    return reinterpret_cast<HICON>(AddLocked(std::move(o)));
}

// Icons and cursors of the system (a null instance) by their ids, and those of a module's
// resources. Loading the same one again gives the same handle, which DestroyIcon leaves alone.
HICON LoadSharedImage(HINSTANCE instance, LPCSTR name, bool cursor) {
    const RESOURCEENTRY* resource = nullptr;
    if (instance) {
        // Looked up before the mutex is taken, so the search in the module does not run under it.
        resource = FindModuleResource(instance, cursor ? RT_CURSOR : RT_ICON, name);
        if (!resource) {
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
            return nullptr;
        }
    } else if (!IS_INTRESOURCE(name)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    GdiLock lock(TheGdi().mutex);
    // The key uses the id from the resource entry, not the name passed in, so every way of naming
    // the same entry leads to one handle.
    auto key = std::make_tuple(instance, resource ? resource->id : reinterpret_cast<uintptr_t>(name), cursor);
    auto& shared = TheGdi().sharedIcons;
    auto it = shared.find(key);
    if (it != shared.end()) return it->second;
    // The standard size is used for system images and for resources that give no size of their
    // own.
    int standard = GetSystemMetrics(cursor ? SM_CXCURSOR : SM_CXICON);
    HICON icon = NewIconLocked(resource && resource->width ? resource->width : standard,
                               resource && resource->height ? resource->height : standard);
    GdiObject* o = FindGdiLocked(icon);
    // Marked as stock because later loads return this same handle; if one holder could destroy it,
    // the map would keep a dead handle.
    o->stock = true;
    o->cursor = cursor;
    if (cursor) o->hotSpot = resource ? POINT{resource->hotX, resource->hotY} : POINT{0, 0};
    shared[key] = icon;
    return icon;
}

HBITMAP BitmapOfResource(const RESOURCEENTRY* resource) {
    // The resource must not be null. A depth of 0 counts as 24 here, before CreateBitmap would
    // turn it into 1.
    return CreateBitmap(resource->width, resource->height, 1, resource->bitsPerPixel ? resource->bitsPerPixel : 24, nullptr);
}

}  // namespace

HICON LoadIconA(HINSTANCE instance, LPCSTR name) { return LoadSharedImage(instance, name, false); }

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) { return LoadSharedImage(instance, name, true); }

// Unlike icons and cursors, bitmaps are not shared: each load makes a new one, which the caller
// deletes. A null instance has no bitmaps and fails like a missing name.
HBITMAP LoadBitmapA(HINSTANCE instance, LPCSTR name) {
    const RESOURCEENTRY* resource = instance ? FindModuleResource(instance, RT_BITMAP, name) : nullptr;
    if (!resource) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    return BitmapOfResource(resource);
}

// Only picks the loader for the type. The requested size and the flags are ignored, so an image
// keeps its own size.
HANDLE LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int, int, UINT) {
    switch (type) {
        case IMAGE_BITMAP: return LoadBitmapA(instance, name);
        case IMAGE_ICON: return LoadIconA(instance, name);
        case IMAGE_CURSOR: return LoadCursorA(instance, name);
        default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
    }
}

BOOL GetIconInfo(HICON icon, ICONINFO* info) {
    LONG width, height;
    {
        // The lock covers only the reading of the icon. The size is copied out because
        // CreateBitmap locks the mutex itself, and the icon may be gone by then.
        GdiLock lock(TheGdi().mutex);
        GdiObject* o = FindKindLocked(icon, Kind::Icon);
        if (!o || !info) return FALSE;
        info->fIcon = !o->cursor;
        info->xHotspot = static_cast<DWORD>(o->hotSpot.x);
        info->yHotspot = static_cast<DWORD>(o->hotSpot.y);
        width = o->width;
        height = o->height;
    }
    // The caller owns the two bitmaps, as with the system's call.
    info->hbmMask = CreateBitmap(width, height, 1, 1, nullptr);
    info->hbmColor = CreateBitmap(width, height, 1, 32, nullptr);
    return TRUE;
}

// The pixel data is ignored and only the size is kept. The icon is not shared, so DestroyIcon
// really removes it.
HICON CreateIcon(HINSTANCE, int width, int height, BYTE, BYTE, const BYTE*, const BYTE*) {
    GdiLock lock(TheGdi().mutex);
    return NewIconLocked(width, height);
}

BOOL DestroyIcon(HICON icon) {
    GdiLock lock(TheGdi().mutex);
    GdiObject* o = FindKindLocked(icon, Kind::Icon);
    if (!o) return FALSE;
    // A shared icon reports success but stays in the table, since LoadSharedImage will hand out
    // the same handle again.
    if (!o->stock) TheGdi().objects.erase(reinterpret_cast<uintptr_t>(icon));
    return TRUE;
}

BOOL DestroyCursor(HCURSOR cursor) { return DestroyIcon(cursor); }

BOOL DrawIcon(HDC dc, int x, int y, HICON icon) {
    GdiLock lock(TheGdi().mutex);
    GdiObject* o = FindKindLocked(icon, Kind::Icon);
    if (!o || !FindKindLocked(dc, Kind::DC)) return FALSE;
    // Uses the Locked form because the mutex is already held. The rectangle is the icon's own size
    // placed at x and y.
    RecordLocked(dc, "DrawIcon", "", RECT{x, y, x + o->width, y + o->height});
    return TRUE;
}

BOOL MessageBeep(UINT) { return TRUE; }

namespace headless {

// Returns a copy made under the mutex, so the caller can go through it while other threads keep
// drawing.
std::vector<DRAWRECORD> GetDrawLog() {
    GdiLock lock(TheGdi().mutex);
    return TheGdi().log;
}

void ClearDrawLog() {
    GdiLock lock(TheGdi().mutex);
    TheGdi().log.clear();
}

}  // namespace headless
