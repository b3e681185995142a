/*
 * Keeps preference values in a map ordered by section and key, and logs each GetValue, SetValue
 * and Save. Every operation takes the lock at its start and holds it to its end, so a value and
 * its log entry change together. The mutex is not recursive: code that holds it must not call
 * another public method. Null keys, sections, profile names and default texts become empty before
 * they reach the map or the log.
 */
#include "foundation/kivmemorypreferenceset.h"

#include <algorithm>
#include <cctype>

#include "objectmodel/core/kvfstrct.h"
#include "platform/kivapi/kivalloc.h"
#include "platform/kivapi/kivrec_core.h"

namespace {

std::string TextOf(const char* text)
{
    return text != nullptr ? text : "";
}

// When one text begins the other, the shorter comes first: "Dock" against "DockBar" gives -1. The
// casts to unsigned char are needed because tolower is undefined for negative char values.
int CompareNoCase(const std::string& a, const std::string& b)
{
    const size_t length = std::min(a.size(), b.size());
    for (size_t i = 0; i < length; ++i) {
        const int x = std::tolower(static_cast<unsigned char>(a[i]));
        const int y = std::tolower(static_cast<unsigned char>(b[i]));
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace

// The section decides first and the key only within equal sections, so ("UI", "Width") and ("ui",
// "width") are one entry.
bool CKivMemoryPreferenceSet::KeyLess::operator()(const Key& a, const Key& b) const
{
    const int section = CompareNoCase(a.first, b.first);
    return section != 0 ? section < 0 : CompareNoCase(a.second, b.second) < 0;
}

int CKivMemoryPreferenceSet::GetValue(const char* key, CGNString& value, const char* defaultText,
                                      const char* section, const char* profile)
{
    std::lock_guard lock(m_lock);
    const auto found = m_values.find(Key(TextOf(section), TextOf(key)));
    // A default is handed back and logged but not stored, so a later call may bring a different
    // one.
    const std::string text = found != m_values.end() ? found->second : TextOf(defaultText);
    value = text.c_str();
    m_calls.push_back({"GetValue", TextOf(key), text, TextOf(section), TextOf(profile)});
    return found != m_values.end() ? 1 : 0;
}

int CKivMemoryPreferenceSet::SetValue(const char* key, CGNString& value, const char* section, const char* profile)
{
    std::lock_guard lock(m_lock);
    // A key that differs only in case gets the new value, while the map keeps the spelling it was
    // first stored under.
    m_values[Key(TextOf(section), TextOf(key))] = value.CStr();
    m_calls.push_back({"SetValue", TextOf(key), value.CStr(), TextOf(section), TextOf(profile)});
    return 1;
}

int CKivMemoryPreferenceSet::Save(CKivServer* server, KivStatusList* status)
{
    std::lock_guard lock(m_lock);
    ++m_saveCount;
    m_lastSaveServer = server;
    m_calls.push_back({"Save", "", "", "", ""});
    const int count = m_saveMessages.GetCount();
    if (status == nullptr || count == 0) {
        return 1;
    }
    // The caller releases these entries with ClientApiFreeStatusList, so the array and its texts
    // are heap copies and not pointers into m_saveMessages.
    auto* entries = KivHeapNewArray<KivStatusStruct>(static_cast<size_t>(count));
    if (entries == nullptr) {
        return 1;
    }
    for (int i = 0; i < count; ++i) {
        CKivStatusStruct* message = m_saveMessages.GetAt(i);
        entries[i].messageType = message->GetMessageType();
        entries[i].messageNum = message->GetMessageNum();
        entries[i].messageText = message->GetMessageText() != nullptr ? KivHeapStrDup(message->GetMessageText()) : nullptr;
        entries[i].appendedText =
            message->GetAppendedText() != nullptr ? KivHeapStrDup(message->GetAppendedText()) : nullptr;
    }
    // Set only once the entries are filled; without messages or without memory for the array,
    // status stays as the caller passed it.
    status->numItems = static_cast<uint32_t>(count);
    status->statusList = entries;
    return 1;
}

// Leaves value alone when nothing is stored, and adds no entry to the log.
bool CKivMemoryPreferenceSet::Lookup(const char* key, const char* section, CGNString& value) const
{
    std::lock_guard lock(m_lock);
    const auto found = m_values.find(Key(TextOf(section), TextOf(key)));
    if (found == m_values.end()) {
        return false;
    }
    value = found->second.c_str();
    return true;
}

void CKivMemoryPreferenceSet::Remove(const char* key, const char* section)
{
    std::lock_guard lock(m_lock);
    m_values.erase(Key(TextOf(section), TextOf(key)));
}

size_t CKivMemoryPreferenceSet::GetValueCount() const
{
    std::lock_guard lock(m_lock);
    return m_values.size();
}

void CKivMemoryPreferenceSet::SetSaveMessages(const CKivStatusList& messages)
{
    std::lock_guard lock(m_lock);
    // Emptied first, so a second call replaces the messages instead of adding to them.
    m_saveMessages.Free(true);
    m_saveMessages.Append(messages);
}

int CKivMemoryPreferenceSet::GetSaveCount() const
{
    std::lock_guard lock(m_lock);
    return m_saveCount;
}

CKivServer* CKivMemoryPreferenceSet::GetLastSaveServer() const
{
    std::lock_guard lock(m_lock);
    return m_lastSaveServer;
}

std::vector<CKivMemoryPreferenceSet::Call> CKivMemoryPreferenceSet::GetCalls() const
{
    std::lock_guard lock(m_lock);
    return m_calls;
}

void CKivMemoryPreferenceSet::ClearCalls()
{
    std::lock_guard lock(m_lock);
    // Only the log goes: the values, the save count and the last server stay.
    m_calls.clear();
}
