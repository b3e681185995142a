/*
 * Implements the list items for fixed-size names, internal ids, status messages and object
 * references, each wrapping one plain API value. They share a pattern: Clone makes a new item of
 * the same class, CopyTo writes the value into caller memory in API form, and IsEqualContent
 * compares two items of one class. Names, ids and references hold their data inline, so a copy is
 * independent, whereas a status owns separately allocated texts that CopyTo merely lends out.
 * Status and reference items can also render themselves as readable text.
 */
#include "objectmodel/core/kvfstrct.h"

#include <cstring>

#include "objectmodel/core/kvfmemory.h"
#include "objectmodel/core/kvfmessagecatalog.h"
#include "objectmodel/core/kvftextcopy.h"
#include "platform/ncmn/mbstring.h"
#include "platform/ncmn/utf8text.h"

namespace {

bool IsEmptyText(const char* text)
{
    return text == nullptr || text[0] == '\0';
}

// A null text counts as an empty one, so a status that never had a text equals one whose text is
// "".
bool SameText(const char* a, const char* b)
{
    return std::strcmp(a != nullptr ? a : "", b != nullptr ? b : "") == 0;
}

// The server's and the client API's own numbers print their type word first.
bool IsSystemNumber(int32_t number)
{
    // The bounds are inclusive: 999 is a system number, 1000 is not, and neither is 0 or a
    // negative number.
    return (number >= 1 && number <= 999) || (number >= 3000 && number <= 3199) ||
           (number >= 4500 && number <= 4899) || (number >= 8000 && number <= 9199);
}

const char* TypeWord(uint32_t type)
{
    static const char* const kWords[] = {"KIVNOTE", "KIVWARN", "KIVERR", "KIVFATAL"};
    // A type outside the table gives an empty word instead of reading past the array.
    return type < 4 ? kWords[type] : "";
}

const char* ObjectTypeWord(uint32_t type)
{
    switch (type) {
    case 1:
        return "Form";
    case 5:
        return "Filter";
    case 6:
        return "Active Link";
    case 8:
        return "Menu";
    case 9:
        return "Escalation";
    case 10:
        return "Distributed Map";
    case 12:
        return "Container";
    default:
        return "Unknown";
    }
}

} // namespace

// ---- CKivFixedName ----

template <class Derived, std::size_t Size>
void CKivFixedName<Derived, Size>::SetName(const char* name)
{
    // Copies the name, then zeros the rest of the array; memmove, as a name may be set from itself.
    std::size_t length = 0;
    // A null name leaves the length at 0, so the memset below clears the whole array.
    if (name != nullptr) {
        // Only a name too long to fit can have a character to drop at the cut.
        length = strnlen(name, Size);
        // The length was measured up to Size, not kMaxLength, so that a name that is too long can
        // be told from one that just fits.
        if (length > kMaxLength) {
            length = ncmn::WholeCharPrefix(name, kMaxLength);
        }
        std::memmove(m_name, name, length);
    }
    // This has to follow the move, because the name may lie inside m_name: with "abcdef" held and
    // a name starting at its "c", "cdef" is moved to the front first and the old "ef" behind it is
    // cleared afterwards.
    std::memset(m_name + length, 0, Size - length);
}

// The object it is called on only selects the class; the content comes from source, or is the
// default for null. The cast is unchecked, so source must be a Derived.
template <class Derived, std::size_t Size>
CKivListItemStruct* CKivFixedName<Derived, Size>::Clone(const CKivListItemStruct* source) const
{
    if (source == nullptr) {
        return KivNew<Derived>();
    }
    return KivNew<Derived>(static_cast<const Derived&>(*source));
}

// The target must have room for Size bytes, as all of them are cleared before the name is written.
template <class Derived, std::size_t Size>
bool CKivFixedName<Derived, Size>::CopyTo(void* target) const
{
    if (target == nullptr) {
        return false;
    }
    std::memset(target, 0, Size);
    mbstrncpy(static_cast<char*>(target), m_name, kMaxLength);
    return true;
}

template <class Derived, std::size_t Size>
bool CKivFixedName<Derived, Size>::IsEqualContent(const CKivListItemStruct& other) const
{
    const auto* name = static_cast<const CKivFixedName*>(&other);
    return std::strcmp(m_name, name->m_name) == 0;
}

// The member templates are defined in this source file, so other files can link only against the
// instantiations listed here. A further name class needs its own line.
template class CKivFixedName<CKivNameType, KIV_NAME_SIZE>;
template class CKivFixedName<CKivServerNameType, KIV_SERVER_NAME_SIZE>;

// ---- CKivInternalId ----

CKivInternalId::CKivInternalId()
    : CKivListItemStruct(sizeof(uint32_t))
    , m_id(0)
{
}

CKivInternalId::CKivInternalId(const uint32_t* id)
    : CKivListItemStruct(sizeof(uint32_t))
    , m_id(id != nullptr ? *id : 0)
{
}

CKivInternalId::CKivInternalId(const CKivInternalId& other) = default;

// Assigns the id alone; the base part stays as it was constructed.
CKivInternalId& CKivInternalId::operator=(const CKivInternalId& other)
{
    m_id = other.m_id;
    return *this;
}

CKivListItemStruct* CKivInternalId::Clone(const CKivListItemStruct* source) const
{
    if (source == nullptr) {
        return KivNew<CKivInternalId>();
    }
    return KivNew<CKivInternalId>(static_cast<const CKivInternalId&>(*source));
}

// Copies bytewise, so the target needs room for four bytes but no particular alignment.
bool CKivInternalId::CopyTo(void* target) const
{
    if (target == nullptr) {
        return false;
    }
    std::memcpy(target, &m_id, sizeof m_id);
    return true;
}

bool CKivInternalId::IsEqualContent(const CKivListItemStruct& other) const
{
    const auto* id = static_cast<const CKivInternalId*>(&other);
    return id->m_id == m_id;
}

// ---- CKivStatusStruct ----

CKivStatusStruct::CKivStatusStruct()
    : CKivListItemStruct(sizeof(KivStatusStruct))
    , m_messageType(kNote)
    , m_messageNum(0)
{
}

// Both texts are duplicated, so that each status frees its own.
CKivStatusStruct::CKivStatusStruct(const CKivStatusStruct& other)
    : CKivListItemStruct(other)
    , m_messageType(other.m_messageType)
    , m_messageNum(other.m_messageNum)
    , m_messageText(KivCopyText(other.m_messageText.get()))
    , m_appendedText(KivCopyText(other.m_appendedText.get()))
    , m_detailText(other.m_detailText)
{
}

CKivStatusStruct& CKivStatusStruct::operator=(const CKivStatusStruct& other)
{
    if (this != &other) {
        m_messageType = other.m_messageType;
        m_messageNum = other.m_messageNum;
        m_messageText = KivCopyText(other.m_messageText.get());
        m_appendedText = KivCopyText(other.m_appendedText.get());
        m_detailText = other.m_detailText;
    }
    return *this;
}

CKivStatusStruct::~CKivStatusStruct() = default;

// A null entry changes nothing. Otherwise type and number are taken over even if a text copy
// fails, and the result is false only when a text was given but its copy came out null. The detail
// text is not part of the entry and keeps its value.
bool CKivStatusStruct::SetFromApi(const KivStatusStruct* entry)
{
    if (entry == nullptr) {
        return false;
    }
    m_messageType = entry->messageType;
    m_messageNum = entry->messageNum;
    m_messageText = KivCopyText(entry->messageText);
    m_appendedText = KivCopyText(entry->appendedText);
    return (entry->messageText == nullptr || m_messageText) &&
           (entry->appendedText == nullptr || m_appendedText);
}

void CKivStatusStruct::SetStatus(uint32_t type, int32_t number)
{
    m_messageType = type;
    m_messageNum = number;
    // Number 0 has no catalog lookup, so the present message text stays; for other numbers the
    // catalog's text replaces it.
    if (number != 0) {
        CGNString text;
        CKivMessageCatalog::Instance()->GetMessageText(text, number);
        SetMessageText(text);
    }
}

// The copy is made before the old text is released, so the status's own message text may be passed
// in.
void CKivStatusStruct::SetMessageText(const char* text)
{
    m_messageText = KivCopyText(text);
}

void CKivStatusStruct::SetAppendedText(const char* text)
{
    m_appendedText = KivCopyText(text);
}

// Adds to out without clearing it, so several statuses can be collected in one string. With type
// 2, message "Not found" and appended text "X", number 302 gives "KIVERR [302] Not found : X" and
// a line end, while number 10000 gives "Not found : X (KIVERR 10000)" without one.
void CKivStatusStruct::AppendText(CGNString& out) const
{
    const char* type = TypeWord(m_messageType);
    // The message text goes out without one trailing line feed.
    CGNString message(m_messageText.get());
    // Works on the local copy, so the held message keeps its line feed. Only one is dropped: of
    // two at the end, the first remains.
    if (message.GetLength() > 0 && message.CStr()[message.GetLength() - 1] == '\n') {
        message.LeftStringInBytes(message.GetLength() - 1);
    }
    const unsigned number = static_cast<uint32_t>(m_messageNum);
    const bool hasAppended = !IsEmptyText(m_appendedText.get());

    if (IsSystemNumber(m_messageNum)) {
        out.AppendFormat("%s [%u] ", type, number);
        out += message;
        // In this layout the line end comes with the appended or detail text; a message with
        // neither ends without one.
        if (hasAppended) {
            out += " : ";
            out += m_appendedText.get();
            out += "\r\n";
        }
        if (!m_detailText.IsEmpty()) {
            out += m_detailText;
            out += "\r\n";
        }
        return;
    }
    out += message;
    if (hasAppended) {
        // Without a message there is nothing to separate, so the appended text then starts the
        // output.
        if (!message.IsEmpty()) {
            out += " : ";
        }
        out += m_appendedText.get();
    }
    if (!m_detailText.IsEmpty()) {
        out += "\r\n";
        out += m_detailText;
    }
    out.AppendFormat(" (%s %u)", type, number);
}

CKivListItemStruct* CKivStatusStruct::Clone(const CKivListItemStruct* source) const
{
    if (source == nullptr) {
        return KivNew<CKivStatusStruct>();
    }
    return KivNew<CKivStatusStruct>(static_cast<const CKivStatusStruct&>(*source));
}

// The target receives pointers to this object's own texts. They hold only until this status is
// changed or destroyed, and the receiver must not free them. The detail text is not passed on.
bool CKivStatusStruct::CopyTo(void* target) const
{
    if (target == nullptr) {
        return false;
    }
    std::memset(target, 0, m_size);
    auto* entry = static_cast<KivStatusStruct*>(target);
    entry->messageType = m_messageType;
    entry->messageNum = m_messageNum;
    entry->messageText = m_messageText.get();
    entry->appendedText = m_appendedText.get();
    return true;
}

bool CKivStatusStruct::IsEqualContent(const CKivListItemStruct& other) const
{
    const auto* status = static_cast<const CKivStatusStruct*>(&other);
    return status->m_messageType == m_messageType &&
           status->m_messageNum == m_messageNum &&
           SameText(status->m_messageText.get(), m_messageText.get()) &&
           SameText(status->m_appendedText.get(), m_appendedText.get()) &&
           status->m_detailText == m_detailText;
}

// ---- CKivObjectRefStruct ----

CKivObjectRefStruct::CKivObjectRefStruct()
    : CKivListItemStruct(sizeof(KivObjectRefStruct))
    , m_ref{}
{
}

// Delegating first zeroes the whole reference before type and name are filled in.
CKivObjectRefStruct::CKivObjectRefStruct(uint32_t type, const char* name)
    : CKivObjectRefStruct()
{
    m_ref.type = type;
    SetName(name);
}

CKivObjectRefStruct::CKivObjectRefStruct(const CKivObjectRefStruct& other)
    : CKivListItemStruct(other)
    , m_ref(other.m_ref)
{
}

CKivObjectRefStruct& CKivObjectRefStruct::operator=(const CKivObjectRefStruct& other)
{
    m_ref = other.m_ref;
    return *this;
}

// The array is cleared before the copy, so name must not point into this object's own name.
// Copying at most one byte less than the array holds keeps a final zero; a null name leaves it
// empty.
void CKivObjectRefStruct::SetName(const char* name)
{
    std::memset(m_ref.name, 0, sizeof m_ref.name);
    if (name != nullptr) {
        mbstrncpy(m_ref.name, name, sizeof m_ref.name - 1);
    }
}

// Replaces what out held, unlike the status's AppendText. Type 5 with the name "Foo" gives "Foo
// Type: Filter" and a line feed.
void CKivObjectRefStruct::GetText(CGNString& out) const
{
    out = m_ref.name;
    out += "  Type: ";
    out += ObjectTypeWord(m_ref.type);
    out += "\n";
}

CKivListItemStruct* CKivObjectRefStruct::Clone(const CKivListItemStruct* source) const
{
    if (source == nullptr) {
        return KivNew<CKivObjectRefStruct>();
    }
    return KivNew<CKivObjectRefStruct>(static_cast<const CKivObjectRefStruct&>(*source));
}

// The name is an array inside the structure, so the target gets its own copy and stays valid after
// this object is gone.
bool CKivObjectRefStruct::CopyTo(void* target) const
{
    if (target == nullptr) {
        return false;
    }
    std::memcpy(target, &m_ref, sizeof m_ref);
    return true;
}

// Compares names up to their terminating zero and with case; the cast relies on other being an
// object reference too.
bool CKivObjectRefStruct::IsEqualContent(const CKivListItemStruct& other) const
{
    const auto* ref = static_cast<const CKivObjectRefStruct*>(&other);
    return ref->m_ref.type == m_ref.type &&
           std::strcmp(ref->m_ref.name, m_ref.name) == 0;
}
