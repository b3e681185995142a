// The tree view control: a hierarchy of items with texts, images, states and data (texts, images
// and child counts may be supplied by the parent on demand, TVN_GETDISPINFO), one selected item
// (the caret), a drop highlight, expanding and collapsing, sorting, label editing, scrolling by rows,
// drag images, and the notifications of the system's control.
//
// Geometry: a row is max(font cell, image) + 2 pixels high. An item of level n (roots are level 0)
// starts n indents from the left, one more with TVS_LINESATROOT and lines or buttons; the indent
// before it holds its expand button, then come its state image, its image and its label, the text
// with 2 pixels each side. Scroll bars do not come and go with the contents.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/win32/commctrl.h"
#include "platform/win32/controls/ctlcommon.h"

namespace wnd {
namespace {

// Keeps the items in a map from handle to Node, with their order held in the root list and the
// child lists, and answers the tree view messages from it. TreeViewProc offers a message to the
// font helper, then to the label edit session, then to the kRoutes table. Rows are not stored:
// VisibleOrder derives them from the expanded flags, and PartsOf and HitTest turn rows into pixels
// and back. Notifications run the parent's code, which may delete items or the window in the
// middle of an operation, so a node must be looked up again by handle after one.
constexpr UINT_PTR kEditTimer = 0x5456;  // the delay before a click on the caret's label edits it
constexpr int kDefaultIndent = 19;
// Size of the buffer lent to the parent for a text on demand, terminator included.
constexpr size_t kDispText = 512;
constexpr int kLabelPadding = 2;

// Items are linked by handle, not by pointer, so a link to a deleted item fails in Find instead of
// dangling. A handle stands in one list, its parent's children or the roots, and the parent field
// must agree with that list.
struct Node {
    HTREEITEM parent = nullptr;  // null for a root item
    std::vector<HTREEITEM> children;
    std::string text;
    // While this is set the text field is not used, and TextOf asks the parent.
    bool textCallback = false;
    int image = 0;
    int selectedImage = 0;
    // TVIS_ flags, with the overlay image index in bits 8 to 11 and the state image index in bits
    // 12 to 15.
    UINT state = 0;
    LPARAM param = 0;
    int childrenFlag = 0;   // cChildren as given: I_CHILDRENCALLBACK, 0 or 1
    // Until cChildren has been given, the real child list decides whether the item has children.
    bool childrenSet = false;
};

enum class Press { None, Left, Right };

// The caret, dropTarget and pressItem handles are cleared by Delete as their nodes go. Select
// moves the TVIS_SELECTED and TVIS_DROPHILITED bits together with caret and dropTarget, so these
// two fields should be changed through it.
struct TreeState : CtlBase {
    std::map<HTREEITEM, Node> nodes;
    std::vector<HTREEITEM> roots;
    HTREEITEM caret = nullptr;
    HTREEITEM dropTarget = nullptr;
    int top = 0;  // the first visible row
    int scrollX = 0;
    int indent = kDefaultIndent;
    int itemHeight = 0;  // 0: from the font and images
    HIMAGELIST images = nullptr;
    HIMAGELIST stateImages = nullptr;
    COLORREF background = CLR_NONE;  // CLR_NONE (-1): the system's window colour
    COLORREF textColor = CLR_NONE;
    bool hasFocus = false;
    // The button of a press that may still become a click or a drag. It returns to None once that
    // is settled or the capture is lost.
    Press press = Press::None;
    POINT pressAt{};
    HTREEITEM pressItem = nullptr;
    // Hit flags from the moment of the press, so that the click at release acts on the part that
    // was pressed.
    UINT pressFlags = 0;
    LabelEditSession<HTREEITEM> labels{kEditTimer, nullptr};
};

using State = std::shared_ptr<TreeState>;

// One counter serves the tree views of the whole process, giving 0x100000, 0x100010, 0x100020 and
// so on. A deleted item's handle is not given to the next item, so a stale handle finds nothing
// instead of a stranger.
HTREEITEM NewHandle() {
    static std::atomic<uintptr_t> next{0x100000};
    return reinterpret_cast<HTREEITEM>(next.fetch_add(16));
}

// Null, TVI_ROOT and deleted handles are not keys of the map, so they all give nullptr. A map node
// stays at its address until it is erased, so inserting other items does not spoil a pointer from
// here, but deleting this one does.
Node* Find(TreeState& s, HTREEITEM item) {
    auto it = s.nodes.find(item);
    return it == s.nodes.end() ? nullptr : &it->second;
}

// The top level has two spellings in messages; in the nodes it is always a null parent.
bool IsRootParent(HTREEITEM parent) { return !parent || parent == TVI_ROOT; }

// A handle that is not found falls back to the root list, which is how a null parent reaches it.
// Callers must therefore reject unknown parents first, as Insert and the sort messages do.
std::vector<HTREEITEM>& Siblings(TreeState& s, HTREEITEM parent) {
    if (Node* p = Find(s, parent)) return p->children;
    return s.roots;
}

// Counts the steps up to a root: a root gives 0, its child 1. An unknown item gives 0 as well.
int Level(TreeState& s, HTREEITEM item) {
    int level = 0;
    for (Node* n = Find(s, item); n && n->parent; n = Find(s, n->parent)) ++level;
    return level;
}

// Strict: an item is not its own ancestor, so callers that mean the whole subtree compare the item
// itself too.
bool IsAncestor(TreeState& s, HTREEITEM ancestor, HTREEITEM item) {
    for (Node* n = Find(s, item); n; n = Find(s, n->parent))
        if (n->parent == ancestor) return true;
    return false;
}

// A height set by the program wins over the computed one. With a 16 pixel font cell and 18 pixel
// images the computed height is 20. VisibleCount and HitTest divide by the result, so it must stay
// above zero.
int ItemHeight(const TreeState& s) {
    if (s.itemHeight > 0) return s.itemHeight;
    return std::max({static_cast<int>(FontCell(s.font).cy), static_cast<int>(ImageListSize(s.images).cy),
                     static_cast<int>(ImageListSize(s.stateImages).cy)}) + 2;
}

// ---- The parent's part: texts, images and child counts on demand ----------------------------------------

void AskParent(HWND hwnd, TreeState& s, HTREEITEM item, UINT mask, TVITEMA* out, char* buffer) {
    // When the item is gone, out is left as it was, which is why callers pass a zeroed answer.
    Node* n = Find(s, item);
    if (!n) return;
    NMTVDISPINFOA info{};
    info.item.mask = mask;
    info.item.hItem = item;
    info.item.state = n->state;
    info.item.lParam = n->param;
    info.item.pszText = buffer;
    // No buffer is lent when only an image or a child count is wanted, so the size must be 0 then.
    info.item.cchTextMax = buffer ? static_cast<int>(kDispText) : 0;
    SendNotify(hwnd, &info.hdr, TVN_GETDISPINFOA);
    *out = info.item;
    // TVIF_DI_SETITEM means that the parent wants its answer kept, so that it need not be asked
    // again. The node is found anew because the parent may have deleted it during the call.
    if (!(info.item.mask & TVIF_DI_SETITEM) || !(n = Find(s, item))) return;
    if ((mask & TVIF_TEXT) && info.item.pszText) {
        n->text = info.item.pszText;
        n->textCallback = false;
    }
    if (mask & TVIF_IMAGE) n->image = info.item.iImage;
    if (mask & TVIF_SELECTEDIMAGE) n->selectedImage = info.item.iSelectedImage;
    if (mask & TVIF_CHILDREN) n->childrenFlag = info.item.cChildren;
}

// Returns a copy, so the text outlives the node and the parent's buffer. With a callback text this
// sends a notification, after which node pointers held by the caller may no longer be good.
std::string TextOf(HWND hwnd, TreeState& s, HTREEITEM item) {
    Node* n = Find(s, item);
    if (!n) return {};
    if (!n->textCallback) return n->text;
    // Starts empty, so a parent that does not answer yields an empty text.
    char buffer[kDispText] = "";
    TVITEMA answer{};
    AskParent(hwnd, s, item, TVIF_TEXT, &answer, buffer);
    if (!answer.pszText || answer.pszText == LPSTR_TEXTCALLBACKA) return {};
    // The parent may fill the lent buffer or point pszText at a string of its own. The length is
    // bounded in both cases, by 512 for the lent buffer and by 0x7FFF for the parent's string.
    return std::string(answer.pszText, strnlen(answer.pszText, answer.pszText == buffer ? kDispText : 0x7FFF));
}

// May ask the parent, like TextOf. An unanswered request gives image 0, since the request starts
// zeroed; an unknown item gives -1.
int ImageOf(HWND hwnd, TreeState& s, HTREEITEM item, bool selected) {
    Node* n = Find(s, item);
    if (!n) return -1;
    int image = selected ? n->selectedImage : n->image;
    if (image != I_IMAGECALLBACK) return image;
    TVITEMA answer{};
    AskParent(hwnd, s, item, selected ? TVIF_SELECTEDIMAGE : TVIF_IMAGE, &answer, nullptr);
    return selected ? answer.iSelectedImage : answer.iImage;
}

// A given cChildren overrides the real list. With 1 and no children yet, the item still has a
// button and can be expanded, which lets the parent insert the children during TVN_ITEMEXPANDING;
// with 0 it counts as childless.
bool HasChildren(HWND hwnd, TreeState& s, HTREEITEM item) {
    Node* n = Find(s, item);
    if (!n) return false;
    if (!n->childrenSet) return !n->children.empty();
    if (n->childrenFlag != I_CHILDRENCALLBACK) return n->childrenFlag > 0;
    TVITEMA answer{};
    AskParent(hwnd, s, item, TVIF_CHILDREN, &answer, nullptr);
    return answer.cChildren > 0;
}

// ---- Order ----------------------------------------------------------------------------------------------------

// The items a person can see by scrolling: roots, and the children of expanded items.
std::vector<HTREEITEM> VisibleOrder(TreeState& s) {
    std::vector<HTREEITEM> out;
    // Items are pushed in reverse so that the first one is popped first. With roots A and B, and A
    // expanded over C and D, the stack goes from B, A to B, D, C, and the order comes out as A, C,
    // D, B.
    std::vector<HTREEITEM> stack(s.roots.rbegin(), s.roots.rend());
    while (!stack.empty()) {
        HTREEITEM item = stack.back();
        stack.pop_back();
        out.push_back(item);
        Node* n = Find(s, item);
        if (n && (n->state & TVIS_EXPANDED)) stack.insert(stack.end(), n->children.rbegin(), n->children.rend());
    }
    return out;
}

// Whether every parent of the item is expanded.
bool IsShown(TreeState& s, HTREEITEM item) {
    Node* n = Find(s, item);
    if (!n) return false;
    // The walk starts at the parent: whether the item itself is expanded does not matter to its
    // own visibility.
    for (Node* p = Find(s, n->parent); p; p = Find(s, p->parent))
        if (!(p->state & TVIS_EXPANDED)) return false;
    return true;
}

// The neighbours of a shown item in the visible order, found from the hierarchy around it rather
// than from the whole order, so that walking the visible items stays linear.
HTREEITEM NextShown(TreeState& s, HTREEITEM item) {
    // The item must exist, as there is no null check. NextItem makes sure of it with IsShown,
    // which fails for unknown items.
    Node* n = Find(s, item);
    if ((n->state & TVIS_EXPANDED) && !n->children.empty()) return n->children.front();
    // With nothing shown below the item, climb until some ancestor, or the item itself, has a next
    // sibling. Past the last root the parent is null, Find fails and the walk ends.
    for (HTREEITEM at = item; Find(s, at); at = Find(s, at)->parent) {
        std::vector<HTREEITEM>& siblings = Siblings(s, Find(s, at)->parent);
        auto it = std::find(siblings.begin(), siblings.end(), at);
        if (it != siblings.end() && it + 1 != siblings.end()) return *(it + 1);
    }
    return nullptr;
}

// The reverse of NextShown: a first child is preceded by its parent, and any other item by the
// deepest last shown descendant of its previous sibling. For a first root the parent is null, so
// the result is null. The item must exist.
HTREEITEM PreviousShown(TreeState& s, HTREEITEM item) {
    Node* n = Find(s, item);
    std::vector<HTREEITEM>& siblings = Siblings(s, n->parent);
    auto it = std::find(siblings.begin(), siblings.end(), item);
    if (it == siblings.begin() || it == siblings.end()) return n->parent;
    HTREEITEM at = *(it - 1);
    // The last shown item below the previous sibling.
    for (Node* a = Find(s, at); a && (a->state & TVIS_EXPANDED) && !a->children.empty(); a = Find(s, at)) at = a->children.back();
    return at;
}

// The row counts from the top of the whole order, not of the window. It is -1 for an item that is
// unknown or hidden under a collapsed parent.
int RowOf(TreeState& s, HTREEITEM item) {
    auto order = VisibleOrder(s);
    auto it = std::find(order.begin(), order.end(), item);
    return it == order.end() ? -1 : static_cast<int>(it - order.begin());
}

// Whole rows only: a client area 100 pixels high with 18 pixel rows gives 5, although part of a
// sixth shows. Callers that page by it raise it to at least 1.
int VisibleCount(HWND hwnd, const TreeState& s) { return std::max(0, static_cast<int>(ClientRect(hwnd).bottom) / ItemHeight(s)); }

void ClampScroll(HWND hwnd, TreeState& s) {
    int count = static_cast<int>(VisibleOrder(s).size());
    // With 20 rows and 5 visible, top may go from 0 to 15. Taking at least one visible row keeps
    // top on a real row when the window is lower than a row.
    s.top = std::clamp(s.top, 0, std::max(0, count - std::max(VisibleCount(hwnd, s), 1)));
    if (s.scrollX < 0) s.scrollX = 0;
}

// The distance may overshoot either way, as the clamp cuts it to the range. The window is
// repainted only if the top row really changed.
void ScrollRows(HWND hwnd, TreeState& s, int rows) {
    int old = s.top;
    s.top += rows;
    ClampScroll(hwnd, s);
    if (s.top != old) InvalidateRect(hwnd, nullptr, TRUE);
}

// ---- Geometry -------------------------------------------------------------------------------------------------

bool HasRootColumn(HWND hwnd) {
    DWORD style = StyleOf(hwnd);
    return (style & TVS_LINESATROOT) && (style & (TVS_HASLINES | TVS_HASBUTTONS));
}

// Client coordinates with both scroll positions already taken off, so they can be negative or lie
// outside the window.
struct ItemParts {
    int top, bottom;
    int buttonLeft;  // the indent that holds the item's button; left of it is plain indent
    RECT state, icon, label;
};

// The row is passed in because finding it means walking the whole order. Measuring the label may
// ask the parent for its text.
ItemParts PartsOf(HWND hwnd, TreeState& s, HTREEITEM item, int row) {
    ItemParts p;
    p.top = (row - s.top) * ItemHeight(s);
    p.bottom = p.top + ItemHeight(s);
    // An item of level 2 with a root column, an indent of 19 and no scrolling starts at 57, and
    // its button column at 38. Without the root column a root starts at 0 and its button column at
    // -19, out of reach of the mouse.
    int x = (Level(s, item) + (HasRootColumn(hwnd) ? 1 : 0)) * s.indent - s.scrollX;
    p.buttonLeft = x - s.indent;
    int stateWidth = static_cast<int>(ImageListSize(s.stateImages).cx);
    p.state = RECT{x, p.top, x + stateWidth, p.bottom};
    x += stateWidth;
    p.icon = RECT{x, p.top, x + static_cast<int>(ImageListSize(s.images).cx), p.bottom};
    int textWidth = static_cast<int>(TextExtent(s.font, TextOf(hwnd, s, item)).cx);
    p.label = RECT{p.icon.right, p.top, p.icon.right + textWidth + 2 * kLabelPadding, p.bottom};
    return p;
}

TVHITTESTINFO HitTest(HWND hwnd, TreeState& s, POINT pt) {
    TVHITTESTINFO hit{pt, 0, nullptr};
    RECT client = ClientRect(hwnd);
    // Outside the client area the answer is only the direction, and two flags can combine, as
    // above and to the left. No item is looked for then.
    if (pt.y < 0) hit.flags |= TVHT_ABOVE;
    if (pt.y >= client.bottom) hit.flags |= TVHT_BELOW;
    if (pt.x < 0) hit.flags |= TVHT_TOLEFT;
    if (pt.x >= client.right) hit.flags |= TVHT_TORIGHT;
    if (hit.flags) return hit;
    auto order = VisibleOrder(s);
    // With top at 3 and rows 18 pixels high, y = 40 falls in row 3 + 2 = 5.
    int row = s.top + pt.y / ItemHeight(s);
    if (row < 0 || row >= static_cast<int>(order.size())) {
        hit.flags = TVHT_NOWHERE;
        return hit;
    }
    HTREEITEM item = order[static_cast<size_t>(row)];
    ItemParts p = PartsOf(hwnd, s, item, row);
    hit.hItem = item;
    // The parts are tested from left to right, so each test needs only the right edge of its part.
    // The order of the branches matters.
    if (pt.x < p.state.left) {
        // Only the last indent before the item can hold the button. HasChildren comes last because
        // it may send a notification to the parent.
        bool button = pt.x >= p.buttonLeft && (StyleOf(hwnd) & TVS_HASBUTTONS) && HasChildren(hwnd, s, item);
        hit.flags = button ? TVHT_ONITEMBUTTON : TVHT_ONITEMINDENT;
    } else if (pt.x < p.state.right && s.stateImages) {
        hit.flags = TVHT_ONITEMSTATEICON;
    } else if (pt.x < p.icon.right && s.images) {
        hit.flags = TVHT_ONITEMICON;
    } else if (pt.x < p.label.right) {
        hit.flags = TVHT_ONITEMLABEL;
    } else {
        hit.flags = TVHT_ONITEMRIGHT;
    }
    return hit;
}

// ---- Notifications ----------------------------------------------------------------------------------------------

void Describe(TreeState& s, HTREEITEM item, TVITEMA* out) {
    *out = TVITEMA{};
    // A null or unknown item leaves the structure zeroed, with no valid fields in its mask.
    Node* n = Find(s, item);
    if (!n) return;
    out->mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM | TVIF_TEXT;
    out->hItem = item;
    out->state = n->state;
    out->stateMask = 0xFFFF;
    out->lParam = n->param;
    // Points into the node without copying, so the description is good only while the node lives
    // and its text is unchanged.
    out->pszText = n->textCallback ? LPSTR_TEXTCALLBACKA : n->text.data();
}

// Returns the parent's answer; for the TVN_ITEMEXPANDING and TVN_SELCHANGING codes the callers
// take nonzero as a refusal. Both descriptions point into nodes that the parent may delete during
// the call.
LRESULT NotifyTree(HWND hwnd, TreeState& s, UINT code, UINT action, HTREEITEM oldItem, HTREEITEM newItem, POINT pt = {}) {
    NMTREEVIEWA note{};
    note.action = action;
    Describe(s, oldItem, &note.itemOld);
    Describe(s, newItem, &note.itemNew);
    note.ptDrag = pt;
    return SendNotify(hwnd, &note.hdr, code);
}

LRESULT NotifySimple(HWND hwnd, UINT code) {
    NMHDR note{};
    return SendNotify(hwnd, &note, code);
}

// ---- Expanding and selecting --------------------------------------------------------------------------------------

BOOL Select(HWND hwnd, const State& s, UINT which, HTREEITEM item, UINT cause);

// Expanding sends TVN_ITEMEXPANDING and TVN_ITEMEXPANDED when a person asks, and the first time
// the program does (until TVE_COLLAPSERESET); collapsing by the program is silent.
BOOL Expand(HWND hwnd, const State& s, HTREEITEM item, UINT action, bool byUser) {
    Node* n = Find(*s, item);
    if (!n) return FALSE;
    // Keeps the two action bits and drops modifiers: TVE_COLLAPSE with TVE_COLLAPSERESET, 0x8001,
    // becomes 1, plain TVE_COLLAPSE.
    UINT kind = action & TVE_TOGGLE;
    if (kind == TVE_TOGGLE) kind = (n->state & TVIS_EXPANDED) ? TVE_COLLAPSE : TVE_EXPAND;
    if (kind == TVE_EXPAND) {
        // Already expanded counts as success and sends nothing, which lets EnsureVisible call this
        // for each parent without checking.
        if (n->state & TVIS_EXPANDED) return TRUE;
        if (!HasChildren(hwnd, *s, item)) return FALSE;
        bool notify = byUser || !(Find(*s, item)->state & TVIS_EXPANDEDONCE);
        if (notify && NotifyTree(hwnd, *s, TVN_ITEMEXPANDINGA, TVE_EXPAND, nullptr, item)) return FALSE;
        // The parent may have inserted or deleted items while handling the notification, so the
        // old pointer cannot be used.
        if (!(n = Find(*s, item))) return FALSE;
        // TVIS_EXPANDEDONCE is set only when the parent was told; it is what silences later
        // expansions by the program.
        n->state |= TVIS_EXPANDED | (notify ? TVIS_EXPANDEDONCE : 0u);
        InvalidateRect(hwnd, nullptr, TRUE);
        if (notify) NotifyTree(hwnd, *s, TVN_ITEMEXPANDEDA, TVE_EXPAND, nullptr, item);
        return TRUE;
    }
    if (kind != TVE_COLLAPSE || !(n->state & TVIS_EXPANDED)) return FALSE;
    if (byUser && NotifyTree(hwnd, *s, TVN_ITEMEXPANDINGA, TVE_COLLAPSE, nullptr, item)) return FALSE;
    if (!(n = Find(*s, item))) return FALSE;
    n->state &= ~TVIS_EXPANDED;
    if (action & TVE_COLLAPSERESET) n->state &= ~TVIS_EXPANDEDONCE;
    // Fewer rows remain after the collapse, so top may now lie past the end.
    ClampScroll(hwnd, *s);
    InvalidateRect(hwnd, nullptr, TRUE);
    if (byUser) NotifyTree(hwnd, *s, TVN_ITEMEXPANDEDA, TVE_COLLAPSE, nullptr, item);
    // A caret hidden by the collapse moves up to the collapsed item.
    if (s->caret && IsAncestor(*s, item, s->caret)) Select(hwnd, s, TVGN_CARET, item, TVC_UNKNOWN);
    return TRUE;
}

BOOL EnsureVisible(HWND hwnd, const State& s, HTREEITEM item) {
    if (!Find(*s, item)) return FALSE;
    // Collected before the first expansion, because each one may notify the parent and change the
    // tree.
    std::vector<HTREEITEM> chain;
    for (Node* n = Find(*s, item); n && n->parent; n = Find(*s, n->parent)) chain.push_back(n->parent);
    // The chain was built from the item upwards, so walking it backwards opens the outermost
    // parent first.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) Expand(hwnd, s, *it, TVE_EXPAND, false);
    int row = RowOf(*s, item);
    // Still hidden when some parent would not open, for example because TVN_ITEMEXPANDING was
    // refused.
    if (row < 0) return FALSE;
    int perPage = std::max(VisibleCount(hwnd, *s), 1);
    // Scrolls by the least amount. With top at 10 and 5 rows a page, row 7 scrolls by -3 and
    // becomes the first, while row 17 scrolls by 17 - 5 + 1 - 10 = 3 and becomes the last.
    if (row < s->top)
        ScrollRows(hwnd, *s, row - s->top);
    else if (row >= s->top + perPage)
        ScrollRows(hwnd, *s, row - perPage + 1 - s->top);
    return TRUE;
}

// A null item is valid for the caret and the drop highlight and clears them. An unknown handle is
// refused before anything is sent.
BOOL Select(HWND hwnd, const State& s, UINT which, HTREEITEM item, UINT cause) {
    if (item && !Find(*s, item)) return FALSE;
    switch (which) {
        case TVGN_CARET: {
            HTREEITEM previous = s->caret;
            // Selecting the caret again only brings it into view, with no selection notifications.
            if (previous == item) {
                if (item) EnsureVisible(hwnd, s, item);
                return TRUE;
            }
            // A nonzero answer keeps the old selection. After consent the new item is looked up
            // once more, as the parent may have deleted it.
            if (NotifyTree(hwnd, *s, TVN_SELCHANGINGA, cause, previous, item)) return FALSE;
            if (item && !Find(*s, item)) return FALSE;
            // Uses the present caret and not previous, since the parent may have moved the
            // selection during the notification; otherwise two nodes could keep TVIS_SELECTED.
            if (Node* old = Find(*s, s->caret)) old->state &= ~TVIS_SELECTED;
            s->caret = item;
            if (Node* now = Find(*s, item)) now->state |= TVIS_SELECTED;
            if (item) EnsureVisible(hwnd, s, item);
            InvalidateRect(hwnd, nullptr, TRUE);
            // EnsureVisible can notify as well, so the previous item is described only if it still
            // exists.
            NotifyTree(hwnd, *s, TVN_SELCHANGEDA, cause, Find(*s, previous) ? previous : nullptr, s->caret);
            return TRUE;
        }
        case TVGN_DROPHILITE:
            if (Node* old = Find(*s, s->dropTarget)) old->state &= ~TVIS_DROPHILITED;
            s->dropTarget = item;
            if (Node* now = Find(*s, item)) now->state |= TVIS_DROPHILITED;
            InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        case TVGN_FIRSTVISIBLE: {
            if (!EnsureVisible(hwnd, s, item)) return FALSE;
            // ClampScroll limits this: an item on the last page is brought into view but cannot
            // become the top row.
            ScrollRows(hwnd, *s, RowOf(*s, item) - s->top);
            return TRUE;
        }
        default: return FALSE;
    }
}

// ---- Items ------------------------------------------------------------------------------------------------------

void Apply(Node& n, const TVITEMA& in) {
    // Only fields named in the mask change. A callback text or a null pointer leaves the stored
    // text empty.
    if (in.mask & TVIF_TEXT) {
        n.textCallback = in.pszText == LPSTR_TEXTCALLBACKA;
        n.text = !n.textCallback && in.pszText ? in.pszText : "";
    }
    if (in.mask & TVIF_IMAGE) n.image = in.iImage;
    if (in.mask & TVIF_SELECTEDIMAGE) n.selectedImage = in.iSelectedImage;
    // Bits outside stateMask survive: state 0x0042 with new state 0x2000 and mask 0xF000 becomes
    // 0x2042.
    if (in.mask & TVIF_STATE) n.state = (n.state & ~in.stateMask) | (in.state & in.stateMask);
    if (in.mask & TVIF_PARAM) n.param = in.lParam;
    if (in.mask & TVIF_CHILDREN) {
        n.childrenFlag = in.cChildren;
        n.childrenSet = true;
    }
}

// The node is filled in first and enters the tree only at the end, so a text request sent while
// sorting never sees a half-inserted item. An unknown parent gives a null handle and changes
// nothing.
HTREEITEM Insert(HWND hwnd, TreeState& s, const TVINSERTSTRUCTA& in) {
    HTREEITEM parent = IsRootParent(in.hParent) ? nullptr : in.hParent;
    if (parent && !Find(s, parent)) return nullptr;
    Node node;
    node.parent = parent;
    Apply(node, in.item);
    HTREEITEM handle = NewHandle();
    std::vector<HTREEITEM>& siblings = Siblings(s, parent);
    // The end of the list is the default; it also serves for an hInsertAfter that is not among
    // these siblings.
    size_t at = siblings.size();
    if (in.hInsertAfter == TVI_FIRST) {
        at = 0;
    } else if (in.hInsertAfter == TVI_SORT) {
        // Before the first sibling whose text sorts after the new one.
        std::string text = node.textCallback ? std::string() : node.text;
        for (at = 0; at < siblings.size(); ++at)
            if (CompareNoCase(TextOf(hwnd, s, siblings[at]), text) > 0) break;
    } else if (in.hInsertAfter != TVI_LAST) {
        auto it = std::find(siblings.begin(), siblings.end(), in.hInsertAfter);
        if (it != siblings.end()) at = static_cast<size_t>(it - siblings.begin()) + 1;
    }
    std::vector<HTREEITEM>& place = Siblings(s, parent);  // the parent's texts may have been asked for
    // The parent may have removed siblings while it was asked for texts, which would leave the
    // position past the end.
    at = std::min(at, place.size());
    place.insert(place.begin() + static_cast<long>(at), handle);
    s.nodes.emplace(handle, std::move(node));
    InvalidateRect(hwnd, nullptr, TRUE);
    return handle;
}

// Takes a list of the whole subtree before Delete starts sending notifications, so that Delete
// does not iterate over child lists it is changing.
void Collect(TreeState& s, HTREEITEM item, std::vector<HTREEITEM>& out) {
    Node* n = Find(s, item);
    if (!n) return;
    for (HTREEITEM c : n->children) Collect(s, c, out);
    out.push_back(item);  // children first, as the system tells of them
}

BOOL EndEdit(HWND hwnd, const State& s, bool save);

// Works in three stages: choose the next caret while the siblings are still there, end an edit
// inside the doomed part, then remove node by node with a notification for each. TVI_ROOT or null
// empties the tree; an unknown item gives FALSE.
BOOL Delete(HWND hwnd, const State& s, HTREEITEM item) {
    std::vector<HTREEITEM> tops;
    if (IsRootParent(item))
        tops = s->roots;
    else if (Find(*s, item))
        tops = {item};
    else
        return FALSE;
    // The caret, when it goes, passes to the next sibling, else the parent, else the previous one.
    HTREEITEM newCaret = nullptr;
    bool caretGoes = false;
    for (HTREEITEM t : tops)
        if (s->caret == t || (s->caret && IsAncestor(*s, t, s->caret))) caretGoes = true;
    // Among roots A, B and C, deleting B picks C and deleting C picks B. The last child of a
    // parent picks the parent, even if it has a previous sibling. When the whole tree goes there
    // is nothing to pick.
    if (caretGoes && !IsRootParent(item)) {
        Node* n = Find(*s, item);
        std::vector<HTREEITEM>& siblings = Siblings(*s, n->parent);
        auto it = std::find(siblings.begin(), siblings.end(), item);
        if (it + 1 != siblings.end())
            newCaret = *(it + 1);
        else if (n->parent)
            newCaret = n->parent;
        else if (it != siblings.begin())
            newCaret = *(it - 1);
    }
    // The edit is abandoned before the nodes go, so TVN_ENDLABELEDIT can still describe the item.
    HTREEITEM edited = s->labels.Edited();
    if (s->labels.Editing() && (std::find(tops.begin(), tops.end(), edited) != tops.end() ||
                                std::any_of(tops.begin(), tops.end(), [&](HTREEITEM t) { return IsAncestor(*s, t, edited); })))
        EndEdit(hwnd, s, false);
    for (HTREEITEM t : tops) {
        std::vector<HTREEITEM> gone;
        Collect(*s, t, gone);
        for (HTREEITEM g : gone) {
            // An earlier notification may have made the parent delete this item itself.
            if (!Find(*s, g)) continue;
            // Sent while the node still exists, so that the parent receives its lParam and can
            // free what belongs to it.
            NotifyTree(hwnd, *s, TVN_DELETEITEMA, 0, g, nullptr);
            Node* n = Find(*s, g);
            if (!n) continue;
            // Handle and node go together: a handle left in a list without a node would still take
            // up a row in VisibleOrder.
            std::vector<HTREEITEM>& siblings = Siblings(*s, n->parent);
            siblings.erase(std::remove(siblings.begin(), siblings.end(), g), siblings.end());
            s->nodes.erase(g);
            // Remaining references to the item are cleared at once, before the next notification
            // can run code that uses them.
            if (s->caret == g) s->caret = nullptr;
            if (s->dropTarget == g) s->dropTarget = nullptr;
            if (s->pressItem == g) s->pressItem = nullptr;
            s->labels.Forget(g);
        }
    }
    ClampScroll(hwnd, *s);
    InvalidateRect(hwnd, nullptr, TRUE);
    // A caret the parent has chosen in the meantime is kept. Since the old caret is already null,
    // TVN_SELCHANGING names no old item, and the parent may still refuse the new one.
    if (caretGoes && !s->caret && newCaret && Find(*s, newCaret)) Select(hwnd, s, TVGN_CARET, newCaret, TVC_UNKNOWN);
    return TRUE;
}

// The mask of the caller's structure chooses the fields, and hItem names the item. Fields answered
// on demand come first because they may run the parent's code.
BOOL GetItem(HWND hwnd, TreeState& s, TVITEMA* out) {
    if (!out || !Find(s, out->hItem)) return FALSE;
    HTREEITEM item = out->hItem;
    if ((out->mask & TVIF_TEXT) && out->pszText && out->cchTextMax > 0) CopyToBuffer(TextOf(hwnd, s, item), out->pszText, out->cchTextMax);
    if (out->mask & TVIF_IMAGE) out->iImage = ImageOf(hwnd, s, item, false);
    if (out->mask & TVIF_SELECTEDIMAGE) out->iSelectedImage = ImageOf(hwnd, s, item, true);
    if (out->mask & TVIF_CHILDREN) out->cChildren = HasChildren(hwnd, s, item) ? 1 : 0;
    // Found again after the requests above; if the parent deleted the item the answer is FALSE,
    // even though some fields are already filled.
    Node* n = Find(s, item);
    if (!n) return FALSE;
    if (out->mask & TVIF_STATE) out->state = n->state & out->stateMask;
    if (out->mask & TVIF_PARAM) out->lParam = n->param;
    return TRUE;
}

// The first group of flags needs no valid item, as it reads the state of the control or starts at
// the root. The rest are relative to an item and give null for an unknown one.
HTREEITEM NextItem(HWND hwnd, TreeState& s, UINT flag, HTREEITEM item) {
    switch (flag) {
        case TVGN_ROOT: return s.roots.empty() ? nullptr : s.roots.front();
        case TVGN_CARET: return s.caret;
        case TVGN_DROPHILITE: return s.dropTarget;
        case TVGN_FIRSTVISIBLE: {
            auto order = VisibleOrder(s);
            return s.top < static_cast<int>(order.size()) ? order[static_cast<size_t>(s.top)] : nullptr;
        }
        case TVGN_LASTVISIBLE: {
            // The last item that scrolling can reach, not the last one inside the window.
            auto order = VisibleOrder(s);
            return order.empty() ? nullptr : order.back();
        }
        case TVGN_CHILD: {
            if (IsRootParent(item)) return s.roots.empty() ? nullptr : s.roots.front();
            Node* n = Find(s, item);
            return n && !n->children.empty() ? n->children.front() : nullptr;
        }
        default: break;
    }
    Node* n = Find(s, item);
    if (!n) return nullptr;
    if (flag == TVGN_PARENT) return n->parent;
    if (flag == TVGN_NEXT || flag == TVGN_PREVIOUS) {
        std::vector<HTREEITEM>& siblings = Siblings(s, n->parent);
        auto it = std::find(siblings.begin(), siblings.end(), item);
        if (flag == TVGN_NEXT) return it + 1 < siblings.end() ? *(it + 1) : nullptr;
        return it != siblings.begin() ? *(it - 1) : nullptr;
    }
    if (flag == TVGN_NEXTVISIBLE || flag == TVGN_PREVIOUSVISIBLE) {
        // The neighbours are defined only for a shown item, and this check also protects the two
        // walks from a missing node.
        if (!IsShown(s, item)) return nullptr;
        return flag == TVGN_NEXTVISIBLE ? NextShown(s, item) : PreviousShown(s, item);
    }
    (void)hwnd;
    return nullptr;
}

// Sorts a copy and then writes it back, so the list is not half sorted while the comparison
// function or a text request runs outside code. The parent must be the top level or an existing
// item.
void SortChildren(HWND hwnd, TreeState& s, HTREEITEM parent, bool recurse, PFNTVCOMPARE compare, LPARAM sortParam) {
    std::vector<HTREEITEM>& siblings = Siblings(s, IsRootParent(parent) ? nullptr : parent);
    std::vector<HTREEITEM> order = siblings;
    if (compare) {
        // The program's function gets the lParam values of the items, not their handles, and a
        // negative result puts the first one ahead. Stable sorting leaves equal items in their
        // order.
        std::stable_sort(order.begin(), order.end(),
                         [&](HTREEITEM a, HTREEITEM b) { return compare(Find(s, a)->param, Find(s, b)->param, sortParam) < 0; });
    } else {
        // Each text is fetched once, before sorting, instead of in every comparison; a callback
        // text costs a notification.
        std::vector<std::pair<std::string, HTREEITEM>> keyed;
        for (HTREEITEM h : order) keyed.push_back({TextOf(hwnd, s, h), h});
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return CompareNoCase(a.first, b.first) < 0; });
        for (size_t i = 0; i < keyed.size(); ++i) order[i] = keyed[i].second;
    }
    Siblings(s, IsRootParent(parent) ? nullptr : parent) = order;
    if (recurse)
        for (HTREEITEM h : order) SortChildren(hwnd, s, h, true, compare, sortParam);
    InvalidateRect(hwnd, nullptr, TRUE);
}

// An image list holding the item's image and label as one picture, for dragging.
HIMAGELIST CreateDragImage(HWND hwnd, TreeState& s, HTREEITEM item) {
    int row = RowOf(s, item);
    if (!Find(s, item)) return nullptr;
    // A hidden item has row -1. The row affects only the vertical positions, which are not used
    // below, so 0 serves in its place.
    ItemParts p = PartsOf(hwnd, s, item, std::max(row, 0));
    // The state image is left out. With a 16 pixel image and a text 40 pixels wide the picture is
    // 16 + 40 + 4 = 60 wide, and the text starts at 18.
    int width = p.label.right - p.icon.left, height = ItemHeight(s);
    HIMAGELIST list = ImageList_Create(width, height, ILC_COLORDDB | ILC_MASK, 1, 1);
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, width, height);
    SelectObject(dc, bitmap);
    if (s.font) SelectObject(dc, s.font);
    if (s.images) ImageList_Draw(s.images, ImageOf(hwnd, s, item, false), dc, 0, 0, ILD_NORMAL);
    std::string text = TextOf(hwnd, s, item);
    RECT label{p.label.left - p.icon.left + kLabelPadding, 0, width, height};
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &label, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    ImageList_Add(list, bitmap, nullptr);
    // A bitmap cannot be deleted while it is selected into a device context, so the context goes
    // first. The list itself is handed to the caller.
    DeleteDC(dc);
    DeleteObject(bitmap);
    return list;
}

// ---- Label editing --------------------------------------------------------------------------------------------------

BOOL EndEdit(HWND hwnd, const State& s, bool save) {
    // The session decides whether there is an edit to end and calls back with the text, which is
    // null when there is none to offer.
    BOOL ended = s->labels.End(save, [&](HTREEITEM item, std::string* text) {
        NMTVDISPINFOA info{};
        Describe(*s, item, &info.item);
        // Overwrites what Describe filled in: the parent must see the edited text, not the stored
        // one, and no text field at all without one.
        info.item.mask = text ? TVIF_TEXT | TVIF_HANDLE | TVIF_STATE | TVIF_PARAM : TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
        info.item.pszText = text ? text->data() : nullptr;
        info.item.cchTextMax = text ? static_cast<int>(text->size()) : 0;
        // The parent answers TRUE to keep the new text.
        bool keep = SendNotify(hwnd, &info.hdr, TVN_ENDLABELEDITA) != 0;
        if (keep && text)
            if (Node* n = Find(*s, item))
                if (!n->textCallback) n->text = *text;
    });
    // Repaints even if the text was refused, since the editor covered the label.
    if (ended) InvalidateRect(hwnd, nullptr, TRUE);
    return ended;
}

HWND EditLabel(HWND hwnd, const State& s, HTREEITEM item) {
    // An edit in progress is saved first. That notifies the parent, which may delete the item, so
    // it is checked only afterwards.
    EndEdit(hwnd, s, true);
    if (!Find(*s, item)) return nullptr;
    // The label must be in view and have a row before its rectangle can place the editor.
    EnsureVisible(hwnd, s, item);
    int row = RowOf(*s, item);
    if (row < 0) return nullptr;
    ItemParts p = PartsOf(hwnd, *s, item, row);
    // The callback sends TVN_BEGINLABELEDIT, to which a parent answers nonzero to prevent the
    // edit.
    return s->labels.Open(hwnd, item, TextOf(hwnd, *s, item), p.label, s->font, [&] {
        NMTVDISPINFOA info{};
        Describe(*s, item, &info.item);
        return SendNotify(hwnd, &info.hdr, TVN_BEGINLABELEDITA) != 0;
    });
}

// ---- Mouse and keys ------------------------------------------------------------------------------------------------

// A click on an item: the caret moves to it, or its label edit starts after a double-click time
// when it already was the caret.
void Click(HWND hwnd, const State& s, HTREEITEM item, UINT flags) {
    // Only the label of the present caret qualifies, so the first click selects and a later one
    // edits.
    bool editable = (StyleOf(hwnd) & TVS_EDITLABELS) && (flags & TVHT_ONITEMLABEL) && item == s->caret;
    if (editable) {
        s->labels.Ask(hwnd, item);
    } else if (flags & (TVHT_ONITEMICON | TVHT_ONITEMLABEL)) {
        Select(hwnd, s, TVGN_CARET, item, TVC_BYMOUSE);
    }
}

void LeftDown(HWND hwnd, const State& s, POINT pt) {
    if (s->labels.Editing()) {
        SetFocus(hwnd);  // ends the edit
        return;
    }
    // A new press cancels an edit that is still waiting for its delay.
    s->labels.Withdraw(hwnd);
    TVHITTESTINFO hit = HitTest(hwnd, *s, pt);
    // TVHT_ONITEM covers image, label and state image, but not the button. A press on the button
    // is therefore acted on at once, as is one on an item when dragging is disabled.
    bool track = (hit.flags & TVHT_ONITEM) && !(StyleOf(hwnd) & TVS_DISABLEDRAGDROP);
    if (track) {
        // Held on an item: a drag, or a click when the button comes up.
        s->press = Press::Left;
        s->pressAt = pt;
        s->pressItem = hit.hItem;
        s->pressFlags = hit.flags;
        // With the capture, the release and the drag are seen even if the pointer leaves the
        // window.
        SetCapture(hwnd);
        return;
    }
    // A nonzero answer from the parent suppresses the control's own action. The parent may also
    // have destroyed the window.
    if (!NotifySimple(hwnd, NM_CLICK) && IsWindow(hwnd)) {
        if (hit.flags & TVHT_ONITEMBUTTON)
            Expand(hwnd, s, hit.hItem, TVE_TOGGLE, true);
        else if (hit.hItem)
            Click(hwnd, s, hit.hItem, hit.flags);
    }
    if (IsWindow(hwnd)) SetFocus(hwnd);
}

void LeftUp(HWND hwnd, const State& s) {
    if (s->press != Press::Left) return;
    // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED to this window straight away.
    s->press = Press::None;
    if (GetCapture() == hwnd) ReleaseCapture();
    HTREEITEM item = s->pressItem;
    // The item may have been deleted since the press or by the notification. Delete sets pressItem
    // to null, which Find rejects.
    if (!NotifySimple(hwnd, NM_CLICK) && IsWindow(hwnd) && Find(*s, item)) Click(hwnd, s, item, s->pressFlags);
    if (IsWindow(hwnd)) SetFocus(hwnd);
}

void RightDown(HWND hwnd, const State& s, POINT pt) {
    if (s->labels.Editing()) {
        SetFocus(hwnd);
        return;
    }
    TVHITTESTINFO hit = HitTest(hwnd, *s, pt);
    // Unlike the left button, the press is tracked over empty space too, so that a right click
    // there still sends NM_RCLICK at release.
    s->press = Press::Right;
    s->pressAt = pt;
    s->pressItem = hit.hItem;
    s->pressFlags = hit.flags;
    SetCapture(hwnd);
}

void RightUp(HWND hwnd, const State& s) {
    if (s->press != Press::Right) return;
    s->press = Press::None;
    if (GetCapture() == hwnd) ReleaseCapture();
    SetFocus(hwnd);
    // An unhandled right click opens the context menu.
    if (!NotifySimple(hwnd, NM_RCLICK) && IsWindow(hwnd))
        SendMessageA(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), static_cast<LPARAM>(GetMessagePos()));
}

void MouseMove(HWND hwnd, const State& s, POINT pt) {
    if (s->press == Press::None) return;
    // Small movements leave the press alive, so a slightly shaky click is still a click.
    if (!PastDragDistance(s->pressAt, pt)) return;
    UINT code = s->press == Press::Left ? TVN_BEGINDRAGA : TVN_BEGINRDRAGA;
    // Settling the press here makes the drag notification go out once and stops the later release
    // from counting as a click.
    s->press = Press::None;
    if (GetCapture() == hwnd) ReleaseCapture();
    // Reports the point of the press, not the present position. A right drag that began on empty
    // space has no item and sends nothing.
    if (Find(*s, s->pressItem)) NotifyTree(hwnd, *s, code, 0, nullptr, s->pressItem, s->pressAt);
}

void DoubleClick(HWND hwnd, const State& s, POINT pt) {
    SetFocus(hwnd);
    // The first click may have started the wait for a label edit; without this the editor would
    // open after the double click.
    s->labels.Withdraw(hwnd);
    TVHITTESTINFO hit = HitTest(hwnd, *s, pt);
    if (!hit.hItem || !IsWindow(hwnd)) return;
    // Unless the parent handles it, a double click on the item or its button toggles it.
    if (NotifySimple(hwnd, NM_DBLCLK) || !IsWindow(hwnd)) return;
    if (hit.flags & (TVHT_ONITEMLABEL | TVHT_ONITEMICON | TVHT_ONITEMBUTTON | TVHT_ONITEMSTATEICON))
        Expand(hwnd, s, hit.hItem, TVE_TOGGLE, true);
}

void KeyDown(HWND hwnd, const State& s, WPARAM key) {
    NMTVKEYDOWN note{};
    note.wVKey = static_cast<WORD>(key);
    note.flags = 0;
    // The parent hears of the key first and may change the tree or the window, so rows and caret
    // are worked out only after this.
    SendNotify(hwnd, &note.hdr, TVN_KEYDOWN);
    if (!IsWindow(hwnd)) return;
    auto order = VisibleOrder(*s);
    if (order.empty()) return;
    auto at = std::find(order.begin(), order.end(), s->caret);
    // Without a caret the row is -1. Up then goes to the first item, and Down does too, as -1 + 1
    // = 0.
    int row = at == order.end() ? -1 : static_cast<int>(at - order.begin());
    int last = static_cast<int>(order.size()) - 1;
    int perPage = std::max(VisibleCount(hwnd, *s), 1);
    HTREEITEM target = nullptr;
    Node* caret = Find(*s, s->caret);
    switch (key) {
        case VK_UP: target = row > 0 ? order[static_cast<size_t>(row - 1)] : (row < 0 ? order.front() : nullptr); break;
        case VK_DOWN: target = row < last ? order[static_cast<size_t>(row + 1)] : nullptr; break;
        case VK_HOME: target = order.front(); break;
        case VK_END: target = order.back(); break;
        // A page moves by one row less than fits, so one row stays in common: from row 12 with 10
        // a page, Page Up goes to 3 and Page Down to 21, within the ends of the order.
        case VK_PRIOR: target = order[static_cast<size_t>(std::max(row - perPage + 1, 0))]; break;
        case VK_NEXT: target = order[static_cast<size_t>(std::min(std::max(row, 0) + perPage - 1, last))]; break;
        // Left closes an open item first, and only on a closed or childless one moves to the
        // parent. Right mirrors this: it opens first, then enters the first child.
        case VK_LEFT:
            if (caret && (caret->state & TVIS_EXPANDED) && HasChildren(hwnd, *s, s->caret))
                Expand(hwnd, s, s->caret, TVE_COLLAPSE, true);
            else if (caret)
                target = caret->parent;
            break;
        case VK_BACK: target = caret ? caret->parent : nullptr; break;
        case VK_RIGHT:
            if (caret && HasChildren(hwnd, *s, s->caret)) {
                if (!(caret->state & TVIS_EXPANDED))
                    Expand(hwnd, s, s->caret, TVE_EXPAND, true);
                else if (!caret->children.empty())
                    target = caret->children.front();
            }
            break;
        case VK_ADD:
            if (caret) Expand(hwnd, s, s->caret, TVE_EXPAND, true);
            break;
        case VK_SUBTRACT:
            if (caret) Expand(hwnd, s, s->caret, TVE_COLLAPSE, true);
            break;
        default: break;
    }
    if (target) Select(hwnd, s, TVGN_CARET, target, TVC_BYKEYBOARD);
}

void Paint(HWND hwnd, const State& s) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (s->font) SelectObject(dc, s->font);
    COLORREF background = s->background == CLR_NONE ? GetSysColor(COLOR_WINDOW) : s->background;
    HBRUSH brush = CreateSolidBrush(background);
    FillRect(dc, &ps.rcPaint, brush);
    DeleteObject(brush);
    auto order = VisibleOrder(*s);
    // One row beyond the whole ones, so that a row cut off by the bottom edge is drawn too.
    int last = std::min(static_cast<int>(order.size()), s->top + VisibleCount(hwnd, *s) + 1);
    // Without focus the selection is drawn plainly unless TVS_SHOWSELALWAYS is set; a drop
    // highlight shows in either case.
    bool showSelection = s->hasFocus || (StyleOf(hwnd) & TVS_SHOWSELALWAYS);
    for (int row = s->top; row < last; ++row) {
        HTREEITEM item = order[static_cast<size_t>(row)];
        Node* n = Find(*s, item);
        if (!n) continue;
        ItemParts p = PartsOf(hwnd, *s, item, row);
        UINT state = n->state;
        bool highlighted = (state & TVIS_DROPHILITED) || ((state & TVIS_SELECTED) && showSelection);
        // Index 0 means no state image. A state of 0x2000 draws image 2 of the list.
        if (s->stateImages && (state & TVIS_STATEIMAGEMASK))
            ImageList_Draw(s->stateImages, static_cast<int>((state & TVIS_STATEIMAGEMASK) >> 12), dc, p.state.left, p.state.top, ILD_NORMAL);
        // The overlay bits of the item state sit where ImageList_Draw expects its overlay index,
        // so they pass through unshifted.
        if (s->images)
            ImageList_Draw(s->images, ImageOf(hwnd, *s, item, (state & TVIS_SELECTED) != 0), dc, p.icon.left, p.icon.top,
                           ILD_TRANSPARENT | (state & TVIS_OVERLAYMASK));
        SetTextColor(dc, highlighted ? GetSysColor(COLOR_HIGHLIGHTTEXT) : (s->textColor == CLR_NONE ? GetSysColor(COLOR_WINDOWTEXT) : s->textColor));
        SetBkColor(dc, highlighted ? GetSysColor(COLOR_HIGHLIGHT) : background);
        std::string text = TextOf(hwnd, *s, item);
        RECT label = p.label;
        // The rectangle is the text width plus the padding on both sides, so centring leaves 2
        // pixels at each end.
        DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &label, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
        if (item == s->caret && s->hasFocus) DrawFocusRect(dc, &p.label);
    }
    EndPaint(hwnd, &ps);
}

// ---- Messages ----------------------------------------------------------------------------------------------------

// The procedure routes each message to a small handler of its own.
using Handler = LRESULT (*)(HWND hwnd, const State& s, WPARAM wParam, LPARAM lParam);

// TreeViewProc scans the table from the top and the first match wins, so a message should appear
// in it once.
struct Route {
    UINT message;
    Handler handle;
};

HTREEITEM ItemOf(LPARAM lParam) { return reinterpret_cast<HTREEITEM>(lParam); }
POINT PointOf(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

// Deleting the whole tree sends TVN_DELETEITEM for each item, the parent's last chance to free its
// item data. The edit ends first, without saving.
LRESULT OnDestroy(HWND hwnd, const State& s, WPARAM, LPARAM) {
    EndEdit(hwnd, s, false);
    Delete(hwnd, s, TVI_ROOT);
    return 0;
}

// Commands from child windows that the label session has not taken go on to the parent.
LRESULT OnCommand(HWND hwnd, const State&, WPARAM wParam, LPARAM lParam) {
    HWND parent = ParentOf(hwnd);
    return parent ? SendMessageA(parent, WM_COMMAND, wParam, lParam) : 0;
}

// The label alone, or the whole line.
LRESULT OnGetItemRect(HWND hwnd, const State& s, WPARAM wParam, LPARAM lParam) {
    auto* r = reinterpret_cast<RECT*>(lParam);
    if (!r) return FALSE;
    HTREEITEM target;
    // The caller passes the item handle in the first bytes of the rectangle that receives the
    // answer, so it must be read before the rectangle is written.
    std::memcpy(&target, r, sizeof target);
    int row = RowOf(*s, target);
    if (row < 0) return FALSE;
    ItemParts p = PartsOf(hwnd, *s, target, row);
    *r = wParam ? p.label : RECT{0, p.top, ClientRect(hwnd).right, p.bottom};
    return TRUE;
}

// The old list goes back to the caller and is not destroyed here. Values other than TVSIL_STATE
// select the normal list.
LRESULT OnSetImageList(HWND hwnd, const State& s, WPARAM wParam, LPARAM lParam) {
    HIMAGELIST& slot = wParam == TVSIL_STATE ? s->stateImages : s->images;
    HIMAGELIST old = std::exchange(slot, reinterpret_cast<HIMAGELIST>(lParam));
    InvalidateRect(hwnd, nullptr, TRUE);
    return reinterpret_cast<LRESULT>(old);
}

LRESULT OnSetItem(HWND hwnd, const State& s, WPARAM, LPARAM lParam) {
    auto* in = reinterpret_cast<const TVITEMA*>(lParam);
    Node* n = in ? Find(*s, in->hItem) : nullptr;
    if (!n) return FALSE;
    Apply(*n, *in);
    InvalidateRect(hwnd, nullptr, TRUE);
    return TRUE;
}

LRESULT OnHitTest(HWND hwnd, const State& s, WPARAM, LPARAM lParam) {
    auto* info = reinterpret_cast<TVHITTESTINFO*>(lParam);
    if (!info) return 0;
    *info = HitTest(hwnd, *s, info->pt);
    return reinterpret_cast<LRESULT>(info->hItem);
}

LRESULT OnSortChildren(HWND hwnd, const State& s, WPARAM wParam, LPARAM lParam) {
    // Siblings would take an unknown handle for the top level and sort the roots, so it is
    // rejected here.
    if (!IsRootParent(ItemOf(lParam)) && !Find(*s, ItemOf(lParam))) return FALSE;
    SortChildren(hwnd, *s, ItemOf(lParam), wParam != 0, nullptr, 0);
    return TRUE;
}

LRESULT OnSortChildrenBy(HWND hwnd, const State& s, WPARAM wParam, LPARAM lParam) {
    auto* sort = reinterpret_cast<const TVSORTCB*>(lParam);
    if (!sort || !sort->lpfnCompare || (!IsRootParent(sort->hParent) && !Find(*s, sort->hParent))) return FALSE;
    SortChildren(hwnd, *s, sort->hParent, wParam != 0, sort->lpfnCompare, sort->lParam);
    return TRUE;
}

LRESULT OnSetItemHeight(HWND hwnd, const State& s, WPARAM wParam, LPARAM) {
    int old = ItemHeight(*s);
    // The value is read as a signed 16-bit number, so -1 and 0 both return to the computed height.
    s->itemHeight = static_cast<short>(wParam) > 0 ? static_cast<short>(wParam) : 0;
    InvalidateRect(hwnd, nullptr, TRUE);
    return old;
}

// The colours answer the one they replace; CLR_NONE (-1) stands for the system's.
LRESULT OnSetColor(HWND hwnd, COLORREF& colour, LPARAM lParam) {
    COLORREF old = std::exchange(colour, static_cast<COLORREF>(lParam));
    InvalidateRect(hwnd, nullptr, TRUE);
    // Widened with its sign, so CLR_NONE, 0xFFFFFFFF, comes back as -1 in a 64-bit result too.
    return static_cast<LRESULT>(static_cast<int32_t>(old));
}

LRESULT OnKeyDown(HWND hwnd, const State& s, WPARAM wParam, LPARAM lParam) {
    KeyDown(hwnd, s, wParam);
    return IsWindow(hwnd) ? DefWindowProcA(hwnd, WM_KEYDOWN, wParam, lParam) : 0;  // F1 still asks for help
}

LRESULT OnVerticalScroll(HWND hwnd, const State& s, WPARAM wParam, LPARAM) {
    int perPage = std::max(VisibleCount(hwnd, *s), 1);
    switch (LOWORD(wParam)) {
        case SB_LINEUP: ScrollRows(hwnd, *s, -1); break;
        case SB_LINEDOWN: ScrollRows(hwnd, *s, 1); break;
        case SB_PAGEUP: ScrollRows(hwnd, *s, -perPage); break;
        case SB_PAGEDOWN: ScrollRows(hwnd, *s, perPage); break;
        case SB_THUMBPOSITION:
        // ScrollRows takes a distance, so the wanted row is converted: a thumb at 30 with top at
        // 12 scrolls by 18.
        case SB_THUMBTRACK: ScrollRows(hwnd, *s, static_cast<short>(HIWORD(wParam)) - s->top); break;
        case SB_TOP: ScrollRows(hwnd, *s, -s->top); break;
        // The number of all items is at least the number of shown rows, so this overshoots and the
        // clamp stops at the last page.
        case SB_BOTTOM: ScrollRows(hwnd, *s, static_cast<int>(s->nodes.size())); break;
        default: break;
    }
    return 0;
}

LRESULT OnHorizontalScroll(HWND hwnd, const State& s, WPARAM wParam, LPARAM) {
    int step = std::max(static_cast<int>(FontCell(s->font).cx), 1);
    if (LOWORD(wParam) == SB_LINELEFT) s->scrollX -= step;
    if (LOWORD(wParam) == SB_LINERIGHT) s->scrollX += step;
    if (LOWORD(wParam) == SB_THUMBPOSITION || LOWORD(wParam) == SB_THUMBTRACK) s->scrollX = static_cast<short>(HIWORD(wParam));
    // Also brings a negative horizontal position back to 0; there is no limit to the right.
    ClampScroll(hwnd, *s);
    InvalidateRect(hwnd, nullptr, TRUE);
    return 0;
}

// Focus changes how the selection and the caret's focus rectangle are drawn, hence the repaint
// before the parent is told.
LRESULT OnFocus(HWND hwnd, const State& s, bool gained) {
    s->hasFocus = gained;
    InvalidateRect(hwnd, nullptr, FALSE);
    NotifySimple(hwnd, gained ? NM_SETFOCUS : NM_KILLFOCUS);
    return 0;
}

const Route kRoutes[] = {
    // The window
    {WM_DESTROY, OnDestroy},
    {WM_SIZE, [](HWND hwnd, const State& s, WPARAM, LPARAM) -> LRESULT { ClampScroll(hwnd, *s); return 0; }},
    {WM_COMMAND, OnCommand},
    {WM_ERASEBKGND, [](HWND, const State&, WPARAM, LPARAM) -> LRESULT { return 1; }},
    {WM_PAINT, [](HWND hwnd, const State& s, WPARAM, LPARAM) -> LRESULT { Paint(hwnd, s); return 0; }},
    // Items
    {TVM_INSERTITEMA,
     [](HWND hwnd, const State& s, WPARAM, LPARAM lParam) -> LRESULT {
         return lParam ? reinterpret_cast<LRESULT>(Insert(hwnd, *s, *reinterpret_cast<const TVINSERTSTRUCTA*>(lParam))) : 0;
     }},
    {TVM_DELETEITEM,
     [](HWND hwnd, const State& s, WPARAM, LPARAM lParam) -> LRESULT { return Delete(hwnd, s, lParam ? ItemOf(lParam) : TVI_ROOT); }},
    {TVM_EXPAND,
     [](HWND hwnd, const State& s, WPARAM wParam, LPARAM lParam) -> LRESULT {
         // An expansion by message counts as the program's, not the user's, which decides what
         // Expand notifies.
         return Expand(hwnd, s, ItemOf(lParam), static_cast<UINT>(wParam), false);
     }},
    {TVM_GETITEMRECT, OnGetItemRect},
    {TVM_GETCOUNT, [](HWND, const State& s, WPARAM, LPARAM) -> LRESULT { return static_cast<LRESULT>(s->nodes.size()); }},
    {TVM_GETINDENT, [](HWND, const State& s, WPARAM, LPARAM) -> LRESULT { return s->indent; }},
    {TVM_SETINDENT,
     [](HWND hwnd, const State& s, WPARAM wParam, LPARAM) -> LRESULT {
         s->indent = std::max(static_cast<int>(wParam), 0);
         InvalidateRect(hwnd, nullptr, TRUE);
         return 0;
     }},
    {TVM_GETIMAGELIST,
     [](HWND, const State& s, WPARAM wParam, LPARAM) -> LRESULT {
         return reinterpret_cast<LRESULT>(wParam == TVSIL_STATE ? s->stateImages : s->images);
     }},
    {TVM_SETIMAGELIST, OnSetImageList},
    {TVM_GETNEXTITEM,
     [](HWND hwnd, const State& s, WPARAM wParam, LPARAM lParam) -> LRESULT {
         return reinterpret_cast<LRESULT>(NextItem(hwnd, *s, static_cast<UINT>(wParam), ItemOf(lParam)));
     }},
    {TVM_SELECTITEM,
     [](HWND hwnd, const State& s, WPARAM wParam, LPARAM lParam) -> LRESULT {
         return Select(hwnd, s, static_cast<UINT>(wParam), ItemOf(lParam), TVC_UNKNOWN);
     }},
    {TVM_GETITEMA,
     [](HWND hwnd, const State& s, WPARAM, LPARAM lParam) -> LRESULT { return GetItem(hwnd, *s, reinterpret_cast<TVITEMA*>(lParam)); }},
    {TVM_SETITEMA, OnSetItem},
    {TVM_GETITEMSTATE,
     [](HWND, const State& s, WPARAM wParam, LPARAM lParam) -> LRESULT {
         Node* n = Find(*s, reinterpret_cast<HTREEITEM>(wParam));
         return n ? n->state & static_cast<UINT>(lParam) : 0;
     }},
    {TVM_EDITLABELA,
     [](HWND hwnd, const State& s, WPARAM, LPARAM lParam) -> LRESULT {
         return reinterpret_cast<LRESULT>(EditLabel(hwnd, s, ItemOf(lParam)));
     }},
    {TVM_GETEDITCONTROL, [](HWND, const State& s, WPARAM, LPARAM) -> LRESULT { return reinterpret_cast<LRESULT>(s->labels.Editor()); }},
    {TVM_ENDEDITLABELNOW, [](HWND hwnd, const State& s, WPARAM wParam, LPARAM) -> LRESULT { return EndEdit(hwnd, s, wParam == 0); }},
    {TVM_GETVISIBLECOUNT, [](HWND hwnd, const State& s, WPARAM, LPARAM) -> LRESULT { return VisibleCount(hwnd, *s); }},
    {TVM_HITTEST, OnHitTest},
    {TVM_CREATEDRAGIMAGE,
     [](HWND hwnd, const State& s, WPARAM, LPARAM lParam) -> LRESULT {
         return reinterpret_cast<LRESULT>(CreateDragImage(hwnd, *s, ItemOf(lParam)));
     }},
    {TVM_SORTCHILDREN, OnSortChildren},
    {TVM_SORTCHILDRENCB, OnSortChildrenBy},
    {TVM_ENSUREVISIBLE,
     [](HWND hwnd, const State& s, WPARAM, LPARAM lParam) -> LRESULT { return EnsureVisible(hwnd, s, ItemOf(lParam)); }},
    // Looks
    {TVM_SETITEMHEIGHT, OnSetItemHeight},
    {TVM_GETITEMHEIGHT, [](HWND, const State& s, WPARAM, LPARAM) -> LRESULT { return ItemHeight(*s); }},
    {TVM_SETBKCOLOR, [](HWND hwnd, const State& s, WPARAM, LPARAM lParam) { return OnSetColor(hwnd, s->background, lParam); }},
    {TVM_GETBKCOLOR,
     [](HWND, const State& s, WPARAM, LPARAM) -> LRESULT { return static_cast<LRESULT>(static_cast<int32_t>(s->background)); }},
    {TVM_SETTEXTCOLOR, [](HWND hwnd, const State& s, WPARAM, LPARAM lParam) { return OnSetColor(hwnd, s->textColor, lParam); }},
    {TVM_GETTEXTCOLOR,
     [](HWND, const State& s, WPARAM, LPARAM) -> LRESULT { return static_cast<LRESULT>(static_cast<int32_t>(s->textColor)); }},
    // Input
    {WM_GETDLGCODE, [](HWND, const State&, WPARAM, LPARAM) -> LRESULT { return DLGC_WANTARROWS | DLGC_WANTCHARS; }},
    {WM_LBUTTONDOWN, [](HWND hwnd, const State& s, WPARAM, LPARAM lParam) -> LRESULT { LeftDown(hwnd, s, PointOf(lParam)); return 0; }},
    {WM_LBUTTONUP, [](HWND hwnd, const State& s, WPARAM, LPARAM) -> LRESULT { LeftUp(hwnd, s); return 0; }},
    {WM_LBUTTONDBLCLK,
     [](HWND hwnd, const State& s, WPARAM, LPARAM lParam) -> LRESULT { DoubleClick(hwnd, s, PointOf(lParam)); return 0; }},
    {WM_RBUTTONDOWN,
     [](HWND hwnd, const State& s, WPARAM, LPARAM lParam) -> LRESULT { RightDown(hwnd, s, PointOf(lParam)); return 0; }},
    // The context menu came with NM_RCLICK.
    {WM_RBUTTONUP, [](HWND hwnd, const State& s, WPARAM, LPARAM) -> LRESULT { RightUp(hwnd, s); return 0; }},
    {WM_MOUSEMOVE, [](HWND hwnd, const State& s, WPARAM, LPARAM lParam) -> LRESULT { MouseMove(hwnd, s, PointOf(lParam)); return 0; }},
    {WM_CAPTURECHANGED,
     [](HWND hwnd, const State& s, WPARAM, LPARAM lParam) -> LRESULT {
         // lParam is the window that gains the capture. Losing it to another window, or to none,
         // drops a press that was waiting for its release.
         if (reinterpret_cast<HWND>(lParam) != hwnd) s->press = Press::None;
         return 0;
     }},
    {WM_KEYDOWN, OnKeyDown},
    {WM_VSCROLL, OnVerticalScroll},
    {WM_HSCROLL, OnHorizontalScroll},
    {WM_MOUSEWHEEL,
     [](HWND hwnd, const State& s, WPARAM wParam, LPARAM) -> LRESULT {
         // One notch away from the user is +120 and gives -3, three rows up.
         ScrollRows(hwnd, *s, -GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * 3);
         return 0;
     }},
    {WM_SETFOCUS, [](HWND hwnd, const State& s, WPARAM, LPARAM) { return OnFocus(hwnd, s, true); }},
    {WM_KILLFOCUS, [](HWND hwnd, const State& s, WPARAM, LPARAM) { return OnFocus(hwnd, s, false); }},
};

}  // namespace

LRESULT CALLBACK TreeViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) SetControlState(hwnd, std::make_shared<TreeState>());
    // This shared pointer keeps the state alive until the message is done, even if a notification
    // destroys the window on the way.
    auto s = StateOf<TreeState>(hwnd);
    if (!s) return DefWindowProcA(hwnd, message, wParam, lParam);
    LRESULT result;
    if (HandleFontMessage(*s, hwnd, message, wParam, lParam, &result)) return result;
    // The session sees the message before the table does, and what it claims goes no further. An
    // edit that was waiting opens only if its item still exists and is still the caret.
    bool labels = s->labels.Handle(
        hwnd, message, wParam, lParam, [&](bool save) { EndEdit(hwnd, s, save); },
        [&](HTREEITEM item) { return Find(*s, item) && item == s->caret; }, [&](HTREEITEM item) { EditLabel(hwnd, s, item); });
    if (labels) return 0;
    for (const Route& route : kRoutes)
        if (route.message == message) return route.handle(hwnd, s, wParam, lParam);
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace wnd
