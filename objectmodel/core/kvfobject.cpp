/*
 * Implements the copying and text storage behind the server objects. The information part owns two
 * heap texts, each paired with a capacity that must change together with its buffer. Both setters
 * go through one routine that reuses a buffer when the text fits and replaces it otherwise. The
 * object classes above it copy member by member and so rely on the information part's own deep
 * copy.
 */
#include "objectmodel/core/kvfobject.h"

#include <cstring>

#include "objectmodel/core/kvfmemory.h"
#include "objectmodel/core/kvftextcopy.h"

namespace {

// A buffer holding exactly the text, or null for a null text.
std::unique_ptr<char[]> CopyText(const char* text, uint32_t& capacity)
{
    std::unique_ptr<char[]> copy = KivCopyText(text);
    // Capacity counts the terminator; a null copy gets 0, which makes the next non-null text
    // allocate.
    capacity = copy ? static_cast<uint32_t>(std::strlen(copy.get()) + 1) : 0;
    return copy;
}

} // namespace

// ---- CKivObjectInfo ----

CKivObjectInfo::CKivObjectInfo()
    : m_timestamp(0)
    , m_helpCapacity(0)
    , m_diaryCapacity(0)
{
}

// The capacities start at 0 here and are set in the body by CopyText, since the other's buffers
// may be larger than their texts.
CKivObjectInfo::CKivObjectInfo(const CKivObjectInfo& other)
    : m_owner(other.m_owner)
    , m_lastChangedBy(other.m_lastChangedBy)
    , m_timestamp(other.m_timestamp)
    , m_helpCapacity(0)
    , m_diaryCapacity(0)
{
    m_helpText = CopyText(other.m_helpText.get(), m_helpCapacity);
    m_changeDiary = CopyText(other.m_changeDiary.get(), m_diaryCapacity);
}

CKivObjectInfo& CKivObjectInfo::operator=(const CKivObjectInfo& other)
{
    if (this != &other) {
        // All copying of texts happens in the temporary; its buffers are then moved over, and the
        // old ones are freed by the move.
        CKivObjectInfo copy(other);
        m_owner = copy.m_owner;
        m_lastChangedBy = copy.m_lastChangedBy;
        m_timestamp = copy.m_timestamp;
        m_helpText = std::move(copy.m_helpText);
        m_changeDiary = std::move(copy.m_changeDiary);
        m_helpCapacity = copy.m_helpCapacity;
        m_diaryCapacity = copy.m_diaryCapacity;
    }
    return *this;
}

CKivObjectInfo::~CKivObjectInfo() = default;

// Keeps the rule that a null buffer has capacity 0. Storing "abcdef" (length 6) over capacity 4
// allocates and sets capacity 7; storing "abc" afterwards fits, so the buffer and its capacity of
// 7 stay.
bool CKivObjectInfo::StoreText(const char* text, std::unique_ptr<char[]>& buffer, uint32_t& capacity)
{
    if (text == nullptr) {
        buffer.reset();
        capacity = 0;
        return true;
    }
    const std::size_t length = std::strlen(text);
    // The 1 is for the terminator, so even an empty text allocates when the capacity is 0.
    if (length + 1 > capacity) {
        // The new buffer is made before the old one goes, so a failure changes nothing.
        std::unique_ptr<char[]> grown(KivNewArray<char>(length + 2));
        if (!grown) {
            return false;
        }
        std::memcpy(grown.get(), text, length);
        buffer = std::move(grown);
        capacity = static_cast<uint32_t>(length + 1);
    } else {
        // The text may lie in the buffer itself.
        std::memmove(buffer.get(), text, length);
    }
    // Writes the terminator and wipes the tail of a longer earlier text: "abc" in capacity 7
    // clears the last 4 bytes.
    std::memset(buffer.get() + length, 0, capacity - length);
    return true;
}

bool CKivObjectInfo::SetHelpText(const char* text)
{
    return StoreText(text, m_helpText, m_helpCapacity);
}

bool CKivObjectInfo::SetChangeDiary(const char* text)
{
    return StoreText(text, m_changeDiary, m_diaryCapacity);
}

// ---- CKivCoreObject ----

CKivCoreObject::CKivCoreObject() = default;
// Memberwise copying is enough because CKivObjectInfo duplicates its buffers; two objects never
// share a text.
CKivCoreObject::CKivCoreObject(const CKivCoreObject& other) = default;
CKivCoreObject& CKivCoreObject::operator=(const CKivCoreObject& other) = default;
CKivCoreObject::~CKivCoreObject() = default;

// ---- CKivNamedObject ----

CKivNamedObject::CKivNamedObject(const char* name, const char* storedName)
    : m_name(name)
    , m_storedName(storedName)
{
}

// The stored name is copied too, so a copy still refers to the same object on the server.
CKivNamedObject::CKivNamedObject(const CKivNamedObject& other) = default;
CKivNamedObject& CKivNamedObject::operator=(const CKivNamedObject& other) = default;
CKivNamedObject::~CKivNamedObject() = default;

// ---- CKivError ----

CKivError::CKivError()
    : m_statusList(nullptr)
    , m_statusType(2)
{
}

// The status list is left alone, as it is only pointed at.
CKivError::~CKivError() = default;

int CKivError::GetCode()
{
    return 0;
}
