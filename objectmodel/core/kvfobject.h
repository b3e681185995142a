#pragma once

#include <cstdint>
#include <memory>

#include "objectmodel/core/kvfstrct.h"
#include "platform/ncmn/gnstring.h"

class CKivStatusList;

// What every server object carries besides its definition: its owner (the user name that
// saves send back), the user who changed it last, the time of that change, a help text and a
// change diary. The two text buffers only grow.
class CKivObjectInfo
{
public:
    CKivObjectInfo();
    // Each text of the copy sits in a buffer of its own length.
    CKivObjectInfo(const CKivObjectInfo& other);
    CKivObjectInfo& operator=(const CKivObjectInfo& other);
    ~CKivObjectInfo();

    // Copy the text into its buffer, growing it when too small; false (nothing changed) when
    // memory runs out. A null text empties the slot and drops its buffer.
    [[nodiscard]] bool SetHelpText(const char* text);
    [[nodiscard]] bool SetChangeDiary(const char* text);
    // Null when the slot is empty.
    const char* GetHelpText() const { return m_helpText.get(); }
    const char* GetChangeDiary() const { return m_changeDiary.get(); }

    // At most 254 bytes each; a null text leaves the name empty.
    void SetUserName1(const char* owner) { m_owner.SetName(owner); }
    void SetUserName2(const char* lastChangedBy) { m_lastChangedBy.SetName(lastChangedBy); }
    void SetTimestamp(uint32_t timestamp) { m_timestamp = timestamp; }
    const char* GetOwner() const { return m_owner.GetName(); }
    const char* GetLastChangedBy() const { return m_lastChangedBy.GetName(); }
    uint32_t GetTimestamp() const { return m_timestamp; }

private:
    [[nodiscard]] static bool StoreText(const char* text, std::unique_ptr<char[]>& buffer, uint32_t& capacity);

    CKivNameType m_owner;
    CKivNameType m_lastChangedBy;
    uint32_t m_timestamp;
    std::unique_ptr<char[]> m_helpText;
    std::unique_ptr<char[]> m_changeDiary;
    uint32_t m_helpCapacity;
    uint32_t m_diaryCapacity;
};

// Base of the server objects that are loaded and saved as a whole: a text that the loaders
// fill and the information part.
class CKivCoreObject
{
public:
    CKivCoreObject();
    virtual ~CKivCoreObject();

    // Resets or reloads the object; each server-object class says which.
    virtual bool Reset() = 0;

    void SetText(const CGNString& text) { m_text = text; }
    const CGNString& GetText() const { return m_text; }
    // The object's own information part, for loaders and savers to work on in place.
    CKivObjectInfo& GetObjectInfo() { return m_info; }
    const CKivObjectInfo& GetObjectInfo() const { return m_info; }

protected:
    CKivCoreObject(const CKivCoreObject& other);
    CKivCoreObject& operator=(const CKivCoreObject& other);

    CGNString m_text;
    CKivObjectInfo m_info;
};

// A server object with a name, and the name under which it is stored on the server: loads set
// both, a change is sent under the stored name, and a successful save copies the name into it.
class CKivNamedObject : public CKivCoreObject
{
public:
    // Null names give empty names.
    explicit CKivNamedObject(const char* name = nullptr, const char* storedName = nullptr);
    ~CKivNamedObject() override;

    const char* GetName() const { return m_name.GetName(); }
    const char* GetStoredName() const { return m_storedName.GetName(); }
    // At most 254 bytes each.
    void SetName(const char* name) { m_name.SetName(name); }
    void SetStoredName(const char* name) { m_storedName.SetName(name); }

protected:
    CKivNamedObject(const CKivNamedObject& other);
    CKivNamedObject& operator=(const CKivNamedObject& other);

    CKivNameType m_name;
    CKivNameType m_storedName;
};

// The caller's error object of the server's name-list methods: it is pointed at the list that
// holds the last call's status, and told through GetCode when a call failed. Hosts derive
// from it to react.
class CKivError
{
public:
    CKivError();
    virtual ~CKivError();

    // Called when a call has failed; the result is not used. The base answers 0.
    virtual int GetCode();

    // Not owned.
    void SetStatusList(CKivStatusList* list) { m_statusList = list; }
    CKivStatusList* GetStatusList() const { return m_statusList; }
    uint32_t GetStatusType() const { return m_statusType; }

private:
    CKivStatusList* m_statusList;
    uint32_t m_statusType;
};
