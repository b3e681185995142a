// The edit class: single and multi-line text with a selection, password, read-only, digits-only
// and case styles, a length limit, one level of undo, and the change notifications a real edit
// sends. Positions are byte offsets into the UTF-8 text and always fall on character starts.
#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

#include "platform/utf8.h"
#include "platform/win32/controls/ctlcommon.h"

namespace wnd {
namespace {

constexpr size_t kDefaultLimit = 0x7FFF;
// Stands in for a limit of 0 in EM_LIMITTEXT and caps larger ones.
constexpr size_t kMaxLimit = 0x7FFFFFFE;

struct EditState : CtlBase {
    std::string text;
    // The end of the selection that stays put, while caret is the end that moves. Either may come
    // first in the text; when they are equal nothing is selected.
    size_t anchor = 0;
    size_t caret = 0;
    size_t limit = kDefaultLimit;
    bool modified = false;
    char passwordChar = 0;
    bool canUndo = false;
    // The whole text before the last change, meaningful only while canUndo is set.
    std::string undoText;
    bool focused = false;
    // A mouse selection is under way and the control holds the capture.
    bool selecting = false;
    // Settled once in WM_CREATE from the parent's class; it decides which keys are handed to the
    // combo.
    bool inCombo = false;
};

bool Multiline(HWND hwnd) { return StyleOf(hwnd) & ES_MULTILINE; }

size_t SelStart(const EditState& s) { return std::min(s.anchor, s.caret); }
size_t SelEnd(const EditState& s) { return std::max(s.anchor, s.caret); }

// A line break counts as one character when moving through multi-line text.
size_t Next(const std::string& text, size_t pos) {
    // In "a\r\nb" position 1 leads to 3, never between the two bytes of the break.
    if (pos + 1 < text.size() && text[pos] == '\r' && text[pos + 1] == '\n') return pos + 2;
    return utf8::Next(text, pos);
}

size_t Prev(const std::string& text, size_t pos) {
    if (pos >= 2 && text[pos - 2] == '\r' && text[pos - 1] == '\n') return pos - 2;
    return utf8::Previous(text, pos);
}

// Searches backwards from the byte before pos, so a break that begins at pos does not count. In
// "ab\r\ncd" both 4 and 5 give 4. Position 0 is handled apart, because pos - 1 would wrap round.
size_t LineStart(const std::string& text, size_t pos) {
    size_t nl = pos == 0 ? std::string::npos : text.rfind('\n', pos - 1);
    return nl == std::string::npos ? 0 : nl + 1;
}

// Gives the position before the break, or the end of the text on the last line. The search runs
// forward from pos, so any place within the line will do.
size_t LineEnd(const std::string& text, size_t pos) {
    size_t nl = text.find("\r\n", pos);
    return nl == std::string::npos ? text.size() : nl;
}

// The first entry is always 0, so the list is never empty, even for an empty text. "ab\r\ncd"
// gives 0 and 4, and a break at the very end adds an empty last line.
std::vector<size_t> LineStarts(const std::string& text) {
    std::vector<size_t> starts{0};
    for (size_t pos = text.find("\r\n"); pos != std::string::npos; pos = text.find("\r\n", pos + 2)) starts.push_back(pos + 2);
    return starts;
}

size_t LineOf(const std::string& text, size_t pos) {
    auto starts = LineStarts(text);
    return static_cast<size_t>(std::upper_bound(starts.begin(), starts.end(), pos) - starts.begin()) - 1;
}

// Moves on by a number of characters, not bytes, and stops at end when the line is shorter.
size_t Advance(const std::string& text, size_t pos, size_t chars, size_t end) {
    while (chars-- > 0 && pos < end) pos = utf8::Next(text, pos);
    return std::min(pos, end);
}

// Turns a position given by the program into a usable one: negative becomes 0, too large becomes
// the end, and one inside a character goes back to its start.
size_t Clamp(const EditState& s, long pos) {
    if (pos < 0) return 0;
    return utf8::CharStart(s.text, std::min(static_cast<size_t>(pos), s.text.size()));
}

void Changed(HWND hwnd) {
    InvalidateRect(hwnd, nullptr, TRUE);
    NotifyParent(hwnd, EN_UPDATE);
    NotifyParent(hwnd, EN_CHANGE);
}

// All changes of the text by typing, deleting and replacing end here. It checks neither the limit
// nor the read-only style, so callers must do that first. The range must have from <= to, with
// both on character starts.
void Replace(HWND hwnd, EditState& s, size_t from, size_t to, const std::string& with) {
    // The old text is saved whole before the change, which gives one level of undo.
    s.undoText = s.text;
    s.canUndo = true;
    s.text.replace(from, to - from, with);
    s.anchor = s.caret = from + with.size();
    s.modified = true;
    // Comes last, so a parent that reads the text when notified finds the new text and caret.
    Changed(hwnd);
}

// Puts text in place of the selection. Typing is refused whole when it does not fit; text put
// by the program is cut to what fits. Either way the parent hears EN_MAXTEXT.
bool InsertText(HWND hwnd, EditState& s, std::string text, bool typed) {
    size_t from = SelStart(s), to = SelEnd(s);
    // The selected part is replaced, so it counts as free. With a limit of 10, 8 bytes of text and
    // 3 of them selected, the room is 5. The inner min gives a room of 0, not a wrapped number,
    // when the text is already longer than the limit.
    size_t room = s.limit - std::min(s.limit, s.text.size() - (to - from));
    if (text.size() > room) {
        NotifyParent(hwnd, EN_MAXTEXT);
        if (typed) return false;
        // Cuts at a character boundary, so slightly less than the room may be used.
        text.resize(utf8::BoundaryAtOrBelow(text, room));
    }
    // An empty text still has an effect when something is selected: it deletes the selection.
    if (text.empty() && from == to) return false;
    Replace(hwnd, s, from, to, text);
    return true;
}

// Treats every character as one average cell wide. Points above or left of the text count as its
// start, and points below the last line fall on that line. The lower bounds of 1 keep a font
// without a size from dividing by zero.
size_t PosFromPoint(HWND hwnd, const EditState& s, POINT p) {
    SIZE cell = FontCell(s.font);
    size_t start = 0, end = s.text.size();
    if (Multiline(hwnd)) {
        auto starts = LineStarts(s.text);
        size_t line = std::min<size_t>(static_cast<size_t>(std::max<LONG>(p.y, 0) / std::max<LONG>(cell.cy, 1)), starts.size() - 1);
        start = starts[line];
        end = LineEnd(s.text, start);
    }
    // Half a cell is added so that a click goes to the nearer gap between characters: with cells 8
    // wide, x = 11 gives column 1 and x = 12 gives column 2.
    size_t column = static_cast<size_t>(std::max<LONG>(p.x + cell.cx / 2, 0) / std::max<LONG>(cell.cx, 1));
    return Advance(s.text, start, column, end);
}

// Keeps the anchor when extending; otherwise the selection collapses to the new place. It does not
// redraw, which is left to the caller.
void MoveCaret(EditState& s, size_t pos, bool extend) {
    s.caret = pos;
    if (!extend) s.anchor = pos;
}

// Only spaces and line breaks end a word, so punctuation belongs to it. In "go to it" position 4
// selects 3 to 5; so does position 5, the space behind the word. Testing single bytes works
// because no byte of a longer UTF-8 character equals one of the separators.
void SelectWord(EditState& s, size_t pos) {
    auto isWord = [&](size_t i) { return i < s.text.size() && s.text[i] != ' ' && s.text[i] != '\r' && s.text[i] != '\n'; };
    size_t from = pos, to = pos;
    while (from > 0 && isWord(from - 1)) from = utf8::Previous(s.text, from);
    while (isWord(to)) to = utf8::Next(s.text, to);
    s.anchor = from;
    s.caret = to;
}

std::string Shown(HWND hwnd, const EditState& s) {
    if (!(StyleOf(hwnd) & ES_PASSWORD)) return s.text;
    // Repeats the mask once per character, so a letter of two bytes shows as one sign.
    return std::string(utf8::Count(s.text), s.passwordChar ? s.passwordChar : '*');
}

// Answers whether the key was used; false sends it on to DefWindowProcA. Keys that find nothing to
// do, such as Up on the first line, still count as used.
bool OnKeyDown(HWND hwnd, EditState& s, WPARAM key) {
    bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
    bool multi = Multiline(hwnd);
    switch (key) {
        case VK_LEFT:
            // Without Shift an arrow key first collapses the selection to its edge on that side,
            // without going a character further.
            if (!shift && s.anchor != s.caret) MoveCaret(s, SelStart(s), false);
            else MoveCaret(s, Prev(s.text, s.caret), shift);
            break;
        case VK_RIGHT:
            if (!shift && s.anchor != s.caret) MoveCaret(s, SelEnd(s), false);
            else MoveCaret(s, Next(s.text, s.caret), shift);
            break;
        case VK_HOME: MoveCaret(s, (ctrl || !multi) ? 0 : LineStart(s.text, s.caret), shift); break;
        case VK_END: MoveCaret(s, (ctrl || !multi) ? s.text.size() : LineEnd(s.text, s.caret), shift); break;
        case VK_UP:
        case VK_DOWN: {
            if (!multi) return false;
            auto starts = LineStarts(s.text);
            size_t line = LineOf(s.text, s.caret);
            // The column is counted in characters from the line's start and worked out afresh at
            // each key press, so after passing through a shorter line the caret keeps the shorter
            // column.
            size_t column = utf8::Count(s.text.substr(starts[line], s.caret - starts[line]));
            if (key == VK_UP ? line == 0 : line + 1 >= starts.size()) break;
            size_t target = key == VK_UP ? line - 1 : line + 1;
            MoveCaret(s, Advance(s.text, starts[target], column, LineEnd(s.text, starts[target])), shift);
            break;
        }
        case VK_DELETE:
            if (StyleOf(hwnd) & ES_READONLY) {
                MessageBeep(0);
                break;
            }
            if (s.anchor != s.caret)
                Replace(hwnd, s, SelStart(s), SelEnd(s), "");
            else if (s.caret < s.text.size())
                Replace(hwnd, s, s.caret, Next(s.text, s.caret), "");
            break;
        default: return false;
    }
    InvalidateRect(hwnd, nullptr, FALSE);
    return true;
}

void OnChar(HWND hwnd, EditState& s, uint32_t ch) {
    DWORD style = StyleOf(hwnd);
    bool multi = style & ES_MULTILINE;
    if (ch == 26) {  // Ctrl+Z
        SendMessageA(hwnd, EM_UNDO, 0, 0);
        return;
    }
    if (style & ES_READONLY) {
        MessageBeep(0);
        return;
    }
    // Deleting does not go through InsertText, since it cannot exceed the limit. Prev takes a
    // whole line break at once.
    if (ch == '\b') {
        if (s.anchor != s.caret)
            Replace(hwnd, s, SelStart(s), SelEnd(s), "");
        else if (s.caret > 0)
            Replace(hwnd, s, Prev(s.text, s.caret), s.caret, "");
        return;
    }
    if (ch == '\r' || ch == '\n') {
        // Enter is stored as both bytes because LineStarts and LineEnd look for that pair. A
        // single-line field ignores the key.
        if (multi) InsertText(hwnd, s, "\r\n", true);
        return;
    }
    if (ch == '\t' && multi) {
        InsertText(hwnd, s, "\t", true);
        return;
    }
    // Drops the remaining control characters, among them a tab typed into a single-line field.
    if (ch < 0x20 || ch == 0x7F) return;
    if ((style & ES_NUMBER) && (ch < '0' || ch > '9')) {
        MessageBeep(0);
        return;
    }
    // Only the letters a to z and A to Z change case here; others are entered as typed.
    if ((style & ES_UPPERCASE) && ch >= 'a' && ch <= 'z') ch -= 'a' - 'A';
    if ((style & ES_LOWERCASE) && ch >= 'A' && ch <= 'Z') ch += 'a' - 'A';
    char typed[4] = {};
    const size_t length = utf8::Encode(static_cast<char32_t>(ch), typed);
    if (length == 0) return;  // a surrogate or beyond U+10FFFF is no character
    InsertText(hwnd, s, std::string(typed, length), true);
}

}  // namespace

namespace {

// Creation, the text, the selection and the edit commands.
std::optional<LRESULT> OnTextMessage(HWND hwnd, const std::shared_ptr<EditState>& s, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE: {
            auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
            // The name may be a resource number instead of a pointer, which must not be read as a
            // string.
            if (cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) s->text = cs->lpszName;
            if (StyleOf(hwnd) & ES_PASSWORD) s->passwordChar = '*';
            char parentClass[32] = "";
            GetClassNameA(ParentOf(hwnd), parentClass, sizeof parentClass);
            s->inCombo = EqualNoCase(parentClass, "ComboBox");
            return 0;
        }
        case WM_SETTEXT:
            // The length limit is not applied here; it concerns InsertText only.
            s->text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
            s->anchor = s->caret = 0;
            s->modified = false;
            // The saved text belongs to the content just replaced, so it can no longer be undone
            // to.
            s->canUndo = false;
            InvalidateRect(hwnd, nullptr, TRUE);
            // Text set by the program is announced by single-line fields only.
            if (!Multiline(hwnd)) {
                NotifyParent(hwnd, EN_UPDATE);
                NotifyParent(hwnd, EN_CHANGE);
            }
            return TRUE;
        case WM_GETTEXT: return CopyToBuffer(s->text, reinterpret_cast<LPSTR>(lParam), static_cast<int>(wParam));
        case WM_GETTEXTLENGTH: return static_cast<LRESULT>(s->text.size());
        case WM_GETDLGCODE: {
            UINT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
            auto* msg = reinterpret_cast<const MSG*>(lParam);
            if (Multiline(hwnd)) {
                code |= DLGC_WANTALLKEYS;
                // Tab and Esc still work the dialog; Enter too unless the field wants it.
                if (msg && msg->message == WM_KEYDOWN &&
                    (msg->wParam == VK_TAB || msg->wParam == VK_ESCAPE ||
                     (msg->wParam == VK_RETURN && !(StyleOf(hwnd) & ES_WANTRETURN))))
                    code &= ~DLGC_WANTALLKEYS;
            }
            // The combo is asked about the same message, but only its DLGC_WANTMESSAGE bit is
            // taken over.
            if (s->inCombo) code |= static_cast<UINT>(SendMessageA(ParentOf(hwnd), WM_GETDLGCODE, wParam, lParam)) & DLGC_WANTMESSAGE;
            return code;
        }
        case EM_GETSEL: {
            size_t from = SelStart(*s), to = SelEnd(*s);
            if (wParam) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(from);
            if (lParam) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(to);
            // The result has 16 bits for each end: 2 and 5 give 0x00050002. Beyond 0xFFFF it is
            // -1, and only the two pointers carry the positions.
            return (from > 0xFFFF || to > 0xFFFF) ? -1 : MAKELRESULT(static_cast<WORD>(from), static_cast<WORD>(to));
        }
        case EM_SETSEL: {
            // Taken as int so that -1 is recognised whether the caller passed it in 32 or 64 bits.
            long start = static_cast<int>(wParam), end = static_cast<int>(lParam);
            // A start of -1 drops the selection and leaves the caret in place. A negative end
            // means the end of the text, so 0 and -1 select everything.
            if (start == -1) {
                s->anchor = s->caret;
            } else {
                s->anchor = Clamp(*s, start);
                s->caret = end < 0 ? s->text.size() : Clamp(*s, end);
            }
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        }
        case EM_REPLACESEL:
            if (lParam) InsertText(hwnd, *s, reinterpret_cast<LPCSTR>(lParam), false);
            return 0;
        // A text already longer than the new limit is kept as it is.
        case EM_LIMITTEXT: s->limit = wParam ? std::min<size_t>(wParam, kMaxLimit) : kMaxLimit; return 0;
        case EM_GETLIMITTEXT: return static_cast<LRESULT>(s->limit);
        case EM_GETMODIFY: return s->modified;
        case EM_SETMODIFY: s->modified = wParam != 0; return 0;
        case EM_SETPASSWORDCHAR:
            s->passwordChar = static_cast<char>(wParam);
            // Shown goes by the style bit, so the bit has to follow the character: 0 makes the
            // text readable again.
            SetStyleBits(hwnd, ES_PASSWORD, wParam ? ES_PASSWORD : 0);
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case EM_GETPASSWORDCHAR: return (StyleOf(hwnd) & ES_PASSWORD) ? static_cast<unsigned char>(s->passwordChar) : 0;
        case EM_SETREADONLY:
            SetStyleBits(hwnd, ES_READONLY, wParam ? ES_READONLY : 0);
            InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        case EM_CANUNDO: return s->canUndo;
        case EM_EMPTYUNDOBUFFER: s->canUndo = false; return 0;
        case EM_UNDO:
        case WM_UNDO: {
            if (!s->canUndo) return FALSE;
            // The two texts change places, so a second undo brings the change back: after "abc"
            // became "abcd", undo gives "abc" and another gives "abcd".
            std::string previous = std::exchange(s->text, s->undoText);
            s->undoText = previous;
            s->anchor = s->caret = std::min(s->caret, s->text.size());
            s->modified = true;
            Changed(hwnd);
            return TRUE;
        }
        case WM_CLEAR:
            if (!(StyleOf(hwnd) & ES_READONLY) && s->anchor != s->caret) Replace(hwnd, *s, SelStart(*s), SelEnd(*s), "");
            return 0;
        default: return std::nullopt;
    }
}

// Lines and the formatting rectangle.
std::optional<LRESULT> OnLineMessage(HWND hwnd, const std::shared_ptr<EditState>& s, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case EM_GETLINECOUNT: return Multiline(hwnd) ? static_cast<LRESULT>(LineStarts(s->text).size()) : 1;
        case EM_LINEINDEX: {
            auto starts = LineStarts(s->text);
            long line = static_cast<int>(wParam);
            if (line == -1) line = static_cast<long>(LineOf(s->text, s->caret));
            return (line >= 0 && static_cast<size_t>(line) < starts.size()) ? static_cast<LRESULT>(starts[static_cast<size_t>(line)]) : -1;
        }
        case EM_LINEFROMCHAR: {
            long pos = static_cast<int>(wParam);
            return static_cast<LRESULT>(LineOf(s->text, pos < 0 ? s->caret : Clamp(*s, pos)));
        }
        case EM_LINELENGTH: {
            long pos = static_cast<int>(wParam);
            size_t at = pos < 0 ? s->caret : Clamp(*s, pos);
            size_t start = LineStart(s->text, at);
            // Counts the bytes of the line without its break, whichever position in the line was
            // given.
            return static_cast<LRESULT>(LineEnd(s->text, start) - start);
        }
        case EM_GETLINE: {
            auto starts = LineStarts(s->text);
            size_t line = wParam;
            if (!lParam || line >= starts.size()) return 0;
            auto* buffer = reinterpret_cast<char*>(lParam);
            WORD size;
            // The caller puts the buffer's size into its first two bytes, so it is read before the
            // text overwrites it. No terminating null is written; the result tells the length.
            std::memcpy(&size, buffer, sizeof size);
            std::string text = s->text.substr(starts[line], LineEnd(s->text, starts[line]) - starts[line]);
            size_t n = utf8::BoundaryAtOrBelow(text, size);
            std::memcpy(buffer, text.data(), n);
            return static_cast<LRESULT>(n);
        }
        case EM_SCROLLCARET: return TRUE;
        case EM_GETRECT:
            if (lParam) GetClientRect(hwnd, reinterpret_cast<RECT*>(lParam));
            return 0;
        default: return std::nullopt;
    }
}

// Keys, mouse, focus and drawing.
std::optional<LRESULT> OnInputMessage(HWND hwnd, const std::shared_ptr<EditState>& s, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CHAR: OnChar(hwnd, *s, static_cast<uint32_t>(wParam)); return 0;
        case WM_KEYDOWN:
            // Inside a combo box the keys that work the list belong to the combo.
            if (s->inCombo && (wParam == VK_UP || wParam == VK_DOWN || wParam == VK_F4 || wParam == VK_PRIOR ||
                               wParam == VK_NEXT || wParam == VK_RETURN || wParam == VK_ESCAPE))
                return SendMessageA(ParentOf(hwnd), message, wParam, lParam);
            if (OnKeyDown(hwnd, *s, wParam)) return 0;
            return DefWindowProcA(hwnd, message, wParam, lParam);
        case WM_SYSKEYDOWN:
            if (s->inCombo && (wParam == VK_UP || wParam == VK_DOWN)) return SendMessageA(ParentOf(hwnd), message, wParam, lParam);
            return DefWindowProcA(hwnd, message, wParam, lParam);
        case WM_LBUTTONDOWN: {
            // The focus comes first, so that the parent's EN_SETFOCUS handling is over before the
            // click places the caret.
            if (GetFocus() != hwnd) SetFocus(hwnd);
            size_t pos = PosFromPoint(hwnd, *s, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            MoveCaret(*s, pos, (wParam & MK_SHIFT) != 0);
            s->selecting = true;
            // With the capture, moves and the button's release still arrive when the pointer
            // leaves the control.
            SetCapture(hwnd);
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        }
        case WM_MOUSEMOVE:
            if (s->selecting) {
                // Only the caret follows the pointer; the anchor stays where the button went down.
                s->caret = PosFromPoint(hwnd, *s, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
                InvalidateRect(hwnd, nullptr, FALSE);
            }
            return 0;
        case WM_LBUTTONUP:
            if (s->selecting) {
                // Cleared before the release, which itself brings WM_CAPTURECHANGED.
                s->selecting = false;
                ReleaseCapture();
            }
            return 0;
        case WM_LBUTTONDBLCLK:
            SelectWord(*s, PosFromPoint(hwnd, *s, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}));
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case WM_CAPTURECHANGED: s->selecting = false; return 0;
        case WM_SETFOCUS:
            s->focused = true;
            InvalidateRect(hwnd, nullptr, FALSE);
            NotifyParent(hwnd, EN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            s->focused = false;
            // A drag ends with the focus, or the control would keep the capture.
            if (s->selecting) {
                s->selecting = false;
                ReleaseCapture();
            }
            InvalidateRect(hwnd, nullptr, FALSE);
            NotifyParent(hwnd, EN_KILLFOCUS);
            return 0;
        case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
        case WM_ERASEBKGND: return 1;
        case WM_PAINT: {
            // Read-only and disabled fields ask the parent for the colours of static text.
            bool grey = (StyleOf(hwnd) & ES_READONLY) || !IsWindowEnabled(hwnd);
            PaintText(hwnd, *s, grey ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT, Shown(hwnd, *s),
                      DT_NOPREFIX | (Multiline(hwnd) ? DT_WORDBREAK : DT_SINGLELINE));
            return 0;
        }
        default: return std::nullopt;
    }
}

}  // namespace

LRESULT CALLBACK EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) SetControlState(hwnd, std::make_shared<EditState>());
    // The handlers share this pointer, so the state lasts until the message is done even if the
    // window is destroyed by a parent it notifies.
    auto s = StateOf<EditState>(hwnd);
    if (!s) return DefWindowProcA(hwnd, message, wParam, lParam);
    LRESULT result;
    if (HandleFontMessage(*s, hwnd, message, wParam, lParam, &result)) return result;
    // The handlers are tried in turn until one answers. An empty optional means the message is not
    // theirs, while 0 is a real answer and ends the search.
    for (auto handle : {OnTextMessage, OnLineMessage, OnInputMessage})
        if (std::optional<LRESULT> handled = handle(hwnd, s, message, wParam, lParam)) return *handled;
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace wnd
