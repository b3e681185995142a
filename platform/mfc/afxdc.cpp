/*
 * Wraps GDI objects and device contexts in C++ objects that differ in who frees the handle. Font
 * and brush objects delete theirs, while a context deletes only one it made through
 * CreateCompatibleDC. The FromHandle functions wrap handles that came from elsewhere, using
 * per-thread maps so that repeated calls return the same wrapper. DeleteTempGdiMaps empties those
 * maps, so a pointer from FromHandle must not be kept beyond that call.
 */
#include "platform/mfc/afxdc.h"

#include <map>
#include <memory>
#include <utility>

#include "platform/mfc/afxwnd.h"

IMPLEMENT_DYNAMIC(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CDC, CObject)

namespace {

// Objects for handles the library does not own; their destructors must leave the handle alone.
struct TempFont : CFont {
    // Runs before the base destructor, whose DeleteObject then finds a null handle and frees
    // nothing.
    ~TempFont() override { Detach(); }
};

thread_local std::map<HFONT, std::unique_ptr<TempFont>> t_tempFonts;
thread_local std::map<HDC, std::unique_ptr<CDC>> t_tempDCs;

}  // namespace

BOOL CGdiObject::Attach(HGDIOBJ object) {
    // A failed GDI creation arrives here as null, so the object keeps the handle it had.
    if (!object) return FALSE;
    DeleteObject();
    m_hObject = object;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach() { return std::exchange(m_hObject, nullptr); }

BOOL CGdiObject::DeleteObject() {
    HGDIOBJ object = Detach();
    return object ? ::DeleteObject(object) : FALSE;
}

BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                       BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality,
                       BYTE pitchAndFamily, LPCSTR faceName) {
    return Attach(::CreateFontA(height, width, escapement, orientation, weight, italic, underline, strikeOut, charSet,
                                outPrecision, clipPrecision, quality, pitchAndFamily, faceName));
}

BOOL CFont::CreatePointFont(int pointSize, LPCSTR faceName) {
    LOGFONTA font{};
    // For 12 points the caller passes 120, and 120 * 96 / 720 gives 16, stored as -16. The
    // negative sign asks for character height rather than cell height.
    font.lfHeight = -MulDiv(pointSize, 96, 720);
    font.lfWeight = FW_NORMAL;
    if (faceName) snprintf(font.lfFaceName, sizeof font.lfFaceName, "%s", faceName);
    return CreateFontIndirect(&font);
}

CFont* CFont::FromHandle(HFONT font) {
    if (!font) return nullptr;
    auto& slot = t_tempFonts[font];
    if (!slot) {
        slot = std::make_unique<TempFont>();
        slot->m_hObject = font;
    }
    return slot.get();
}

CDC::~CDC() {
    if (owned_) DeleteDC();
}

CDC* CDC::FromHandle(HDC dc) {
    if (!dc) return nullptr;
    auto& slot = t_tempDCs[dc];
    if (!slot) {
        slot = std::make_unique<CDC>();
        slot->m_hDC = dc;
    }
    return slot.get();
}

BOOL CDC::Attach(HDC dc) {
    // Unlike CGdiObject::Attach, this refuses to replace a handle that is already held.
    if (!dc || m_hDC) return FALSE;
    m_hDC = dc;
    return TRUE;
}

HDC CDC::Detach() {
    owned_ = false;
    return std::exchange(m_hDC, nullptr);
}

BOOL CDC::CreateCompatibleDC(CDC* dc) {
    if (m_hDC) return FALSE;
    m_hDC = ::CreateCompatibleDC(dc ? dc->m_hDC : nullptr);
    owned_ = m_hDC != nullptr;
    return owned_;
}

BOOL CDC::DeleteDC() {
    if (!m_hDC) return FALSE;
    owned_ = false;
    return ::DeleteDC(std::exchange(m_hDC, nullptr));
}

// Returns the previously selected font in a non-owning wrapper, so the caller can select it back
// later.
CFont* CDC::SelectObject(CFont* font) {
    return CFont::FromHandle(static_cast<HFONT>(::SelectObject(m_hDC, font ? font->m_hObject : nullptr)));
}

CBrush* CDC::SelectObject(CBrush* brush) {
    ::SelectObject(m_hDC, brush ? brush->m_hObject : nullptr);
    return nullptr;
}

CFont* CDC::GetCurrentFont() const { return CFont::FromHandle(static_cast<HFONT>(::GetCurrentObject(m_hDC, OBJ_FONT))); }

CSize CDC::GetTextExtent(LPCSTR text, int length) const {
    SIZE size{0, 0};
    ::GetTextExtentPoint32A(m_hDC, text, length, &size);
    return size;
}

void CDC::FillSolidRect(const RECT* rect, COLORREF color) {
    COLORREF old = ::SetBkColor(m_hDC, color);
    HBRUSH brush = ::CreateSolidBrush(color);
    ::FillRect(m_hDC, rect, brush);
    ::DeleteObject(brush);
    ::SetBkColor(m_hDC, old);
}

CClientDC::CClientDC(CWnd* window) : hwnd_(window ? window->m_hWnd : nullptr) { m_hDC = ::GetDC(hwnd_); }

// Detach empties m_hDC first, so the base destructor has nothing left to delete.
CClientDC::~CClientDC() { ::ReleaseDC(hwnd_, Detach()); }

CPaintDC::CPaintDC(CWnd* window) : hwnd_(window->m_hWnd) { m_hDC = ::BeginPaint(hwnd_, &m_ps); }

CPaintDC::~CPaintDC() {
    // The handle is only dropped here, because EndPaint releases it through m_ps.
    Detach();
    ::EndPaint(hwnd_, &m_ps);
}

namespace afx {
// The thread's temporary fonts and contexts; called with the windows' DeleteTempMaps.
void DeleteTempGdiMaps() {
    t_tempFonts.clear();
    // Wrapped contexts have owned_ false, so destroying them leaves their handles alive.
    t_tempDCs.clear();
}
}  // namespace afx
