#pragma once

#include <cstdint>
#include <memory>

#include "platform/kivapi/kivrec_core.h"
#include "platform/ncmn/gnstring.h"

class CKivTextCursor;

// The raw bytes of a byte-list value, with the type code the value carries. The client API's
// record is held first and lent out by GetApiList; the bytes are C-heap memory that the list
// owns.
class CKivByteList
{
public:
    CKivByteList();
    CKivByteList(const CKivByteList& other);
    explicit CKivByteList(const KivByteList& list);
    ~CKivByteList();

    CKivByteList& operator=(const CKivByteList& other);
    CKivByteList& operator=(const KivByteList& list);

    // Releases the bytes; type and length become 0.
    void Free();
    // Replace type and bytes by copies. False (no bytes held) when memory runs out.
    [[nodiscard]] bool SetFrom(const CKivByteList& other);
    [[nodiscard]] bool SetFromApi(const KivByteList& list);
    [[nodiscard]] bool Set(uint32_t type, uint32_t length, const unsigned char* bytes);

    uint32_t GetType() const { return m_list.type; }
    uint32_t GetLength() const { return m_list.numItems; }
    const unsigned char* GetData() const { return m_list.bytes; }
    // The list itself in the client API's form.
    KivByteList* GetApiList() { return &m_list; }
    // The three fields, shallow. False for a null target.
    [[nodiscard]] bool CopyTo(KivByteList* target) const;

    // Same length and bytes; the type is not compared.
    bool operator==(const CKivByteList& other) const;

    // The definition-text form: type, a backslash, length, a backslash, then two lowercase
    // hexadecimal digits per byte.
    const CGNString& GetEncodedText();
    // Reads the definition-text form at the cursor and moves the cursor past it (and past one
    // backslash that follows). False for a malformed text (the cursor stays; what was read
    // stays in the list).
    [[nodiscard]] bool ReadText(char** cursor);
    [[nodiscard]] bool ReadText(CKivTextCursor& cursor);

private:
    KivByteList m_list;
    std::unique_ptr<CGNString> m_text;
};
