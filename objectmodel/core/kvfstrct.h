#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "objectmodel/core/kvfclist.h"
#include "platform/kivapi/kivrec_core.h"
#include "platform/ncmn/gnstring.h"

// A name held in a fixed, zero-filled buffer of Size bytes, as the client API carries it: at
// most Size - 1 bytes and a terminator. Longer names are cut at the last whole character that
// fits; nothing is reported.
template <class Derived, std::size_t Size>
class CKivFixedName : public CKivListItemStruct
{
public:
    static constexpr std::size_t kMaxLength = Size - 1;

    CKivFixedName()
        : CKivListItemStruct(Size)
        , m_name{}
    {
    }
    // SetName writes every byte, so these two do not zero the array first.
    explicit CKivFixedName(const char* name)
        : CKivListItemStruct(Size)
    {
        SetName(name);
    }
    CKivFixedName(const CKivFixedName& other)
        : CKivListItemStruct(Size)
    {
        SetName(other.m_name);
    }
    CKivFixedName& operator=(const CKivFixedName& other)
    {
        if (this != &other) {
            SetName(other.m_name);
        }
        return *this;
    }

    // A null name leaves the name empty.
    void SetName(const char* name);
    const char* GetName() const { return m_name; }
    char* GetNamePtr() { return m_name; }
    bool IsEmpty() const { return m_name[0] == '\0'; }

    [[nodiscard]] CKivListItemStruct* Clone(const CKivListItemStruct* source) const override;
    // Fails only for a null target, so that a copy into a name field need not be checked.
    bool CopyTo(void* target) const override;

protected:
    bool IsEqualContent(const CKivListItemStruct& other) const override;

private:
    char m_name[Size];
};

class CKivNameType;
class CKivServerNameType;
extern template class CKivFixedName<CKivNameType, KIV_NAME_SIZE>;
extern template class CKivFixedName<CKivServerNameType, KIV_SERVER_NAME_SIZE>;

// An object name (form, menu, active link, group, view ...): at most 254 bytes.
class CKivNameType : public CKivFixedName<CKivNameType, KIV_NAME_SIZE>
{
public:
    using CKivFixedName::CKivFixedName;
};

// A server name: at most 64 bytes.
class CKivServerNameType : public CKivFixedName<CKivServerNameType, KIV_SERVER_NAME_SIZE>
{
public:
    using CKivFixedName::CKivFixedName;
};

// A 32-bit id of a field, view or group.
class CKivInternalId : public CKivListItemStruct
{
public:
    CKivInternalId();
    // A null id gives 0.
    explicit CKivInternalId(const uint32_t* id);
    CKivInternalId(const CKivInternalId& other);
    CKivInternalId& operator=(const CKivInternalId& other);

    uint32_t GetId() const { return m_id; }
    void SetId(uint32_t id) { m_id = id; }

    [[nodiscard]] CKivListItemStruct* Clone(const CKivListItemStruct* source) const override;
    [[nodiscard]] bool CopyTo(void* target) const override;

protected:
    bool IsEqualContent(const CKivListItemStruct& other) const override;

private:
    uint32_t m_id;
};

// One note, warning or error: a type, a message number, the message text, the detail that the
// server appends, and a local detail line that never goes to the client API.
class CKivStatusStruct : public CKivListItemStruct
{
public:
    enum : uint32_t { kNote = 0, kWarning = 1, kError = 2, kFatal = 3 };

    CKivStatusStruct();
    CKivStatusStruct(const CKivStatusStruct& other);
    CKivStatusStruct& operator=(const CKivStatusStruct& other);
    ~CKivStatusStruct() override;

    // Copies type, number and both texts of an API entry. False for a null entry or when a
    // text cannot be copied (what could be copied is kept).
    [[nodiscard]] bool SetFromApi(const KivStatusStruct* entry);
    // Sets type and number; a nonzero number also takes the message catalogue's text.
    void SetStatus(uint32_t type, int32_t number);

    void SetMessageType(uint32_t type) { m_messageType = type; }
    void SetMessageNum(int32_t number) { m_messageNum = number; }
    // Null leaves the text null.
    void SetMessageText(const char* text);
    void SetAppendedText(const char* text);
    void SetDetailText(const CGNString& text) { m_detailText = text; }

    uint32_t GetMessageType() const { return m_messageType; }
    int32_t GetMessageNum() const { return m_messageNum; }
    const char* GetMessageText() const { return m_messageText.get(); }
    const char* GetAppendedText() const { return m_appendedText.get(); }
    const CGNString& GetDetailText() const { return m_detailText; }

    // Appends the printed form of the entry to out.
    void AppendText(CGNString& out) const;

    [[nodiscard]] CKivListItemStruct* Clone(const CKivListItemStruct* source) const override;
    [[nodiscard]] bool CopyTo(void* target) const override;

protected:
    bool IsEqualContent(const CKivListItemStruct& other) const override;

private:
    uint32_t m_messageType;
    int32_t m_messageNum;
    std::unique_ptr<char[]> m_messageText;
    std::unique_ptr<char[]> m_appendedText;
    CGNString m_detailText;
};

// A reference to a server object: a type code and an object name.
class CKivObjectRefStruct : public CKivListItemStruct
{
public:
    CKivObjectRefStruct();
    CKivObjectRefStruct(uint32_t type, const char* name);
    CKivObjectRefStruct(const CKivObjectRefStruct& other);
    CKivObjectRefStruct& operator=(const CKivObjectRefStruct& other);

    uint32_t GetType() const { return m_ref.type; }
    void SetType(uint32_t type) { m_ref.type = type; }
    const char* GetName() const { return m_ref.name; }
    // At most 254 bytes.
    void SetName(const char* name);

    // Replaces out with the name and the word of the type: "<name>  Type: <word>\n".
    void GetText(CGNString& out) const override;
    [[nodiscard]] CKivListItemStruct* Clone(const CKivListItemStruct* source) const override;
    [[nodiscard]] bool CopyTo(void* target) const override;

protected:
    bool IsEqualContent(const CKivListItemStruct& other) const override;

private:
    KivObjectRefStruct m_ref;
};
