/*
 * Translates a distributed mapping between its members and the numbered fields of its server
 * entry, and copies and resets it. The base class drives it: Reset calls SetDefaults for a
 * nameless mapping, LoadFromEntryValues calls ApplyValues after the common fields, and Build calls
 * AddValues for a save. ApplyValues and AddValues mirror each other, so a new field belongs in
 * both, in SetDefaults and in CopyMembers. Settings beyond their limit count as 0 in both
 * directions.
 */
#include "objectmodel/objects/kivdistmap.h"

#include "objectmodel/core/kvftextcopy.h"

namespace {

enum : uint32_t {
    kField7 = 7,
    kToForm = 200,
    kToServer = 201,
    kFromForm = 202,
    kFromServer = 203,
    kSetting204 = 204,
    kSetting205 = 205,
    kSetting206 = 206,
    kText207 = 207,
    kSetting208 = 208,
    kText209 = 209,
    kField210 = 210,
    kSetting211 = 211,
    kInterval = 212,
    kField213 = 213,
    kField214 = 214,
    kText215 = 215,
};

// A setting of 0 to highest; anything else reads and writes as 0.
uint32_t Clamp(uint32_t value, uint32_t highest)
{
    // An excess value drops to 0 and is not cut to the limit: with highest 3, 3 stays 3 and 4
    // gives 0.
    return value <= highest ? value : 0;
}

int32_t Flag(bool value)
{
    return value ? 1 : 0;
}

int32_t Setting(uint32_t value, uint32_t highest)
{
    return static_cast<int32_t>(Clamp(value, highest));
}

} // namespace

CKivDistMap::CKivDistMap(CKivServer* server, const char* formName)
    : CKivDistObject(server, formName)
{
}

CKivDistMap::CKivDistMap(const CKivDistMap& other)
    : CKivDistObject(other)
{
    CopyMembers(other);
}

CKivDistMap& CKivDistMap::operator=(const CKivDistMap& other)
{
    if (this != &other) {
        CKivDistObject::operator=(other);
        CopyMembers(other);
    }
    return *this;
}

CKivDistMap::~CKivDistMap() = default;

// Shared by the copy constructor and the assignment. The three texts are duplicated, so each
// mapping frees its own.
void CKivDistMap::CopyMembers(const CKivDistMap& other)
{
    m_field7 = other.m_field7;
    m_field210 = other.m_field210;
    m_setting205 = other.m_setting205;
    m_setting211 = other.m_setting211;
    m_setting206 = other.m_setting206;
    m_setting208 = other.m_setting208;
    m_setting204 = other.m_setting204;
    m_intervalMode = other.m_intervalMode;
    m_intervalSeconds = other.m_intervalSeconds;
    m_fromForm = other.m_fromForm;
    m_fromServer = other.m_fromServer;
    m_toForm = other.m_toForm;
    m_toServer = other.m_toServer;
    m_text207 = KivCopyText(other.m_text207.get());
    m_text209 = KivCopyText(other.m_text209.get());
    m_text215 = KivCopyText(other.m_text215.get());
    m_field213 = other.m_field213;
    m_field214 = other.m_field214;
}

bool CKivDistMap::SetOwnedText(std::unique_ptr<char[]>& slot, const char* text)
{
    // The copy is made before the old text goes, so a failure keeps the slot unchanged, and text
    // may even point into the slot itself.
    std::unique_ptr<char[]> copy = KivCopyText(text);
    if (text != nullptr && copy == nullptr) {
        return false;
    }
    slot = std::move(copy);
    return true;
}

void CKivDistMap::SetDefaults()
{
    m_field7 = true;
    m_field210 = false;
    m_setting205 = m_setting211 = m_setting206 = m_setting208 = m_setting204 = 0;
    m_intervalMode = 1;
    m_intervalSeconds = 0;
    m_fromForm.SetName("");
    m_fromServer.SetName("");
    m_toForm.SetName("");
    m_toServer.SetName("");
    m_field213 = true;
    m_field214 = true;
    m_text207.reset();
    m_text209.reset();
    m_text215.reset();
}

void CKivDistMap::ApplyValues(const KivFieldValueList& values)
{
    // An entry without an interval keeps the interval that the mapping held.
    const uint32_t seconds = m_intervalSeconds;
    // Starting from the defaults keeps absent or null fields from showing an earlier load's
    // values. Only the seconds survive: a mapping that held 5400 and gets no field 212 ends with
    // mode 1 and 5400 seconds.
    SetDefaults();
    m_intervalSeconds = seconds;
    for (uint32_t i = 0; values.fieldValueList != nullptr && i < values.numItems; ++i) {
        const KivFieldValueStruct& item = values.fieldValueList[i];
        const KivValueStruct& value = item.value;
        // A null field keeps its default; for field 212 that is mode 1, which AddValues writes as
        // null again.
        if (value.dataType == KIV_DATA_TYPE_NULL) {
            continue;
        }
        const char* text = KivDistText(value);
        switch (item.fieldId) {
        case kField7: m_field7 = KivDistNumber(value, 1) != 0; break;
        case kField210: m_field210 = KivDistNumber(value, 0) != 0; break;
        case kField213: m_field213 = KivDistNumber(value, 1) != 0; break;
        case kField214: m_field214 = KivDistNumber(value, 1) != 0; break;
        case kSetting205: m_setting205 = Clamp(KivDistNumber(value, 0), 3); break;
        case kSetting211: m_setting211 = Clamp(KivDistNumber(value, 0), 2); break;
        case kSetting206: m_setting206 = Clamp(KivDistNumber(value, 0), 2); break;
        case kSetting208: m_setting208 = Clamp(KivDistNumber(value, 0), 2); break;
        case kSetting204: m_setting204 = Clamp(KivDistNumber(value, 0), 4); break;
        case kInterval:
            // The whole interval is kept, seconds included.
            m_intervalSeconds = KivDistNumber(value, 0);
            // A value of 5400 gives mode 2 and a stored 0 gives mode 0, so mode 1 is left for
            // entries whose interval is absent or null.
            m_intervalMode = m_intervalSeconds != 0 ? 2 : 0;
            break;
        case kFromForm: m_fromForm.SetName(text); break;
        case kFromServer: m_fromServer.SetName(text); break;
        case kToForm: m_toForm.SetName(text); break;
        case kToServer: m_toServer.SetName(text); break;
        case kText207: m_text207 = KivCopyText(text); break;
        case kText209: m_text209 = KivCopyText(text); break;
        case kText215: m_text215 = KivCopyText(text); break;
        default: break;
        }
    }
}

void CKivDistMap::AddValues(CKivDistValues& values)
{
    values.Add(kFromServer, KIV_DATA_TYPE_CHAR, m_fromServer.GetName());
    values.Add(kFromForm, KIV_DATA_TYPE_CHAR, m_fromForm.GetName());
    values.Add(kToServer, KIV_DATA_TYPE_CHAR, m_toServer.GetName());
    values.Add(kToForm, KIV_DATA_TYPE_CHAR, m_toForm.GetName());
    values.AddNumber(kField7, KIV_DATA_TYPE_ENUM, Flag(m_field7));
    values.AddNumber(kField210, KIV_DATA_TYPE_ENUM, Flag(m_field210));
    // The setters take any number, so the limit is applied again here: a setting 204 of 7 goes out
    // as 0 while the member keeps 7.
    values.AddNumber(kSetting204, KIV_DATA_TYPE_ENUM, Setting(m_setting204, 4));
    values.AddNumber(kSetting205, KIV_DATA_TYPE_ENUM, Setting(m_setting205, 3));
    // The mode decides, not the seconds: with mode 0, held seconds of 5400 are written as 0. Mode
    // 2 with 0 seconds also writes 0 and is read back as mode 0.
    if (m_intervalMode == 2) {
        values.AddNumber(kInterval, KIV_DATA_TYPE_INTEGER, static_cast<int32_t>(m_intervalSeconds));
    } else if (m_intervalMode == 0) {
        values.AddNumber(kInterval, KIV_DATA_TYPE_INTEGER, 0);
    } else {
        // No interval, and a mode the server does not know.
        values.AddNull(kInterval);
    }
    values.AddNumber(kSetting211, KIV_DATA_TYPE_ENUM, Setting(m_setting211, 2));
    values.AddNumber(kSetting206, KIV_DATA_TYPE_ENUM, Setting(m_setting206, 2));
    // The text is passed on only while setting 206 is 1; for 0, 2 or an excess value Add gets a
    // null pointer, though the mapping still holds its text.
    values.Add(kText207, KIV_DATA_TYPE_CHAR, Setting(m_setting206, 2) == 1 ? m_text207.get() : nullptr);
    values.AddNumber(kSetting208, KIV_DATA_TYPE_ENUM, Setting(m_setting208, 2));
    values.Add(kText209, KIV_DATA_TYPE_CHAR, Setting(m_setting208, 2) == 1 ? m_text209.get() : nullptr);
    // Fields 213 to 215 go only to servers of major version 5 or higher. A null text 215 adds no
    // item at all, unlike texts 207 and 209, for which Add is called either way.
    if (GetServerMajorVersion() >= 5) {
        values.AddNumber(kField213, KIV_DATA_TYPE_ENUM, Flag(m_field213));
        values.AddNumber(kField214, KIV_DATA_TYPE_ENUM, Flag(m_field214));
        if (m_text215 != nullptr) {
            values.Add(kText215, KIV_DATA_TYPE_CHAR, m_text215.get());
        }
    }
}
