#include "objectmodel/core/kvfbytes.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "objectmodel/core/kvfcursor.h"
#include "platform/kivapi/kivalloc.h"
#include "platform/ncmn/gnassert.h"
#include "platform/ncmn/osutil.h"

namespace {

const char* const kSource = "kvfbytes";

} // namespace

CKivByteList::CKivByteList()
    : m_list{}
{
}

CKivByteList::CKivByteList(const CKivByteList& other)
    : CKivByteList()
{
    // A copy cannot report a failure; the list reports it and stays empty.
    static_cast<void>(SetFrom(other));
}

CKivByteList::CKivByteList(const KivByteList& list)
    : CKivByteList()
{
    // A copy cannot report a failure; the list reports it and stays empty.
    static_cast<void>(SetFromApi(list));
}

CKivByteList::~CKivByteList()
{
    Free();
}

CKivByteList& CKivByteList::operator=(const CKivByteList& other)
{
    // A copy cannot report a failure; the list reports it and stays empty.
    static_cast<void>(SetFrom(other));
    return *this;
}

CKivByteList& CKivByteList::operator=(const KivByteList& list)
{
    // A copy cannot report a failure; the list reports it and stays empty.
    static_cast<void>(SetFromApi(list));
    return *this;
}

void CKivByteList::Free()
{
    ClientApiFreeByteList(&m_list, false);
}

bool CKivByteList::SetFrom(const CKivByteList& other)
{
    return this == &other || SetFromApi(other.m_list);
}

bool CKivByteList::SetFromApi(const KivByteList& list)
{
    if (&list == &m_list) {
        return true;
    }
    return Set(list.type, list.numItems, list.bytes);
}

bool CKivByteList::Set(uint32_t type, uint32_t length, const unsigned char* bytes)
{
    Free();
    // A length without bytes carries nothing.
    const KivByteList source{type, length, const_cast<unsigned char*>(bytes)};
    if (!KivCopyByteList(&m_list, &source)) {
        m_list.type = type;
        CGN_REPORT(kSource);
        return false;
    }
    return true;
}

bool CKivByteList::CopyTo(KivByteList* target) const
{
    if (target == nullptr) {
        return false;
    }
    *target = m_list;
    return true;
}

bool CKivByteList::operator==(const CKivByteList& other) const
{
    return m_list.numItems == other.m_list.numItems &&
           (m_list.numItems == 0 || std::memcmp(m_list.bytes, other.m_list.bytes, m_list.numItems) == 0);
}

const CGNString& CKivByteList::GetEncodedText()
{
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * static_cast<size_t>(m_list.numItems) + 31);
    // The type is written as the signed number that the reader takes back.
    text += std::to_string(static_cast<int32_t>(m_list.type));
    text += '\\';
    text += std::to_string(m_list.numItems);
    text += '\\';
    for (uint32_t i = 0; i < m_list.numItems; ++i) {
        text += kDigits[m_list.bytes[i] >> 4];
        text += kDigits[m_list.bytes[i] & 0x0f];
    }
    if (!m_text) {
        m_text = std::make_unique<CGNString>();
    }
    *m_text = text.c_str();
    return *m_text;
}

bool CKivByteList::ReadText(char** cursor)
{
    return KivReadAt<KivCursorEnd::kPastOnSuccess>(cursor, [this](CKivTextCursor& text) { return ReadText(text); });
}

bool CKivByteList::ReadText(CKivTextCursor& cursor)
{
    OSKeepAwake awake(1);
    Free();
    const int32_t type = cursor.ReadInt32Field();
    const int32_t length = cursor.ReadInt32Field();
    // Two digits a byte: the rest of the text bounds the length.
    if (!cursor.CanHold(length, 2)) {
        return cursor.Fail();
    }
    m_list.type = static_cast<uint32_t>(type);
    if (length > 0) {
        auto* bytes = KivHeapNewArray<unsigned char>(static_cast<size_t>(length));
        if (bytes == nullptr) {
            CGN_REPORT(kSource);
            return cursor.Fail();
        }
        m_list.numItems = static_cast<uint32_t>(length);
        m_list.bytes = bytes;
        // Only lowercase digits are written, so only they are read.
        if (!cursor.ReadHexBytes(bytes, static_cast<size_t>(length), CKivTextCursor::kLowerCase)) {
            return false;
        }
    }
    cursor.Skip('\\');
    return true;
}
