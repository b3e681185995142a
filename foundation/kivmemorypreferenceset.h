// A preference set kept in memory, for the demo host and for tests: values by section and key
// (both without regard to case; a null section is the empty one, and the profile name is not part
// of the key), a record of every call, and a Save that counts its calls and hands back the
// messages it was given.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/kivpreferenceset.h"
#include "objectmodel/core/kvflist.h"

class CKivMemoryPreferenceSet : public IKivPreferenceSet
{
public:
    // One call: "GetValue", "SetValue" or "Save", with its arguments (a null text as empty) and,
    // for GetValue, the value handed back.
    struct Call
    {
        std::string operation;
        std::string key;
        std::string value;
        std::string section;
        std::string profile;
    };

    CKivMemoryPreferenceSet() = default;
    CKivMemoryPreferenceSet(const CKivMemoryPreferenceSet&) = delete;
    CKivMemoryPreferenceSet& operator=(const CKivMemoryPreferenceSet&) = delete;

    int GetValue(const char* key, CGNString& value, const char* defaultText, const char* section,
                 const char* profile) override;
    int SetValue(const char* key, CGNString& value, const char* section, const char* profile) override;
    // 1; puts copies of the save messages into status.
    int Save(CKivServer* server, KivStatusList* status) override;

    // The stored value; false when the key holds none.
    bool Lookup(const char* key, const char* section, CGNString& value) const;
    void Remove(const char* key, const char* section);
    size_t GetValueCount() const;

    // The messages that each Save puts into the caller's list.
    void SetSaveMessages(const CKivStatusList& messages);
    int GetSaveCount() const;
    CKivServer* GetLastSaveServer() const;

    std::vector<Call> GetCalls() const;
    void ClearCalls();

private:
    using Key = std::pair<std::string, std::string>;  // section, key
    struct KeyLess
    {
        bool operator()(const Key& a, const Key& b) const;
    };

    mutable std::mutex m_lock;
    std::map<Key, std::string, KeyLess> m_values;
    std::vector<Call> m_calls;
    CKivStatusList m_saveMessages;
    int m_saveCount = 0;
    CKivServer* m_lastSaveServer = nullptr;
};
