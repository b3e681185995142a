/*
 * Runs distributed mappings and pools against an embedded server: saving, loading, copying,
 * resetting, building field value lists, and failing halfway. Entries reach the server either
 * through an object's own save or straight into the model with PutEntry, and Stored reads the
 * model back, so loading and saving can each be checked without relying on the other. Describe
 * turns a mapping into one string, which lets a test show that a failed step changed none of the
 * members in it. The calls of a test report into the shared m_status, whose contents are released
 * with ClientApiFreeStatusList.
 */
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "objectmodel/objects/kivdistmap.h"
#include "objectmodel/objects/kivvtrpool.h"
#include "objectmodel/server/kivserver.h"
#include "objectmodel/values/kiventryid.h"
#include "platform/kivapi/kivcalls_entry.h"
#include "platform/kivapi/kivrec_entry.h"
#include "platform/kivapi/server/kivembeddeddist.h"
#include "tests/support/kivembeddedfixture.h"
#include "tests/support/kivserverfixture.h"
#include "tests/support/kivoutofmemory.h"

namespace kivdistmap_test {

constexpr const char* kMappingForm = "Distributed Mapping";
constexpr const char* kPoolForm = "Distributed Pool";

// A server that holds the mapping and pool forms, and a connection to it.
class DistObjectTest : public CKivServerFixture
{
protected:
    // Stored uses the result of Find without a null check, so both forms have to be in the model
    // before a test asks for entries.
    void PrepareServer(CKivEmbeddedServer& embedded) override { KivEmbeddedPutDistributedForms(*embedded.Lock()); }

    void SetVersion(const char* version)
    {
        // The version goes into the model before Connect, so the new connection is made to a
        // server that already has it. Objects that depend on the version are created after this
        // call.
        m_embedded->Lock()->SetInfoItem(KIV_SERVER_INFO_VERSION, CKivEmbeddedValue::Text(version));
        Connect();
    }

    // Puts an entry straight into the server's model: field id to value.
    void PutEntry(const char* form, const std::string& id, const std::map<uint32_t, CKivEmbeddedProp>& values)
    {
        // The lock is held until the function returns, because found points into the model.
        auto model = m_embedded->Lock();
        CKivEmbeddedForm* found = model->GetForms().Find(form);
        ASSERT_NE(found, nullptr);
        CKivEmbeddedEntry entry;
        entry.id = id;
        entry.values = values;
        for (auto& [field, value] : entry.values) {
            // The map key is the field id; copying it into the value saves callers from giving it
            // twice and keeps the two in step.
            value.id = field;
        }
        found->entries.push_back(entry);
    }

    // The values the server holds for the entry, empty when there is no such entry.
    std::map<uint32_t, CKivEmbeddedProp> Stored(const char* form, const std::string& id)
    {
        // The values are returned as a copy, so callers can go on reading them after the lock is
        // released.
        auto model = m_embedded->Lock();
        for (const CKivEmbeddedEntry& entry : model->GetForms().Find(form)->entries) {
            if (entry.id == id) {
                return entry.values;
            }
        }
        return {};
    }

    std::size_t EntryCount(const char* form) { return m_embedded->Lock()->GetForms().CountEntries(form); }

    static CKivEmbeddedProp Text(const char* text)
    {
        CKivEmbeddedProp prop;
        prop.dataType = KIV_DATA_TYPE_CHAR;
        prop.text = text;
        return prop;
    }

    static CKivEmbeddedProp Number(uint32_t dataType, int32_t number)
    {
        CKivEmbeddedProp prop;
        prop.dataType = dataType;
        prop.number = number;
        return prop;
    }

    // The message numbers of an API status list.
    static std::vector<int32_t> Numbers(const KivStatusList& status)
    {
        std::vector<int32_t> numbers;
        // A status list without an array counts as having no messages, so a zeroed m_status gives
        // an empty vector.
        for (uint32_t i = 0; status.statusList != nullptr && i < status.numItems; ++i) {
            numbers.push_back(status.statusList[i].messageNum);
        }
        return numbers;
    }

    // The field ids of a value list, in order.
    static std::vector<uint32_t> Fields(const KivFieldValueList& list)
    {
        std::vector<uint32_t> ids;
        for (uint32_t i = 0; i < list.numItems; ++i) {
            ids.push_back(list.fieldValueList[i].fieldId);
        }
        return ids;
    }

    // The result points into the list, so it is valid only until the list is freed. It is null
    // when the field is not in the list at all, which differs from a field present with a null
    // value.
    static const KivValueStruct* ValueOf(const KivFieldValueList& list, uint32_t field)
    {
        for (uint32_t i = 0; i < list.numItems; ++i) {
            if (list.fieldValueList[i].fieldId == field) {
                return &list.fieldValueList[i].value;
            }
        }
        return nullptr;
    }

    KivStatusList m_status{};
};

// Every member of a mapping, to compare two mappings at once.
std::string Describe(const CKivDistMap& map)
{
    // A null text prints as none and a real one in quotes, so null and the empty string stay
    // distinguishable.
    auto text = [](const char* t) { return t != nullptr ? "'" + std::string(t) + "'" : std::string("none"); };
    // The stored name and the form name are not part of the string; tests that care about them
    // compare them separately.
    return std::string(map.GetName()) + "|" + map.GetEntryId() + "|" + std::to_string(map.GetField7Flag())
        + std::to_string(map.GetField210Flag()) + std::to_string(map.GetField213Flag())
        + std::to_string(map.GetField214Flag()) + "|" + std::to_string(map.GetSetting204())
        + std::to_string(map.GetSetting205()) + std::to_string(map.GetSetting206())
        + std::to_string(map.GetSetting208()) + std::to_string(map.GetSetting211()) + "|"
        + std::to_string(map.GetIntervalMode()) + ":" + std::to_string(map.GetIntervalSeconds()) + "|"
        + map.GetFromServer() + "/" + map.GetFromSchema() + ">" + map.GetToServer() + "/" + map.GetToSchema() + "|"
        + text(map.GetText207()) + text(map.GetText209()) + text(map.GetText215()) + "|"
        + map.GetObjectInfo().GetOwner() + "|" + map.GetText().CStr();
}

TEST_F(DistObjectTest, MappingRoundTripsThroughTheServer)
{
    CKivDistMap made(m_server.get(), m_server->GetDistMappingFormName());
    made.SetFromServer("east");
    made.SetFromSchema("Orders");
    made.SetToServer("west");
    made.SetToSchema("Orders copy");
    made.SetField210Flag(true);
    made.SetSetting204(4);
    // Text 207 is stored here because setting 206 is 1. With 2, as further down, or with 0 it is
    // sent as none, even though the object still has a text.
    made.SetSetting205(3);
    made.SetSetting206(1);
    made.SetSetting208(1);
    made.SetSetting211(2);
    made.SetIntervalMode(2);
    // 5430 seconds are 1 hour, 30 minutes and 30 seconds, so a value cut to whole minutes would
    // show up as 5400.
    made.SetIntervalSeconds(5430);
    ASSERT_TRUE(made.SetText207("qualifier"));
    ASSERT_TRUE(made.SetText209("mapping"));
    ASSERT_TRUE(made.SetText215("extra"));
    made.SetField213Flag(false);
    made.SetText(CGNString("help"));
    ASSERT_TRUE(made.SaveToServer(&m_status, "Nightly"));
    EXPECT_STRNE(made.GetEntryId(), "");
    EXPECT_STREQ(made.GetStoredName(), "Nightly");
    // Nothing above sets field 2 on the object; it is filled in when the entry is created.
    EXPECT_EQ(Stored(kMappingForm, made.GetEntryId()).at(2).text, "demo");

    CKivDistMap loaded(m_server.get(), kMappingForm);
    ASSERT_TRUE(loaded.LoadFromServer("Nightly", &m_status));
    // The flags 1101 are fields 7, 210, 213 and 214: 7 and 214 keep their default of 1, 210 was
    // switched on and 213 off. The digits 43112 are settings 204, 205, 206, 208 and 211 in that
    // order.
    EXPECT_EQ(Describe(loaded), "Nightly|" + std::string(made.GetEntryId())
        + "|1101|43112|2:5430|east/Orders>west/Orders copy|'qualifier''mapping''extra'|demo|help");

    loaded.SetToSchema("Archive");
    loaded.SetSetting206(2); // text 207 is then sent as none
    // The object has an entry id from its load, so this changes the existing entry, and a null
    // name keeps "Nightly". The entry count of 1 confirms that no second entry was created.
    ASSERT_TRUE(loaded.SaveToServer(&m_status, nullptr));
    EXPECT_EQ(EntryCount(kMappingForm), 1u);
    CKivDistMap again(m_server.get(), kMappingForm);
    ASSERT_TRUE(again.LoadFromServer("Nightly", &m_status));
    EXPECT_STREQ(again.GetToSchema(), "Archive");
    EXPECT_EQ(again.GetSetting206(), 2u);
    EXPECT_EQ(Stored(kMappingForm, again.GetEntryId()).count(207), 0u); // none: the field holds no value

    // The API takes an entry id as a list of parts; a mapping's id has a single part, hence one
    // buffer and a count of 1.
    KivEntryIdPart part{};
    std::memcpy(part, again.GetEntryId(), sizeof part);
    CKivEntryId id(KivEntryIdStruct{1, &part});
    CKivStatusList status;
    ASSERT_TRUE(m_server->DeleteEntry(CKivNameType(kMappingForm), id, &status));
    EXPECT_FALSE(again.LoadFromServer("Nightly", &m_status));
    ClientApiFreeStatusList(&m_status, false);
}

TEST_F(DistObjectTest, PoolRoundTripsThroughTheServer)
{
    CKivVtrPool made(m_server.get());
    EXPECT_STREQ(made.GetFormName(), kPoolForm);
    made.SetField277Flag(true);
    ASSERT_TRUE(made.SaveToServer(&m_status, "Shared"));

    CKivVtrPool loaded(m_server.get());
    ASSERT_TRUE(loaded.LoadFromServer("Shared", &m_status));
    EXPECT_TRUE(loaded.GetField7Flag());
    EXPECT_TRUE(loaded.GetField277Flag());
    EXPECT_STREQ(loaded.GetEntryId(), made.GetEntryId());

    loaded.SetField7Flag(false);
    // Saving a loaded pool under another name renames its entry instead of adding one, which is
    // why "Shared" can't be found afterwards.
    ASSERT_TRUE(loaded.SaveToServer(&m_status, "Renamed"));
    CKivVtrPool again(m_server.get());
    EXPECT_FALSE(again.LoadFromServer("Shared", &m_status));
    ASSERT_TRUE(again.LoadFromServer("Renamed", &m_status));
    EXPECT_FALSE(again.GetField7Flag());

    // A copy is a new entry under the new name.
    ASSERT_TRUE(again.SaveCopyToServer(&m_status, "Copy"));
    EXPECT_STRNE(again.GetEntryId(), made.GetEntryId());
    EXPECT_EQ(EntryCount(kPoolForm), 2u);
    EXPECT_EQ(Stored(kPoolForm, again.GetEntryId()).at(8).text, "Copy");

    // A reset of a named pool reads it again.
    again.SetField7Flag(true);
    ASSERT_TRUE(again.Reset());
    // The copy was saved while flag 7 was false, so the true set just before the reset is replaced
    // by the stored value.
    EXPECT_FALSE(again.GetField7Flag());

    KivEntryIdPart part{};
    std::memcpy(part, again.GetEntryId(), sizeof part);
    CKivEntryId id(KivEntryIdStruct{1, &part});
    CKivStatusList status;
    ASSERT_TRUE(m_server->DeleteEntry(CKivNameType(kPoolForm), id, &status));
    EXPECT_FALSE(again.LoadFromServer("Copy", &m_status));
    // Deleting the copy must leave the entry it was made from in place.
    EXPECT_TRUE(again.LoadFromServer("Renamed", &m_status));
    ClientApiFreeStatusList(&m_status, false);
}

TEST_F(DistObjectTest, NewObjectsStartWithTheDefaultsOfReset)
{
    // This object is left untouched until the comparison, so it shows the constructor's defaults
    // against which the reset one is measured.
    CKivDistMap fresh(m_server.get(), kMappingForm);
    CKivDistMap reset(m_server.get(), kMappingForm);
    reset.SetField213Flag(false);
    reset.SetField210Flag(true);
    reset.SetIntervalMode(2);
    reset.SetIntervalSeconds(60);
    ASSERT_TRUE(reset.SetText215("text"));
    ASSERT_TRUE(reset.Reset());
    EXPECT_EQ(Describe(reset), Describe(fresh));
    // By default flags 7, 213 and 214 are on and 210 is off, the five settings are 0, the interval
    // mode is 1 with 0 seconds, and the three texts are null rather than empty.
    EXPECT_EQ(Describe(fresh), "||1011|00000|1:0|/>/|nonenonenone||");

    CKivVtrPool pool(m_server.get());
    pool.SetField7Flag(false);
    pool.SetField277Flag(true);
    // The pool has no name, so Reset must restore the defaults by itself. An unchanged call count
    // shows that it didn't search the server.
    const std::size_t calls = Calls("GetListEntry");
    ASSERT_TRUE(pool.Reset());
    EXPECT_TRUE(pool.GetField7Flag());
    EXPECT_FALSE(pool.GetField277Flag());
    EXPECT_EQ(Calls("GetListEntry"), calls);

    // Without a server nothing is loaded or saved, and the pool form is the default one.
    CKivVtrPool alone(nullptr);
    EXPECT_STREQ(alone.GetFormName(), "Distributed Pool");
    EXPECT_FALSE(alone.Reset());
    EXPECT_FALSE(alone.SaveToServer(&m_status, "Name"));
    EXPECT_FALSE(alone.LoadFromServer("Name", &m_status));

    // A new mapping saves a 210 flag of 0 and no interval.
    ASSERT_TRUE(fresh.SaveToServer(&m_status, "New"));
    const auto stored = Stored(kMappingForm, fresh.GetEntryId());
    // The two cases differ on purpose: 210 is stored with the value 0, and at() would throw if it
    // were absent, while the missing interval leaves no value for 212.
    EXPECT_EQ(stored.at(210).number, 0);
    EXPECT_EQ(stored.count(212), 0u);
    // Without an entry id a save needs a name.
    CKivDistMap unnamed(m_server.get(), kMappingForm);
    EXPECT_FALSE(unnamed.SaveToServer(&m_status, ""));
    EXPECT_FALSE(unnamed.SaveToServer(&m_status, nullptr));
    ClientApiFreeStatusList(&m_status, false);
}

TEST_F(DistObjectTest, IntervalKeepsItsSeconds)
{
    struct Case
    {
        int32_t seconds;
        uint32_t mode, hours, minutes;
    };
    // Hours and minutes are whole parts of the seconds: 5430 gives 1 hour and 30 minutes, and the
    // last 30 seconds show only in GetIntervalSeconds. 59 seconds give 0 and 0 but still mode 2. A
    // stored 0 gives mode 0, unlike a missing value, which gives mode 1 below.
    const Case cases[] = {{0, 0, 0, 0}, {59, 2, 0, 0}, {60, 2, 0, 1}, {5430, 2, 1, 30}, {86400, 2, 24, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        const std::string name = "Every " + std::to_string(c.seconds);
        // The position of c in the array makes the ids distinct, ending in 100 to 104. This works
        // only while c is a reference into cases; for a copy the pointer difference would be
        // meaningless.
        const std::string id = "00000000000" + std::to_string(100 + (&c - cases));
        PutEntry(kMappingForm, id, {{8, Text(name.c_str())}, {212, Number(KIV_DATA_TYPE_INTEGER, c.seconds)}});
        CKivDistMap map(m_server.get(), kMappingForm);
        ASSERT_TRUE(map.LoadFromServer(name.c_str(), &m_status));
        EXPECT_EQ(map.GetIntervalMode(), c.mode);
        EXPECT_EQ(map.GetIntervalHours(), c.hours);
        EXPECT_EQ(map.GetIntervalMinutes(), c.minutes);
        EXPECT_EQ(map.GetIntervalSeconds(), static_cast<uint32_t>(c.seconds));
        ASSERT_TRUE(map.SaveToServer(&m_status, nullptr));
        // Loading and saving must not round: 59 seconds have to come back as 59, although the
        // hours and minutes are both 0.
        EXPECT_EQ(Stored(kMappingForm, id).at(212).number, c.seconds);
    }
    // No interval: mode 1, written back as none.
    PutEntry(kMappingForm, "000000000000200", {{8, Text("Never")}});
    CKivDistMap never(m_server.get(), kMappingForm);
    ASSERT_TRUE(never.LoadFromServer("Never", &m_status));
    EXPECT_EQ(never.GetIntervalMode(), 1u);
    ASSERT_TRUE(never.SaveToServer(&m_status, nullptr));
    EXPECT_EQ(Stored(kMappingForm, "000000000000200").count(212), 0u);
    ClientApiFreeStatusList(&m_status, false);
}

TEST_F(DistObjectTest, LoadTakesTheFirstMatchAndReadsNullsAsDefaults)
{
    // Two entries share the name, and setting 205 (3 here, 1 in the other) tells which one was
    // loaded. The 9 for setting 204 is a value the load doesn't accept and reads as 0.
    PutEntry(kMappingForm, "000000000000001",
        {{8, Text("Twice")}, {7, Number(KIV_DATA_TYPE_ENUM, 0)}, {204, Number(KIV_DATA_TYPE_ENUM, 9)},
            {205, Number(KIV_DATA_TYPE_ENUM, 3)}, {4, Text("owner")}, {6, Number(KIV_DATA_TYPE_TIME, 1234)},
            {180, Text("diary")}});
    PutEntry(kMappingForm, "000000000000002", {{8, Text("Twice")}, {205, Number(KIV_DATA_TYPE_ENUM, 1)}});
    CKivDistMap map(m_server.get(), kMappingForm);
    // The flag is cleared first because its default is also true; otherwise the check after the
    // load couldn't tell a value set by the load from one left by the constructor.
    map.SetField213Flag(false);
    ASSERT_TRUE(map.LoadFromServer("Twice", &m_status));
    EXPECT_STREQ(map.GetEntryId(), "000000000000001");
    EXPECT_FALSE(map.GetField7Flag());
    EXPECT_EQ(map.GetSetting204(), 0u); // out of range
    EXPECT_EQ(map.GetSetting205(), 3u);
    EXPECT_TRUE(map.GetField213Flag()); // a field without a value gives 1
    EXPECT_STREQ(map.GetObjectInfo().GetOwner(), "owner");
    EXPECT_EQ(map.GetObjectInfo().GetTimestamp(), 1234u);
    EXPECT_STREQ(map.GetObjectInfo().GetHelpText(), "diary");
    EXPECT_EQ(Numbers(m_status), std::vector<int32_t>{});

    CKivVtrPool pool(m_server.get());
    PutEntry(kPoolForm, "000000000000001", {{8, Text("P")}, {277, Number(KIV_DATA_TYPE_ENUM, 1)}});
    ASSERT_TRUE(pool.LoadFromServer("P", &m_status));
    // The pool entry has no value for field 7, and as with flag 213 of the mapping a missing value
    // reads as true.
    EXPECT_TRUE(pool.GetField7Flag());
    EXPECT_TRUE(pool.GetField277Flag());
    ClientApiFreeStatusList(&m_status, false);
}

// A load or save that fails leaves the object as it was and the messages in the caller's
// status list; a load that finds nothing, or an entry id that does not fit, is refused the
// same way.
TEST_F(DistObjectTest, FailuresLeaveTheObjectAndReportTheMessages)
{
    PutEntry(kMappingForm, "000000000000001", {{8, Text("Known")}, {200, Text("Target")}});
    // This id is one character longer than the others, so the mapping's load finds the entry by
    // name and still has to refuse it. The pool form has no entry of this name, so there the same
    // case is one of nothing found.
    PutEntry(kMappingForm, "0000000000000001", {{8, Text("Long id")}});
    PutEntry(kPoolForm, "000000000000001", {{8, Text("Known")}, {277, Number(KIV_DATA_TYPE_ENUM, 1)}});
    struct Case
    {
        const char* operation; // armed to fail; null: none
        const char* name;      // loaded, or null: save instead
        bool saved;            // the object was saved before (it has an entry id)
    };
    const Case cases[] = {
        {nullptr, "Unknown", false},
        {nullptr, "Long id", false},
        {"GetListEntry", "Known", false},
        {"GetEntry", "Known", false},
        {"SetEntry", nullptr, true},
        {"CreateEntry", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.operation != nullptr ? c.operation : "") + " " + (c.name ? c.name : "save"));
        CKivDistMap map(m_server.get(), kMappingForm);
        CKivVtrPool pool(m_server.get());
        // The entry id decides which call a save makes: with one it goes to SetEntry, without one
        // to CreateEntry. The operation armed in the case has to match.
        if (c.saved) {
            ASSERT_TRUE(map.LoadFromServer("Known", &m_status));
            ASSERT_TRUE(pool.LoadFromServer("Known", &m_status));
        } else {
            map.SetName("Before");
            pool.SetName("Before");
        }
        // These changes are never saved, so the state to preserve differs from the defaults and
        // from the stored entry. A load that filled in some members before failing would be
        // noticed.
        map.SetToSchema("Mine");
        pool.SetField7Flag(false);
        const std::string mapBefore = Describe(map);
        // The id and name are kept as strings of their own, so the later comparison is by content
        // and doesn't depend on what the pool does with its buffers.
        const std::string poolEntry = pool.GetEntryId();
        const std::string poolName = pool.GetName();
        const std::size_t entries = EntryCount(kMappingForm);

        for (CKivDistObject* object : {static_cast<CKivDistObject*>(&map), static_cast<CKivDistObject*>(&pool)}) {
            if (c.operation != nullptr) {
                // The failure is armed anew for each object, right before the call that is to meet
                // it.
                m_embedded->FailNext(c.operation, 2, {{2, 4711, "armed failure", ""}});
            }
            const bool done = c.name != nullptr ? object->LoadFromServer(c.name, &m_status)
                                                : object->SaveToServer(&m_status, "New name");
            EXPECT_FALSE(done);
            // An unknown name and an id that doesn't fit give no message at all, so a caller has
            // to go by the return value; an empty status list doesn't mean success.
            EXPECT_EQ(Numbers(m_status), c.operation != nullptr ? std::vector<int32_t>{4711} : std::vector<int32_t>{});
            // Released inside the loop so that the pool's messages are not mixed with the
            // mapping's.
            ClientApiFreeStatusList(&m_status, false);
        }
        EXPECT_EQ(Describe(map), mapBefore);
        EXPECT_EQ(pool.GetEntryId(), poolEntry);
        EXPECT_EQ(pool.GetName(), poolName);
        EXPECT_FALSE(pool.GetField7Flag());
        EXPECT_EQ(EntryCount(kMappingForm), entries);
    }
}

// An entry that a list of entries answered with its values makes the mapping that a load by its
// name makes; an id that does not fit is refused and leaves the object as it was.
TEST_F(DistObjectTest, AnEntryListedWithItsValuesLoadsAsALoadByItsName)
{
    PutEntry(kMappingForm, "000000000000001",
        {{8, Text("Listed")}, {200, Text("Target")}, {203, Text("east")}, {204, Number(KIV_DATA_TYPE_ENUM, 2)},
            {4, Text("owner")}, {181, Text("help")}});
    CKivDistMap byName(m_server.get(), kMappingForm);
    ASSERT_TRUE(byName.LoadFromServer("Listed", &m_status));

    KivEntryListFieldValueList rows{};
    // Return codes below 2 are accepted here; the failures armed in the test above use 2.
    ASSERT_LT(ClientApiGetListEntryWithFields(m_server->GetControl(), kMappingForm, nullptr, nullptr, nullptr, 0, 0,
                  0, &rows, nullptr, &m_status),
        2);
    ASSERT_EQ(rows.numItems, 1u);
    CKivDistMap listed(m_server.get(), kMappingForm);
    ASSERT_TRUE(listed.LoadFromEntryValues("Listed", rows.entryList[0].entryId, *rows.entryList[0].entryValues));
    EXPECT_EQ(Describe(listed), Describe(byName));
    EXPECT_STREQ(listed.GetStoredName(), "Listed");

    // A mapping's id has one part, so an id of two is refused, even though its first part is the
    // id that was just accepted.
    KivEntryIdPart parts[2] = {"000000000000001", "000000000000002"};
    const KivEntryIdStruct twoParts{2, parts};
    CKivDistMap refused(m_server.get(), kMappingForm);
    refused.SetName("Before");
    const std::string before = Describe(refused);
    EXPECT_FALSE(refused.LoadFromEntryValues("Listed", twoParts, *rows.entryList[0].entryValues));
    EXPECT_EQ(Describe(refused), before);
    // The rows are freed last because both LoadFromEntryValues calls read the entry values out of
    // them.
    ClientApiFreeEntryListFieldValueList(&rows, false);
    ClientApiFreeStatusList(&m_status, false);
}

TEST_F(DistObjectTest, SavedValueListsFollowTheServerVersion)
{
    struct Case
    {
        const char* version;
        bool forCreation, text215, diary;
        std::size_t mapItems, poolItems;
    };
    // A plain change has 17 mapping items on 4.5.0 and 19 from 5.0.0 on, where fields 213 and 214
    // are added. Text 215 adds one more on the newer versions but is left out on 4.5.0. A change
    // diary and a creation add one item each, for pools as well, so the full 7.1.0 creation has 19
    // + 1 + 1 + 1 = 22.
    const Case cases[] = {
        {"4.5.0", false, true, false, 17, 5},
        {"4.5.0", true, true, true, 19, 7},
        {"5.0.0", false, false, false, 19, 5},
        {"5.0.0", false, true, false, 20, 5},
        {"7.1.0", true, true, true, 22, 7},
        {"7.1.0", false, false, true, 20, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.version) + (c.forCreation ? " create" : " change"));
        SetVersion(c.version);
        CKivDistMap map(m_server.get(), kMappingForm);
        CKivVtrPool pool(m_server.get());
        if (c.text215) {
            ASSERT_TRUE(map.SetText215("t"));
        }
        if (c.diary) {
            ASSERT_TRUE(map.GetObjectInfo().SetChangeDiary("changed"));
            ASSERT_TRUE(pool.GetObjectInfo().SetChangeDiary("changed"));
        }
        KivFieldValueList list{};
        ASSERT_TRUE(map.BuildFieldValueList(list, c.forCreation));
        EXPECT_EQ(list.numItems, c.mapItems);
        ASSERT_TRUE(pool.BuildFieldValueList(list, c.forCreation));
        EXPECT_EQ(list.numItems, c.poolItems);
        ClientApiFreeFieldValueList(&list, false);
    }

    // The order, once, on a version-5 creation with everything set.
    CKivDistMap map(m_server.get(), kMappingForm);
    map.SetName("M");
    map.SetSetting208(1);
    ASSERT_TRUE(map.SetText209("nine"));
    ASSERT_TRUE(map.SetText207("seven")); // setting 206 is 0: sent as none
    ASSERT_TRUE(map.SetText215("fifteen"));
    ASSERT_TRUE(map.GetObjectInfo().SetChangeDiary("d"));
    KivFieldValueList list{};
    ASSERT_TRUE(map.BuildFieldValueList(list, true));
    EXPECT_EQ(Fields(list), (std::vector<uint32_t>{2, 4, 180, 181, 8, 203, 202, 201, 200, 7, 210, 204, 205, 212, 211,
                                206, 207, 208, 209, 213, 214, 215}));
    // Field 207 is in the list with a null text instead of being left out, so saving an existing
    // entry also clears a text stored there earlier.
    EXPECT_EQ(ValueOf(list, 207)->u.charVal, nullptr);
    EXPECT_STREQ(ValueOf(list, 209)->u.charVal, "nine");
    // Interval mode 1 is sent as a null value, which the server then holds as no value for field
    // 212.
    EXPECT_EQ(ValueOf(list, 212)->dataType, KIV_DATA_TYPE_NULL);
    EXPECT_STREQ(ValueOf(list, 4)->u.charVal, "demo");
    ClientApiFreeFieldValueList(&list, false);

    CKivVtrPool pool(m_server.get());
    pool.SetName("P");
    ASSERT_TRUE(pool.BuildFieldValueList(list, true));
    // No change diary is set on this pool, so 180 is missing between 4 and 181.
    EXPECT_EQ(Fields(list), (std::vector<uint32_t>{2, 4, 181, 8, 7, 277}));
    ClientApiFreeFieldValueList(&list, false);
}

TEST_F(DistObjectTest, CopiesOwnTheirTexts)
{
    // A writable array rather than a literal: it is overwritten after the setters, which would
    // show through if the mapping had kept the pointer.
    char text[] = "given";
    CKivDistMap map(m_server.get(), kMappingForm);
    ASSERT_TRUE(map.SetText215(text));
    ASSERT_TRUE(map.SetText207(text));
    text[0] = 'X';
    EXPECT_STREQ(map.GetText215(), "given");
    EXPECT_STREQ(map.GetText207(), "given");

    CKivDistMap copy(map);
    // Starts without a server and with a different form name, so the check below proves that
    // assignment takes over the form name too.
    CKivDistMap assigned(nullptr, "Other");
    assigned = map;
    CKivDistMap& self = assigned;
    // An assignment that released its own texts before copying them would lose them here.
    assigned = self;
    ASSERT_TRUE(map.SetText215(nullptr));
    map.SetName("Changed");
    for (const CKivDistMap* other : {&copy, &assigned}) {
        EXPECT_STREQ(other->GetText215(), "given");
        // This compares addresses, not contents: both texts read "given", but each has to have its
        // own buffer.
        EXPECT_NE(other->GetText215(), copy.GetText207());
        EXPECT_STREQ(other->GetName(), "");
        EXPECT_STREQ(other->GetFormName(), kMappingForm);
        EXPECT_EQ(Describe(*other), Describe(copy));
    }
}

TEST(DistValueFromTextTest, FillsEachDataType)
{
    KivValueStruct value{};
    value.dataType = KIV_DATA_TYPE_INTEGER;
    // The data type has to be set before the call, because it selects the union member that is
    // filled.
    CKivDistMap::SetValueFromText(value, "-42");
    EXPECT_EQ(value.u.intVal, -42);
    CKivDistMap::SetValueFromText(value, nullptr);
    EXPECT_EQ(value.u.intVal, 0);
    value.dataType = KIV_DATA_TYPE_ENUM;
    CKivDistMap::SetValueFromText(value, "3");
    EXPECT_EQ(value.u.enumVal, 3u);
    // Past 32 bits a number saturates; it never wraps to 1.
    CKivDistMap::SetValueFromText(value, "4294967297");
    // 4294967297 is 2^32 + 1. The unsigned enum stops at 4294967295, and the signed integer below
    // stops at its own, lower maximum.
    EXPECT_EQ(value.u.enumVal, 4294967295u);
    value.dataType = KIV_DATA_TYPE_INTEGER;
    CKivDistMap::SetValueFromText(value, "4294967297");
    EXPECT_EQ(value.u.intVal, INT32_MAX);
    value.dataType = KIV_DATA_TYPE_ENUM;
    value.dataType = KIV_DATA_TYPE_REAL;
    value.u.realVal = 1.5;
    CKivDistMap::SetValueFromText(value, "9");
    // A real value is not filled from text: it stays 1.5 and doesn't become 9.
    EXPECT_EQ(value.u.realVal, 1.5);
    for (uint32_t type : {KIV_DATA_TYPE_CHAR, KIV_DATA_TYPE_DIARY, KIV_DATA_TYPE_ATTACH}) {
        KivValueStruct text{};
        text.dataType = type;
        CKivDistMap::SetValueFromText(text, nullptr);
        EXPECT_EQ(text.u.charVal, nullptr);
        CKivDistMap::SetValueFromText(text, "abc");
        // For an attachment the text becomes the name inside a separate structure, so charVal must
        // not be read for that type.
        EXPECT_STREQ(type == KIV_DATA_TYPE_ATTACH ? text.u.attachVal->name : text.u.charVal, "abc");
        ClientApiFreeValue(&text, false);
    }
}

// Each C-heap allocation failing in turn, in the values the library builds or in the server's
// answers: the step fails and leaves nothing behind, or it is done whole.
TEST_F(DistObjectTest, MappingsBuildLoadAndSaveWholeOrFailWhenMemoryRunsOut)
{
    PutEntry(kMappingForm, "000000000000001", {{8, Text("Known")}, {200, Text("Target")}});
    CKivDistMap map(m_server.get(), kMappingForm);
    map.SetSetting208(1);
    ASSERT_TRUE(map.SetText209("nine"));
    ASSERT_TRUE(map.SetText215("fifteen"));
    ASSERT_TRUE(map.GetObjectInfo().SetChangeDiary("d"));
    KivFieldValueList whole{};
    ASSERT_TRUE(map.BuildFieldValueList(whole, true));
    // The ids of an undisturbed build are the yardstick: a build that reports success while memory
    // runs short must still contain every one of them.
    const std::vector<uint32_t> fields = Fields(whole);
    ClientApiFreeFieldValueList(&whole, false);
    CGNAssert::Instance()->ResetReports();

    const std::vector<std::pair<const char*, std::function<bool()>>> steps = {
        {"build", [&] {
             // The list starts zeroed because it is freed even when the build fails. The checks
             // run left to right, so the fields are read only after a successful build, and
             // ValueOf is used without a null check only once the ids are known to include 209.
             KivFieldValueList list{};
             const bool ok = map.BuildFieldValueList(list, true) && Fields(list) == fields
                 && std::strcmp(ValueOf(list, 209)->u.charVal, "nine") == 0;
             ClientApiFreeFieldValueList(&list, false);
             return ok;
         }},
        {"load", [&] {
             CKivDistMap loaded(m_server.get(), kMappingForm);
             // "Target" is what the entry holds until the save step changes it to "Archive", so
             // this step has to stay ahead of that one in the list.
             const bool ok = loaded.LoadFromServer("Known", &m_status) && std::string(loaded.GetToSchema()) == "Target";
             ClientApiFreeStatusList(&m_status, false);
             return ok;
         }},
        {"save", [&] {
             CKivDistMap loaded(m_server.get(), kMappingForm);
             // A load that runs out of memory counts as a clean failure of the whole step, and its
             // messages are released before returning.
             if (!loaded.LoadFromServer("Known", &m_status)) {
                 ClientApiFreeStatusList(&m_status, false);
                 return false;
             }
             loaded.SetToSchema("Archive");
             // The null name keeps the entry called "Known", so the step can be repeated and finds
             // the same entry each time.
             const bool ok = loaded.SaveToServer(&m_status, nullptr);
             ClientApiFreeStatusList(&m_status, false);
             return ok;
         }},
    };
    for (const auto& [name, step] : steps) {
        SCOPED_TRACE(name);
        ExpectOutOfMemoryHandled(step);
    }
    CGNAssert::Instance()->ResetReports();
}

}  // namespace kivdistmap_test
