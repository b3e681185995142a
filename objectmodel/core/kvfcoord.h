#pragma once

#include <cstdint>
#include <memory>

#include "platform/kivapi/kivrec_core.h"
#include "platform/ncmn/gnstring.h"

class CKivTextCursor;

// The points of a coordinate value: positions and sizes of fields in views. The client API's
// record is held first and lent out by GetApiList; the points are C-heap memory that the
// list owns.
class CKivCoordList
{
public:
    CKivCoordList();
    CKivCoordList(const CKivCoordList& other);
    explicit CKivCoordList(const KivCoordList& list);
    ~CKivCoordList();

    CKivCoordList& operator=(const CKivCoordList& other);
    CKivCoordList& operator=(const KivCoordList& list);

    // Releases the points.
    void Free();
    // Replace the points by copies. False (the list empty) when memory runs out.
    [[nodiscard]] bool SetFrom(const CKivCoordList& other);
    [[nodiscard]] bool SetFromApi(const KivCoordList& list);

    uint32_t GetCount() const { return m_list.numItems; }
    const KivCoordStruct* GetPoints() const { return m_list.coords; }
    // Null outside 0 ... count - 1.
    KivCoordStruct* GetPoint(int index);
    // The list itself in the client API's form.
    KivCoordList* GetApiList() { return &m_list; }
    // Count and points pointer, shallow. False for a null target.
    [[nodiscard]] bool CopyTo(KivCoordList* target) const;

    bool operator==(const CKivCoordList& other) const;

    // False for an empty list.
    bool GetFirstPoint(int32_t& x, int32_t& y) const;
    [[nodiscard]] bool SetFirstPoint(int32_t x, int32_t y);
    void Offset(int32_t dx, int32_t dy);

    // A rectangle is its corner and the opposite corner, or the corner alone when width or
    // height is negative (read back as -1 and -1).
    [[nodiscard]] bool SetRect(int32_t x, int32_t y, int32_t width, int32_t height);
    bool GetRect(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const;
    // A line is its two ends, on one axis.
    [[nodiscard]] bool SetLine(int32_t x, int32_t y, int32_t length, bool vertical);
    bool GetLine(int32_t& x, int32_t& y, int32_t& length, bool& vertical) const;
    // A box is its four corners, each side on one axis.
    [[nodiscard]] bool SetBox(int32_t x, int32_t y, int32_t width, int32_t height);
    bool GetBox(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const;
    // Moves a point, or a two-point shape keeping its extent; false for other counts.
    [[nodiscard]] bool MoveTo(int32_t x, int32_t y);

    // The definition-text form: the count and a backslash (two for no points), then each
    // point's x and y, each followed by a backslash.
    const CGNString& GetEncodedText();
    // Reads the definition-text form at the cursor and moves the cursor past it. False for
    // a malformed text (the cursor stays; what was read stays in the list).
    [[nodiscard]] bool ReadText(char** cursor);
    [[nodiscard]] bool ReadText(CKivTextCursor& cursor);

private:
    // Frees, then holds count zeroed points; reports and gives false when that fails.
    [[nodiscard]] bool Allocate(uint32_t count);

    KivCoordList m_list;
    std::unique_ptr<CGNString> m_text;
};
