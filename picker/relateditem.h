#pragma once

#include <cstddef>
#include <new>
#include <string_view>

#include "platform/ncmn/gnstring.h"
#include "platform/win32/wintypes.h"

// One server object of a related-objects search: its name and its object type
// (CServerUtil::OBJECT_TYPE). Two items are equal when their names are equal byte for byte and
// their types are equal. Every byte of the name buffer after the name's terminator is zero.
class CRelatedItem
{
public:
    // Room for a name of at most 254 bytes and its terminator.
    static constexpr std::size_t kNameSize = 255;

    // No type (NO_OBJECT_TYPE), an empty name.
    CRelatedItem();
    // The name (as SetName keeps it) and type.
    CRelatedItem(const char* name, ULONG type);
    CRelatedItem(const CRelatedItem& other);
    CRelatedItem& operator=(const CRelatedItem& other);
    ~CRelatedItem() = default;

    // Items made on the heap come from the library's pool of blocks, which counts them and can
    // be made to run out: they are made with KivNew, null when memory runs out.
    static void* operator new(std::size_t size) = delete;
    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
    static void operator delete(void* block) noexcept;

    void Set(const char* name, ULONG type);
    // Keeps at most 254 bytes, never splitting a character; a null name leaves it empty.
    void SetName(const char* name);
    void SetType(ULONG type) { m_type = type; }

    const char* GetName() const { return m_name; }
    ULONG GetType() const { return m_type; }
    operator const char*() const { return m_name; }

    int operator==(const CRelatedItem& other) const;

    // "<name>  Type: <display word of the type>" and a line feed, into out.
    void Dump(CGNString& out) const;

    // Makes in bytes (room for an item, aligned for one) an item of the name, which holds at
    // most 254 bytes of whole characters (as an item keeps a name), and the type.
    static CRelatedItem* MakeAt(void* bytes, std::string_view name, ULONG type);

private:
    struct CKept
    {
    };
    CRelatedItem(CKept, std::string_view name, ULONG type);

    ULONG m_type;
    char m_name[kNameSize];
};
