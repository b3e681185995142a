/*
 * Owns an array of points and reads or writes it as a rectangle (one or two points), a line (two)
 * or a box (four corners), and as backslash-separated text. The list does not record which shape
 * it holds: the getters judge by the number of points and, for lines and boxes, by their
 * alignment. Setters and ReadText go through Allocate, which drops the old points first, so a
 * failed call does not bring back the former content. Sums are formed in 64 bits and wrapped to
 * 32.
 */
#include "objectmodel/core/kvfcoord.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "objectmodel/core/kvfcursor.h"
#include "platform/kivapi/kivalloc.h"
#include "platform/ncmn/gnassert.h"
#include "platform/ncmn/osutil.h"

namespace {

const char* const kSource = "kvfcoord";

// Coordinates wrap in 32 bits rather than overflow.
int32_t Wrap(int64_t value)
{
    // Keeps the low 32 bits: 2147483647 + 1 becomes -2147483648. Going through uint32_t makes the
    // reduction modular.
    return static_cast<int32_t>(static_cast<uint32_t>(value));
}

int32_t Sum(int32_t a, int32_t b)
{
    return Wrap(static_cast<int64_t>(a) + b);
}

int64_t Distance(int32_t a, int32_t b)
{
    // Widened before subtracting, because the difference of two 32-bit values may need 33 bits.
    return std::llabs(static_cast<int64_t>(b) - a);
}

bool OnOneAxis(const KivCoordStruct& a, const KivCoordStruct& b)
{
    // Also true for two equal points.
    return a.x == b.x || a.y == b.y;
}

} // namespace

CKivCoordList::CKivCoordList()
    : m_list{}
{
}

CKivCoordList::CKivCoordList(const CKivCoordList& other)
    : CKivCoordList()
{
    // A copy cannot report a failure; the list reports it and stays empty.
    static_cast<void>(SetFrom(other));
}

CKivCoordList::CKivCoordList(const KivCoordList& list)
    : CKivCoordList()
{
    // A copy cannot report a failure; the list reports it and stays empty.
    static_cast<void>(SetFromApi(list));
}

CKivCoordList::~CKivCoordList()
{
    Free();
}

CKivCoordList& CKivCoordList::operator=(const CKivCoordList& other)
{
    // A copy cannot report a failure; the list reports it and stays empty.
    static_cast<void>(SetFrom(other));
    return *this;
}

CKivCoordList& CKivCoordList::operator=(const KivCoordList& list)
{
    // A copy cannot report a failure; the list reports it and stays empty.
    static_cast<void>(SetFromApi(list));
    return *this;
}

// Pointers from GetPoint and records filled by CopyTo refer to these points and end with them.
void CKivCoordList::Free()
{
    ClientApiFreeCoordList(&m_list, false);
}

bool CKivCoordList::Allocate(uint32_t count)
{
    Free();
    auto* points = KivHeapNewArray<KivCoordStruct>(count);
    if (points == nullptr) {
        CGN_REPORT(kSource);
        return false;
    }
    // The count is set only once the array exists, so it never promises points that were not
    // allocated.
    m_list.numItems = count;
    m_list.coords = points;
    return true;
}

bool CKivCoordList::SetFrom(const CKivCoordList& other)
{
    return this == &other || SetFromApi(other.m_list);
}

bool CKivCoordList::SetFromApi(const KivCoordList& list)
{
    // Needed because Allocate frees the old points before the copy; a list set from its own record
    // would lose its source.
    if (&list == &m_list) {
        return true;
    }
    // A count without points carries nothing.
    if (list.numItems == 0 || list.coords == nullptr) {
        Free();
        return true;
    }
    if (!Allocate(list.numItems)) {
        return false;
    }
    std::memcpy(m_list.coords, list.coords, list.numItems * sizeof(KivCoordStruct));
    return true;
}

KivCoordStruct* CKivCoordList::GetPoint(int index)
{
    // The sign is tested first, as a negative index would turn into a large unsigned one.
    if (index < 0 || static_cast<uint32_t>(index) >= m_list.numItems) {
        return nullptr;
    }
    return &m_list.coords[index];
}

// Shallow: target shares this list's points and must not free them.
bool CKivCoordList::CopyTo(KivCoordList* target) const
{
    if (target == nullptr) {
        return false;
    }
    *target = m_list;
    return true;
}

bool CKivCoordList::operator==(const CKivCoordList& other) const
{
    if (m_list.numItems != other.m_list.numItems) {
        return false;
    }
    // Order counts: the same corners listed from another start compare as different.
    for (uint32_t i = 0; i < m_list.numItems; ++i) {
        if (m_list.coords[i].x != other.m_list.coords[i].x ||
            m_list.coords[i].y != other.m_list.coords[i].y) {
            return false;
        }
    }
    return true;
}

bool CKivCoordList::GetFirstPoint(int32_t& x, int32_t& y) const
{
    if (m_list.numItems == 0) {
        return false;
    }
    x = m_list.coords[0].x;
    y = m_list.coords[0].y;
    return true;
}

bool CKivCoordList::SetFirstPoint(int32_t x, int32_t y)
{
    if (m_list.numItems == 0) {
        return false;
    }
    m_list.coords[0] = {x, y};
    return true;
}

void CKivCoordList::Offset(int32_t dx, int32_t dy)
{
    for (uint32_t i = 0; i < m_list.numItems; ++i) {
        m_list.coords[i].x = Sum(m_list.coords[i].x, dx);
        m_list.coords[i].y = Sum(m_list.coords[i].y, dy);
    }
}

// A negative width or height means a position without a size, stored as one point. SetRect(10, 20,
// 30, 40) stores (10,20) and (40,60).
bool CKivCoordList::SetRect(int32_t x, int32_t y, int32_t width, int32_t height)
{
    const bool cornerOnly = width < 0 || height < 0;
    if (!Allocate(cornerOnly ? 1 : 2)) {
        return false;
    }
    m_list.coords[0] = {x, y};
    if (!cornerOnly) {
        m_list.coords[1] = {Sum(x, width), Sum(y, height)};
    }
    return true;
}

bool CKivCoordList::GetRect(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const
{
    if (m_list.numItems == 1) {
        x = m_list.coords[0].x;
        y = m_list.coords[0].y;
        // Mirrors SetRect: a lone point reads back with -1 for both sizes, whichever negative
        // values were passed in.
        width = height = -1;
        return true;
    }
    if (m_list.numItems != 2) {
        return false;
    }
    const KivCoordStruct& first = m_list.coords[0];
    const KivCoordStruct& second = m_list.coords[1];
    x = first.x;
    y = first.y;
    width = Wrap(Distance(first.x, second.x));
    height = Wrap(Distance(first.y, second.y));
    return true;
}

// From (5,5) with length 10, a vertical line ends at (5,15) and a horizontal one at (15,5).
bool CKivCoordList::SetLine(int32_t x, int32_t y, int32_t length, bool vertical)
{
    if (!Allocate(2)) {
        return false;
    }
    m_list.coords[0] = {x, y};
    m_list.coords[1] = vertical ? KivCoordStruct{x, Sum(y, length)} : KivCoordStruct{Sum(x, length), y};
    return true;
}

bool CKivCoordList::GetLine(int32_t& x, int32_t& y, int32_t& length, bool& vertical) const
{
    if (m_list.numItems != 2 || !OnOneAxis(m_list.coords[0], m_list.coords[1])) {
        return false;
    }
    const KivCoordStruct& a = m_list.coords[0];
    const KivCoordStruct& b = m_list.coords[1];
    const int64_t dx = Distance(a.x, b.x);
    const int64_t dy = Distance(a.y, b.y);
    // The longer extent gives the direction. Two equal points have 0 on both axes and count as
    // horizontal with length 0.
    vertical = dx < dy;
    length = Wrap(vertical ? dy : dx);
    // The origin is the end with the smaller coordinate, so the stored direction is lost: (5,15)
    // to (5,5) reads as origin (5,5), length 10, vertical.
    const KivCoordStruct& origin = vertical ? (b.y < a.y ? b : a) : (b.x < a.x ? b : a);
    x = origin.x;
    y = origin.y;
    return true;
}

bool CKivCoordList::SetBox(int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (!Allocate(4)) {
        return false;
    }
    const int32_t right = Sum(x, width);
    const int32_t bottom = Sum(y, height);
    // The corners run around the outline, so neighbours share an x or a y, which GetBox requires.
    m_list.coords[0] = {x, y};
    m_list.coords[1] = {right, y};
    m_list.coords[2] = {right, bottom};
    m_list.coords[3] = {x, bottom};
    return true;
}

bool CKivCoordList::GetBox(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const
{
    if (m_list.numItems != 4) {
        return false;
    }
    const KivCoordStruct* p = m_list.coords;
    for (int i = 0; i < 4; ++i) {
        // The modulo closes the outline by pairing the last corner with the first.
        if (!OnOneAxis(p[i], p[(i + 1) % 4])) {
            return false;
        }
    }
    // The initializer-list form of minmax returns values, not references, so the results outlive
    // the temporary list. Using the extremes lets the outline start at any corner and run either
    // way: (11,7), (1,7), (1,2), (11,2) gives 1, 2, 10, 5.
    const auto [left, right] = std::minmax({p[0].x, p[1].x, p[2].x, p[3].x});
    const auto [top, bottom] = std::minmax({p[0].y, p[1].y, p[2].y, p[3].y});
    const int64_t spanX = static_cast<int64_t>(right) - left;
    const int64_t spanY = static_cast<int64_t>(bottom) - top;
    // A box without extent on either axis is refused.
    if (spanX <= 0 || spanY == 0) {
        return false;
    }
    x = left;
    y = top;
    width = Wrap(spanX);
    height = Wrap(spanY);
    return true;
}

// Works on one or two points and leaves other lists unchanged with a false result.
bool CKivCoordList::MoveTo(int32_t x, int32_t y)
{
    if (m_list.numItems == 1) {
        m_list.coords[0] = {x, y};
        return true;
    }
    if (m_list.numItems != 2) {
        return false;
    }
    // Both distances are taken before the first point is overwritten. They are absolute, so
    // (40,60), (10,20) moved to (0,0) becomes (0,0), (30,40).
    const int64_t dx = Distance(m_list.coords[0].x, m_list.coords[1].x);
    const int64_t dy = Distance(m_list.coords[0].y, m_list.coords[1].y);
    m_list.coords[0] = {x, y};
    m_list.coords[1] = {Wrap(x + dx), Wrap(y + dy)};
    return true;
}

const CGNString& CKivCoordList::GetEncodedText()
{
    if (!m_text) {
        m_text = std::make_unique<CGNString>();
    }
    m_text->sprintf("%u\\%s", m_list.numItems, m_list.numItems == 0 ? "\\" : "");
    for (uint32_t i = 0; i < m_list.numItems; ++i) {
        m_text->AppendFormat("%d\\%d\\", m_list.coords[i].x, m_list.coords[i].y);
    }
    return *m_text;
}

// KivReadAt supplies the text cursor; the parsing itself is in the overload below.
bool CKivCoordList::ReadText(char** cursor)
{
    return KivReadAt<KivCursorEnd::kPastOnSuccess>(cursor, [this](CKivTextCursor& text) { return ReadText(text); });
}

bool CKivCoordList::ReadText(CKivTextCursor& cursor)
{
    OSKeepAwake awake(1);
    Free();
    const int32_t count = cursor.ReadInt32Field();
    // Every point takes at least its two backslashes, so the rest of the text bounds the count.
    if (!cursor.CanHold(count, 2)) {
        return cursor.Fail();
    }
    // The count's field has taken one backslash; this skips the second one that GetEncodedText
    // writes for an empty list.
    if (count == 0) {
        cursor.Skip('\\');
        return true;
    }
    if (!Allocate(static_cast<uint32_t>(count))) {
        return cursor.Fail();
    }
    for (int32_t i = 0; i < count; ++i) {
        m_list.coords[i].x = cursor.ReadInt32Field();
        m_list.coords[i].y = cursor.ReadInt32Field();
    }
    // Fields are not checked one by one, so a bad one shows up here. The list then still has its
    // full count of points, and callers must go by the result.
    return cursor.IsOk();
}
