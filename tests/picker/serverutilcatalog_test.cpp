/*
 * Loads CServerUtil catalogues from an embedded server and checks which types they hold, what each
 * list contains and how a load ends when a call fails. A test first changes the server's model,
 * then makes a connection with Connect, then calls LoadObjects and reads the lists back as plain
 * strings. That order matters because a connection takes the version and the user's flags when it
 * is made. The extension kinds come from a host object instead of the server, and the last test
 * covers the tree item that carries a type and a name.
 */
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "objectmodel/server/kivserver.h"
#include "picker/objtreeitem.h"
#include "picker/serverobjectextensionowner.h"
#include "picker/serverutil.h"
#include "platform/kivapi/server/kivembeddeddist.h"
#include "tests/support/everykindserver.h"
#include "tests/support/kivembeddedfixture.h"

namespace serverutilcatalog_test {

using Type = CServerUtil::OBJECT_TYPE;
using CNames = std::vector<std::string>;

// A server that holds objects of every kind, two of each where the kind allows it.
class ServerCatalogTest : public CKivEmbeddedFixture
{
protected:
    void SetUp() override
    {
        // The base fixture must be set up before MakeServer is called.
        CKivEmbeddedFixture::SetUp();
        m_embedded = &MakeServer();
        auto model = m_embedded->Lock();
        PutObjectsOfEveryKind(*model);
        // Of these four groups just 3 and 20 are expected in a catalogue's list; 1 and 21 are here
        // to be left out.
        model->GetAccess().PutGroup({1, 0, {"Administrator"}, 0});
        model->GetAccess().PutGroup({3, 0, {"Public"}, 0});
        model->GetAccess().PutGroup({20, 0, {"Sales"}, 0});
        model->GetAccess().PutGroup({21, 0, {"Customize"}, 0});
    }

    void TearDown() override
    {
        // The connection is closed while the embedded server is still set up. Left to the
        // destructor, it would outlive the base class's TearDown.
        m_server.reset();
        CKivEmbeddedFixture::TearDown();
    }

    // A connection made now, so that it reads the server's version and flags as they stand.
    CKivServer& Connect()
    {
        // The new connection replaces the one made before, so a reference returned by an earlier
        // call dangles from here on. Tests that connect twice go on with m_server or with the new
        // reference.
        m_server = std::make_unique<CKivServer>("alpha", "demo", "secret");
        return *m_server;
    }

    // Call this before Connect, since a connection already made keeps the version it has read.
    void SetVersion(const char* version) { m_embedded->Lock()->SetInfoItem(KIV_SERVER_INFO_VERSION, CKivEmbeddedValue::Text(version)); }

    void PutDistEntry(const char* formItem, const char* name)
    {
        auto model = m_embedded->Lock();
        CKivEmbeddedValue form;
        // The server names the form in an info item, 127 for the pools and 43 for the mappings, so
        // the entry goes where the server will look for it. An ASSERT here leaves only this
        // helper, not the test that called it.
        ASSERT_TRUE(model->GetInfoItem(formItem == std::string("pool") ? 127 : 43, form));
        CKivEmbeddedForm* found = model->GetForms().Find(form.text);
        ASSERT_NE(found, nullptr);
        CKivEmbeddedEntry entry;
        // Ids follow the number of entries already there, so the first entry of a form gets "1".
        // This stays unique as long as entries are not removed.
        entry.id = std::to_string(found->entries.size() + 1);
        entry.values[8].id = 8;
        entry.values[8].dataType = KIV_DATA_TYPE_CHAR;
        entry.values[8].text = name;
        found->entries.push_back(entry);
    }

    static CNames ListOf(CServerUtil& catalogue, int type)
    {
        CKivNameList* list = catalogue.GetObjectList(static_cast<Type>(type));
        // A type that isn't held gives a null list, and a held type may have an empty one. The
        // marker keeps the two apart in a comparison: {"(absent)"} against {}.
        return list != nullptr ? Names(*list) : CNames{"(absent)"};
    }

    // The types whose lists the catalogue holds, as one character each: 0 to 13 and 255.
    static std::string Held(const CServerUtil& catalogue)
    {
        std::string held;
        // The position of a character is the type number, except that the fifteenth stands for
        // 255. A catalogue with filters alone reads 000100000000000.
        for (int type = 0; type < 14; ++type) {
            held += catalogue.HasObjectType(type) ? '1' : '0';
        }
        return held + (catalogue.HasObjectType(255) ? '1' : '0');
    }

    // Not owned: it points at the server that MakeServer returned, and is set anew for each test
    // by SetUp.
    CKivEmbeddedServer* m_embedded = nullptr;
    std::unique_ptr<CKivServer> m_server;
};

TEST_F(ServerCatalogTest, ListsEachTypeOfTheServer)
{
    PutDistEntry("map", "Order Transfer");
    PutDistEntry("pool", "Pool One");
    CServerUtil catalogue;
    ASSERT_EQ(catalogue.LoadObjects(&Connect(), CServerUtil::ALL_OBJECT_TYPES), 0);
    // Form data counts as held although its list is empty, as the map below expects.
    EXPECT_EQ(Held(catalogue), "111111111111111");
    const std::map<int, CNames> expected = {
        {CServerUtil::FORM, {"Distributed Mapping", "Distributed Pool", "Items", "Orders"}},
        {CServerUtil::FORM_DATA, {}},
        {CServerUtil::ACTIVE_LINK, {"Check Item", "Open Order"}},
        {CServerUtil::FILTER, {"Route Order"}},
        {CServerUtil::ESCALATION, {"Nightly"}},
        {CServerUtil::ACTIVE_LINK_GUIDE, {"Item Guide", "Order Guide"}},
        {CServerUtil::FILTER_GUIDE, {"Route Guide"}},
        {CServerUtil::APPLICATION, {"Shop"}},
        {CServerUtil::PACKING_LIST, {"Release"}},
        {CServerUtil::MENU, {"Colors"}},
        // The reserved group stays, groups 1 and 5 and "Customize" do not.
        {CServerUtil::GROUP, {"Public", "Sales"}},
        {CServerUtil::DIST_MAP, {"Order Transfer"}},
        {CServerUtil::DIST_POOL, {"Pool One"}},
        {CServerUtil::WEB_SERVICE, {"Rates"}},
    };
    for (const auto& [type, names] : expected) {
        EXPECT_EQ(ListOf(catalogue, type), names) << CServerUtil::TypeToCharStr(static_cast<Type>(type));
    }
    // No owner: the extension kinds are held, without lists.
    EXPECT_EQ(catalogue.GetObjectList(CServerUtil::SERVER_OBJECT_EXTENSION), nullptr);
    // The total stays 14 because the extension type adds one for each kind of the host, and here
    // there is no host.
    EXPECT_EQ(catalogue.GetTotalObjectTypeCount(), 14);
}

TEST_F(ServerCatalogTest, AnswersFromItsListsUntilLoadedAgain)
{
    CServerUtil catalogue;
    CKivServer& server = Connect();
    // The bits of types 0, 2, 5 and 9, which are the positions of the ones in the string below.
    const unsigned mask = 0x1 | 0x4 | 0x20 | 0x200;
    ASSERT_EQ(catalogue.LoadObjects(&server, mask), 0);
    EXPECT_EQ(Held(catalogue), "101001000100000");
    {
        // The inner block ends the life of the locked model before the catalogue is used again.
        auto model = m_embedded->Lock();
        model->GetForms().AddForm("Invoices");
        model->PutWorkflowObject({CKivEmbeddedWorkflowKind::ActiveLink, "Pay", 0, 1, {"Invoices"}});
        model->AddContainer({"Pay Guide", 1, {{1, ""}}});
        CKivEmbeddedMenu menu;
        menu.name = "Sizes";
        model->GetMenus().Put(menu);
    }
    // Clearing the log after the changes makes the empty log below prove that the two reads made
    // no call to the server.
    CKivEmbeddedDirectory::Instance().ClearCallLog();
    EXPECT_EQ(ListOf(catalogue, CServerUtil::FORM), (CNames{"Distributed Mapping", "Distributed Pool", "Items", "Orders"}));
    EXPECT_EQ(ListOf(catalogue, CServerUtil::MENU), CNames{"Colors"});
    EXPECT_TRUE(CKivEmbeddedDirectory::Instance().GetCallLog().empty());

    // A second load replaces every list: nothing is listed twice.
    ASSERT_EQ(catalogue.LoadObjects(&server, mask), 0);
    // The second load used the same connection and still finds the new form, active link and menu.
    // The new guide is missing until a new connection is made further down.
    EXPECT_EQ(ListOf(catalogue, CServerUtil::FORM),
        (CNames{"Distributed Mapping", "Distributed Pool", "Invoices", "Items", "Orders"}));
    EXPECT_EQ(ListOf(catalogue, CServerUtil::ACTIVE_LINK), (CNames{"Check Item", "Open Order", "Pay"}));
    EXPECT_EQ(ListOf(catalogue, CServerUtil::MENU), (CNames{"Colors", "Sizes"}));
    // Guides, filter guides and applications may come from the connection's kept list.
    EXPECT_EQ(ListOf(catalogue, CServerUtil::ACTIVE_LINK_GUIDE), (CNames{"Item Guide", "Order Guide"}));
    ASSERT_EQ(catalogue.LoadObjects(&Connect(), mask), 0);
    EXPECT_EQ(ListOf(catalogue, CServerUtil::ACTIVE_LINK_GUIDE), (CNames{"Item Guide", "Order Guide", "Pay Guide"}));

    // A load of other types drops the types loaded before.
    ASSERT_EQ(catalogue.LoadObjects(m_server.get(), 0x8), 0);
    EXPECT_EQ(Held(catalogue), "000100000000000");
    EXPECT_EQ(ListOf(catalogue, CServerUtil::FORM), CNames{"(absent)"});
    // A load with an empty mask succeeds and still clears what was there.
    ASSERT_EQ(catalogue.LoadObjects(m_server.get(), 0), 0);
    EXPECT_EQ(Held(catalogue), "000000000000000");
}

TEST_F(ServerCatalogTest, AMaskOfNoTypesAsksTheServerNothing)
{
    CServerUtil catalogue;
    CKivServer& server = Connect();
    CKivEmbeddedDirectory::Instance().ClearCallLog();
    EXPECT_EQ(catalogue.LoadObjects(&server, 0x8000), 0);
    EXPECT_EQ(Held(catalogue), "000000000000000");
    EXPECT_TRUE(CKivEmbeddedDirectory::Instance().GetCallLog().empty());
    for (int type = 0; type < 14; ++type) {
        EXPECT_EQ(catalogue.GetObjectList(static_cast<Type>(type)), nullptr);
    }

    // Without a connection a requested type cannot load.
    EXPECT_EQ(catalogue.LoadObjects(nullptr, 0x8), CServerUtil::LOAD_ERROR_FILTERS);
    EXPECT_EQ(catalogue.LoadObjects(nullptr, 0), 0);
}

TEST_F(ServerCatalogTest, TheServersVersionDecidesWhichTypesThereAre)
{
    struct CRow
    {
        const char* version;
        std::string held; // types 0 to 13 and 255
    };
    // The rows add types step by step: 4.0 brings 5, 6 and 7, 4.5 brings 8, 5.1 brings 13 and 6.0
    // brings 1. A type that the server is too old for is left out of the catalogue and is no
    // error, so the load returns 0 in each row.
    const CRow rows[] = {
        {"3.2", "101110000111101"},
        {"4.0", "101111110111101"},
        {"4.5", "101111111111101"},
        {"5.0", "101111111111101"},
        {"5.1", "101111111111111"},
        {"6.0", "111111111111111"},
    };
    for (const CRow& row : rows) {
        SCOPED_TRACE(row.version);
        // The version is set before Connect in the same pass, so each row gets a connection that
        // has read its own version.
        SetVersion(row.version);
        CServerUtil catalogue;
        EXPECT_EQ(catalogue.LoadObjects(&Connect(), CServerUtil::ALL_OBJECT_TYPES), 0);
        EXPECT_EQ(Held(catalogue), row.held);
    }
}

TEST_F(ServerCatalogTest, AFailedListEndsTheLoadWithTheErrorOfItsType)
{
    struct CRow
    {
        const char* operation;
        int passes; // calls of the operation that succeed first
        int error;
        std::string held;
    };
    // The rows are in the order in which the load works, which is not the order of the type
    // numbers: forms with form data, active links, filters, escalations, menus, groups, mappings,
    // pools, and then the five container types. Each string shows the types finished before the
    // failure. The last character stays 0 throughout, so the extension kinds come after the
    // server's lists.
    const CRow rows[] = {
        {"GetListSchema", 0, 1000, "000000000000000"},
        {"GetListActiveLink", 0, 1002, "110000000000000"},
        {"GetListFilter", 0, 1003, "111000000000000"},
        {"GetListEscalation", 0, 1004, "111100000000000"},
        {"GetListCharMenu", 0, 1005, "111110000000000"},
        {"GetListGroup", 0, 1006, "111110000100000"},
        {"GetListEntry", 0, 1007, "111110000110000"},
        // The mapping names, the pool check, then the pool names.
        {"GetListEntry", 2, 1012, "111110000111000"},
        {"GetListContainer", 0, 1008, "111110000111100"},
        {"GetListContainer", 1, 1009, "111111000111100"},
        {"GetListContainer", 2, 1010, "111111100111100"},
        {"GetListContainer", 3, 1011, "111111110111100"},
        {"GetListContainer", 4, 1013, "111111111111100"},
    };
    // A user without the second verification flag: a refused mapping or pool list is an error.
    m_embedded->Lock()->SetUserFlags("demo", 1, 0, 0);
    for (const CRow& row : rows) {
        SCOPED_TRACE(std::string(row.operation) + " after " + std::to_string(row.passes));
        // Connecting comes before the outcomes are queued, so calls made while connecting cannot
        // use them up.
        CKivServer& server = Connect();
        for (int i = 0; i < row.passes; ++i) {
            // Queued successes let the first calls of the operation through. GetListContainer with
            // 3 passes answers guides, filter guides and applications, and the fourth call, for
            // packing lists, fails with 1011.
            m_embedded->FailNext(row.operation, 0, {});
        }
        m_embedded->FailNext(row.operation, 2, {{2, 8901, "refused", ""}});
        CServerUtil catalogue;
        EXPECT_EQ(catalogue.LoadObjects(&server, CServerUtil::ALL_OBJECT_TYPES), row.error);
        EXPECT_EQ(Held(catalogue), row.held);
        // The server's own error stays readable on the connection, while LoadObjects returns the
        // number of the type.
        EXPECT_EQ(Numbers(*server.GetLastStatus()), std::vector<int32_t>{8901});
    }
}

TEST_F(ServerCatalogTest, RefusedMappingsAndPoolsAreEmptyForAUserOfTheSecondFlag)
{
    PutDistEntry("map", "Order Transfer");
    // With 0 passes the first entry list, that of the mappings, is refused, and with 2 it is the
    // third, that of the pool names.
    for (int passes : {0, 2}) {
        CKivServer& server = Connect();
        for (int i = 0; i < passes; ++i) {
            m_embedded->FailNext("GetListEntry", 0, {});
        }
        m_embedded->FailNext("GetListEntry", 2, {{2, 8901, "refused", ""}});
        CServerUtil catalogue;
        EXPECT_EQ(catalogue.LoadObjects(&server, CServerUtil::ALL_OBJECT_TYPES), 0);
        // The load goes on past the refusal, and the refused type counts as held with an empty
        // list. The mapping put in above must therefore not show up.
        EXPECT_EQ(Held(catalogue), "111111111111111");
        EXPECT_EQ(ListOf(catalogue, passes == 0 ? CServerUtil::DIST_MAP : CServerUtil::DIST_POOL), CNames{});
    }
}

// A host with kinds of its own; it records the names it was asked for.
class CHost : public IServerObjectExtensionOwner
{
public:
    CHost(std::vector<ULONG> types, std::vector<std::string> names) : m_types(std::move(types)), m_names(std::move(names)) {}

    void GetServerObjectExtensionTypeList(CList<ULONG>& types, CKivNameList& typeNames, CList<HICON>& icons) override
    {
        // Counts the calls, so that a test can tell when the catalogue asks for the kinds.
        ++typeListCalls;
        for (ULONG type : m_types) {
            types.AddTail(type);
            // The icon is just the type number in the shape of a handle. Nothing here draws with
            // it, and it must not be passed to anything that does.
            icons.AddTail(reinterpret_cast<HICON>(static_cast<uintptr_t>(type)));
        }
        for (const std::string& name : m_names) {
            EXPECT_TRUE(typeNames.Add(CKivNameType(name.c_str())));
        }
    }

    void GetServerObjectNameList(const char* server, ULONG type, CKivNameList& names) override
    {
        // Server name and type are joined into one string, such as "alpha:100", so the order of
        // the calls and their arguments can be compared at once.
        asked.push_back(std::string(server) + ":" + std::to_string(type));
        EXPECT_TRUE(names.Add(CKivNameType(("object of " + std::to_string(type)).c_str())));
    }

    int typeListCalls = 0;
    std::vector<std::string> asked;

private:
    std::vector<ULONG> m_types;
    std::vector<std::string> m_names;
};

TEST_F(ServerCatalogTest, ExtensionKindsComeFromTheHost)
{
    CHost host({100, 200}, {"Report", "Chart"});
    CServerUtil catalogue(&host);
    // The constructor has already asked for the kinds, before any load. LoadObjects below takes
    // the kinds from there and asks the host only for the names of objects.
    EXPECT_EQ(host.typeListCalls, 1);
    EXPECT_EQ(catalogue.GetExtendedObjectTypeCount(), 2);
    EXPECT_EQ(catalogue.GetExtTypeList().GetCount(), 2);
    EXPECT_EQ(catalogue.GetIconList().GetCount(), 2);
    EXPECT_EQ(Names(catalogue.GetExtendedTypeNameList()), (CNames{"Report", "Chart"}));
    // Not loaded yet: only the fixed types count.
    EXPECT_EQ(catalogue.GetTotalObjectTypeCount(), 14);

    ASSERT_EQ(catalogue.LoadObjects(&Connect(), CServerUtil::EXTENSION_TYPE_BIT | 0x1), 0);
    EXPECT_EQ(host.typeListCalls, 1);
    EXPECT_EQ(host.asked, (CNames{"alpha:100", "alpha:200"}));
    // 14 fixed types and the two kinds of the host, which count once their type is loaded.
    EXPECT_EQ(catalogue.GetTotalObjectTypeCount(), 16);
    CKivNameList* lists = catalogue.GetObjectList(CServerUtil::SERVER_OBJECT_EXTENSION);
    ASSERT_NE(lists, nullptr);
    // The pointer leads to an array with one list for each kind, in the order the host gave them.
    // GetExtensionObjectList reaches the same lists with a check of the index and gives null past
    // the end.
    EXPECT_EQ(Names(lists[0]), CNames{"object of 100"});
    EXPECT_EQ(Names(*catalogue.GetExtensionObjectList(1)), CNames{"object of 200"});
    EXPECT_EQ(catalogue.GetExtensionObjectList(2), nullptr);

    struct CIndexRow
    {
        int index;
        ULONG type;
    };
    // Indexes 0 to 13 are the fixed type numbers themselves, and the host's kinds follow from 14
    // on. An index outside both ranges gives 4095, the number of no type.
    for (const CIndexRow& row : {CIndexRow{0, 0}, {13, 13}, {14, 100}, {15, 200}, {16, 4095}, {-1, 4095}}) {
        EXPECT_EQ(catalogue.GetObjectType(row.index), row.type) << row.index;
    }
    // The way back goes by the type's value: 100 is at index 14, while the value 14 is no type and
    // gives -1. So does 255, since the extension type as a whole has no index.
    for (const CIndexRow& row : {CIndexRow{5, 5}, {-1, 14}, {14, 100}, {15, 200}, {-1, 300}, {-1, 255}}) {
        EXPECT_EQ(catalogue.GetIndexOfType(row.type), row.index) << row.type;
    }

    // Loading again asks the host again, into fresh lists.
    ASSERT_EQ(catalogue.LoadObjects(&Connect(), CServerUtil::EXTENSION_TYPE_BIT), 0);
    EXPECT_EQ(Names(*catalogue.GetExtensionObjectList(0)), CNames{"object of 100"});
    // Two kinds asked for in each of two loads.
    EXPECT_EQ(host.asked.size(), 4u);
}

// The lists of extension kinds follow the types the host gave, whatever the count of names.
TEST_F(ServerCatalogTest, ExtensionListsFollowTheTypesTheHostGave)
{
    struct CRow
    {
        std::vector<ULONG> types;
        CNames names;
    };
    const CRow rows[] = {
        {{100}, {"Report", "Chart", "Map"}},
        {{100, 200, 300}, {"Report"}},
        {{}, {"Report"}},
        {{100}, {}},
    };
    for (const CRow& row : rows) {
        CHost host(row.types, row.names);
        // Held by pointer so that the original can be destroyed before its copy is read.
        auto catalogue = std::make_unique<CServerUtil>(&host);
        ASSERT_EQ(catalogue->LoadObjects(&Connect(), CServerUtil::EXTENSION_TYPE_BIT), 0);
        EXPECT_EQ(host.asked.size(), row.types.size());
        // Four indexes go one past the longest row, so the first missing list is probed in each
        // row. With one type and three names only index 0 has a list.
        for (size_t k = 0; k < 4; ++k) {
            EXPECT_EQ(catalogue->GetExtensionObjectList(static_cast<int>(k)) != nullptr, k < row.types.size());
        }
        EXPECT_EQ(catalogue->GetObjectList(CServerUtil::SERVER_OBJECT_EXTENSION) != nullptr, !row.types.empty());
        // Copies own lists of their own.
        CServerUtil copy(*catalogue);
        // If the copy shared its lists with the original, the next line would read freed memory.
        catalogue.reset();
        EXPECT_EQ(copy.GetExtensionObjectList(0) != nullptr, !row.types.empty());
    }
}

TEST(ObjTreeItem, ANewItemIsATypeNodeOfNoType)
{
    CObjTreeItem item;
    EXPECT_EQ(item.GetObjectType(), 4095u);
    EXPECT_EQ(item.isParentNode(), 1);
    EXPECT_EQ(item.MapToKivType(), 0u);
    // The string starts with a text to show that GetOrigString overwrites it even when the item
    // has no name.
    CGNString name("left over");
    item.GetOrigString(name);
    EXPECT_STREQ(name.CStr(), "");

    // The second argument makes the item an object and no longer a type node, as the 0 from
    // isParentNode shows below.
    item.Init(CServerUtil::ESCALATION, 0);
    item.SetOrigString("Nightly");
    const CObjTreeItem copy(item);
    CObjTreeItem assigned;
    assigned = copy;
    // Copy construction and assignment must both carry type, node flag and name.
    for (const CObjTreeItem* each : std::initializer_list<const CObjTreeItem*>{&item, &copy, &assigned}) {
        EXPECT_EQ(each->GetObjectType(), 4u);
        EXPECT_EQ(each->isParentNode(), 0);
        EXPECT_EQ(each->MapToKivType(), 9u);
        each->GetOrigString(name);
        EXPECT_STREQ(name.CStr(), "Nightly");
    }
    // Null is accepted as a name and empties the one that was set.
    item.SetOrigString(nullptr);
    item.GetOrigString(name);
    EXPECT_STREQ(name.CStr(), "");
}

} // namespace serverutilcatalog_test
