/*
 * Holds the settings, names, texts and transfer interval of one distributed mapping in memory. The
 * setters change only the object; an inherited save sends the members through AddValues, and an
 * inherited load replaces them through ApplyValues. Numbers are not checked when set, as the
 * limits are applied when fields are read or written. Interval mode and seconds are separate state
 * that the caller must keep in step.
 */
#pragma once

#include <cstdint>
#include <memory>

#include "objectmodel/objects/kivdistentry.h"

class CKivServer;

// A distributed mapping: how entries of a form on one server are transferred to a form on
// another. The server keeps each mapping as an entry of its mapping form (the constructor's
// form name); loads and saves are those of CKivDistObject.
class CKivDistMap : public CKivDistObject
{
public:
    CKivDistMap(CKivServer* server, const char* formName);
    CKivDistMap(const CKivDistMap& other);
    CKivDistMap& operator=(const CKivDistMap& other);
    ~CKivDistMap() override;

    bool GetField7Flag() const { return m_field7; }
    void SetField7Flag(bool value) { m_field7 = value; }
    bool GetField210Flag() const { return m_field210; }
    void SetField210Flag(bool value) { m_field210 = value; }
    bool GetField213Flag() const { return m_field213; }
    void SetField213Flag(bool value) { m_field213 = value; }
    bool GetField214Flag() const { return m_field214; }
    void SetField214Flag(bool value) { m_field214 = value; }
    uint32_t GetSetting204() const { return m_setting204; }
    // The value is kept as given. A save writes anything above the limit as 0; the limit is 4 for
    // setting 204, 3 for 205, and 2 for 206, 208 and 211.
    void SetSetting204(uint32_t value) { m_setting204 = value; }
    uint32_t GetSetting205() const { return m_setting205; }
    void SetSetting205(uint32_t value) { m_setting205 = value; }
    uint32_t GetSetting206() const { return m_setting206; }
    void SetSetting206(uint32_t value) { m_setting206 = value; }
    uint32_t GetSetting208() const { return m_setting208; }
    void SetSetting208(uint32_t value) { m_setting208 = value; }
    uint32_t GetSetting211() const { return m_setting211; }
    void SetSetting211(uint32_t value) { m_setting211 = value; }

    // Interval mode 0: an interval of none, 1: no interval, 2: the interval's seconds.
    uint32_t GetIntervalMode() const { return m_intervalMode; }
    // Leaves the seconds alone, so sending an interval takes mode 2 here and the length through
    // SetIntervalSeconds.
    void SetIntervalMode(uint32_t mode) { m_intervalMode = mode; }
    uint32_t GetIntervalHours() const { return m_intervalSeconds / 3600; }
    // Seconds beyond a full minute are dropped: 5430 gives 1 hour, then 5430 % 3600 = 1830 and
    // 1830 / 60 = 30 minutes.
    uint32_t GetIntervalMinutes() const { return m_intervalSeconds % 3600 / 60; }
    // The whole interval, seconds included.
    uint32_t GetIntervalSeconds() const { return m_intervalSeconds; }
    void SetIntervalSeconds(uint32_t seconds) { m_intervalSeconds = seconds; }

    const char* GetFromSchema() const { return m_fromForm.GetName(); }
    void SetFromSchema(const char* form) { m_fromForm.SetName(form); }
    const char* GetFromServer() const { return m_fromServer.GetName(); }
    void SetFromServer(const char* server) { m_fromServer.SetName(server); }
    const char* GetToSchema() const { return m_toForm.GetName(); }
    void SetToSchema(const char* form) { m_toForm.SetName(form); }
    const char* GetToServer() const { return m_toServer.GetName(); }
    void SetToServer(const char* server) { m_toServer.SetName(server); }

    // Null when none. Each setter keeps a copy (none for null); false when memory runs out.
    const char* GetText207() const { return m_text207.get(); }
    // A successful call frees the earlier text, so a pointer taken from GetText207 before it must
    // not be used afterwards.
    [[nodiscard]] bool SetText207(const char* text) { return SetOwnedText(m_text207, text); }
    const char* GetText209() const { return m_text209.get(); }
    [[nodiscard]] bool SetText209(const char* text) { return SetOwnedText(m_text209, text); }
    const char* GetText215() const { return m_text215.get(); }
    [[nodiscard]] bool SetText215(const char* text) { return SetOwnedText(m_text215, text); }

private:
    [[nodiscard]] static bool SetOwnedText(std::unique_ptr<char[]>& slot, const char* text);
    void CopyMembers(const CKivDistMap& other);
    void SetDefaults() override;
    void ApplyValues(const KivFieldValueList& values) override;
    void AddValues(CKivDistValues& values) override;

    // The initial values here must match SetDefaults, or a new mapping would differ from one that
    // was reset.
    bool m_field7 = true;
    bool m_field210 = false;
    uint32_t m_setting205 = 0;
    uint32_t m_setting211 = 0;
    uint32_t m_setting206 = 0;
    uint32_t m_setting208 = 0;
    uint32_t m_setting204 = 0;
    uint32_t m_intervalMode = 1;
    uint32_t m_intervalSeconds = 0;
    CKivNameType m_fromForm;
    CKivServerNameType m_fromServer;
    CKivNameType m_toForm;
    CKivServerNameType m_toServer;
    // Being unique pointers, these rule out the default copy operations; a copy goes through
    // CopyMembers.
    std::unique_ptr<char[]> m_text207;
    std::unique_ptr<char[]> m_text209;
    std::unique_ptr<char[]> m_text215;
    bool m_field213 = true;
    bool m_field214 = true;
};
