#include "objectmodel/core/kvfbytes.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/kivapi/kivalloc.h"
#include "platform/kivapi/kivtext.h"
#include "platform/ncmn/gnassert.h"
#include "platform/ncmn/gnnumber.h"
#include "platform/ncmn/osutil.h"

namespace {

const char* const kSource = "kvfbytes";

// Only lowercase digits are written, so only they are read.
int HexValue(char digit)
{
    if (digit >= '0' && digit <= '9') {
        return digit - '0';
    }
    if (digit >= 'a' && digit <= 'f') {
        return digit - 'a' + 10;
    }
    return -1;
}

} // namespace

CKivByteList::CKivByteList()
    : m_list{}
{
}

CKivByteList::CKivByteList(const CKivByteList& other)
    : CKivByteList()
{
    SetFrom(other);
}

CKivByteList::CKivByteList(const KivByteList& list)
    : CKivByteList()
{
    SetFromApi(list);
}

CKivByteList::~CKivByteList()
{
    Free();
}

CKivByteList& CKivByteList::operator=(const CKivByteList& other)
{
    SetFrom(other);
    return *this;
}

CKivByteList& CKivByteList::operator=(const KivByteList& list)
{
    SetFromApi(list);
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
        CGNAssert::Instance()->cgnassert(0, kSource, __LINE__);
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
    OSKeepAwake awake(1);
    if (cursor == nullptr || *cursor == nullptr) {
        return false;
    }
    Free();
    const char* p = *cursor;
    int32_t numbers[2];
    for (int32_t& number : numbers) {
        number = OSAtoi32(p);
        p = ClientApiStrChr(p, '\\');
        if (p == nullptr) {
            return false;
        }
        ++p;
    }
    const int32_t length = numbers[1];
    // Two digits a byte: the rest of the text bounds the length.
    if (length < 0 || static_cast<size_t>(length) > std::strlen(p) / 2) {
        return false;
    }
    m_list.type = static_cast<uint32_t>(numbers[0]);
    if (length > 0) {
        auto* bytes = KivHeapNewArray<unsigned char>(static_cast<size_t>(length));
        if (bytes == nullptr) {
            CGNAssert::Instance()->cgnassert(0, kSource, __LINE__);
            return false;
        }
        m_list.numItems = static_cast<uint32_t>(length);
        m_list.bytes = bytes;
        for (int32_t i = 0; i < length; ++i, p += 2) {
            const int high = HexValue(p[0]);
            const int low = HexValue(p[1]);
            if (high < 0 || low < 0) {
                return false;
            }
            bytes[i] = static_cast<unsigned char>(high << 4 | low);
        }
    }
    if (*p == '\\') {
        ++p;
    }
    *cursor += p - *cursor;
    return true;
}
