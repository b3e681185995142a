// The embedded server's indexed lookups and lists (by name, by form, by owner) stay in step with
// its collections as objects are put, renamed, deleted and given other forms or owners: each
// answer equals a scan of the collection in its order.

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/kivapi/kivapi.h"
#include "platform/kivapi/kivcalls_activelink.h"
#include "tests/support/apirecords.h"
#include "tests/support/kivembeddedfixture.h"

namespace kivembeddedindex_test {

using Kind = CKivEmbeddedWorkflowKind;

// The lookups and lists are checked for just these forms and names, so an object that a test puts
// under any other name or form would not be compared.
const std::vector<std::string> kForms = {"Orders", "Items", "Audit", "Spare"};
// "a" and "A" are both here because names are matched by case: a lookup of one must not find the
// other.
const std::vector<std::string> kNames = {"a", "b", "c", "d", "e", "renamed", "A"};

// Takes the form list by value and moves it in, so a caller can pass a braced list or a vector of
// its own. A repeated form is kept as given, which the tests use to check that an object is still
// listed once.
CKivEmbeddedWorkflowObject Rule(Kind kind, const std::string& name, std::vector<std::string> forms)
{
    CKivEmbeddedWorkflowObject object;
    object.kind = kind;
    object.name = name;
    object.forms = std::move(forms);
    return object;
}

// An empty owner list gives a container that can be found by name but belongs in no list by owner.
CKivEmbeddedContainer Guide(const std::string& name, std::vector<std::string> owners)
{
    CKivEmbeddedContainer container{name, 1, {}};
    for (const std::string& owner : owners) {
        // Each owner gets type 2, the same type that the container test writes into its API owner
        // list, so owners put directly and owners set through the server match alike.
        container.owners.push_back({2, owner});
    }
    return container;
}

// A form attachment of API blocks.
KivWorkflowConnect Forms(const std::vector<std::string>& names)
{
    // The caller owns the blocks and releases them with ClientApiFreeWorkflowConnect before it
    // reuses the variable.
    KivWorkflowConnect forms{1, ApiRecord<KivNameList>()};
    forms.formList->numItems = static_cast<uint32_t>(names.size());
    forms.formList->nameList = ApiArray<KivNameType>(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Each name with its terminator must fit a KivNameType, as strcpy copies until the
        // terminator.
        std::strcpy(forms.formList->nameList[i], names[i].c_str());
    }
    return forms;
}

class EmbeddedIndexTest : public CKivEmbeddedFixture
{
protected:
    // The base fixture is set up before the server is made. The tests reach the server through the
    // pointer kept here.
    void SetUp() override
    {
        CKivEmbeddedFixture::SetUp();
        m_server = &MakeServer();
    }

    // Every lookup and by-form list of the workflow objects equals a scan of the objects.
    void ExpectWorkflowsInStep()
    {
        // Held for the whole comparison, so that the pointers from the scan and from the index
        // belong to the same state. The callers end their own lock before they call this.
        const auto model = m_server->Lock();
        for (const Kind kind : {Kind::ActiveLink, Kind::Filter, Kind::Escalation}) {
            const std::vector<const CKivEmbeddedWorkflowObject*> all = model->GetWorkflowObjects(kind);
            for (const std::string& name : kNames) {
                // The first match in the collection's order is the expected answer, and it is
                // looked for within one kind only.
                const auto scanned = std::find_if(all.begin(), all.end(),
                    [&](const CKivEmbeddedWorkflowObject* object) { return object->name == name; });
                // Addresses are compared, not contents: the lookup must answer the held object
                // itself, and null where the scan finds nothing.
                EXPECT_EQ(model->FindWorkflowObject(kind, name), scanned == all.end() ? nullptr : *scanned)
                    << "kind " << static_cast<int>(kind) << ", name " << name;
            }
            for (const std::string& form : kForms) {
                std::vector<const CKivEmbeddedWorkflowObject*> scanned;
                for (const CKivEmbeddedWorkflowObject* object : all) {
                    // An object is taken once however often it names the form. Filter "b" with
                    // {"Items", "Items"} must therefore come once in the list for "Items".
                    if (std::find(object->forms.begin(), object->forms.end(), form) != object->forms.end()) {
                        scanned.push_back(object);
                    }
                }
                // Vector equality asks for the same objects in the same order, so a stale,
                // missing, repeated or misplaced entry in the index fails here.
                EXPECT_EQ(model->GetWorkflowObjectsOfForm(kind, form), scanned)
                    << "kind " << static_cast<int>(kind) << ", form " << form;
            }
        }
    }

    // The names that the server's list of the kind answers for the form.
    std::vector<std::string> Listed(Kind kind, const char* form)
    {
        KivNameList names{};
        KivStatusList status{};
        // Any kind other than Filter is asked as an active link, so this helper is of no use for
        // escalations.
        const int32_t code = kind == Kind::Filter
            ? ClientApiGetListFilter(&m_control, form, 0, 0, &names, &status)
            : ClientApiGetListActiveLink(&m_control, form, 0, 0, &names, &status);
        // A non-fatal check, since gtest's ASSERT macros cannot be used in a function that returns
        // a value. The lists below are released whether or not it passes.
        EXPECT_EQ(code, 0);
        // The names are copied into strings before the API list that holds them is freed.
        std::vector<std::string> result = Names(names);
        ClientApiFreeNameList(&names, false);
        ClientApiFreeStatusList(&status, false);
        return result;
    }

    // Every lookup and by-owner list of the containers equals a scan of the containers.
    void ExpectContainersInStep()
    {
        const auto model = m_server->Lock();
        // A reference to the collection itself, not a copy, so that the addresses taken below can
        // be compared with those the lookups answer.
        const std::vector<CKivEmbeddedContainer>& all = model->GetContainers();
        for (const std::string& name : kNames) {
            const auto scanned = std::find_if(all.begin(), all.end(),
                [&](const CKivEmbeddedContainer& container) { return container.name == name; });
            EXPECT_EQ(model->FindContainer(name), scanned == all.end() ? nullptr : &*scanned) << name;
        }
        // The third entry asks for two owners at once: a container owned by either belongs in the
        // answer.
        for (const std::vector<std::string>& owners :
            std::vector<std::vector<std::string>>{{"Orders"}, {"Items"}, {"Audit", "Orders"}, {"Spare"}}) {
            std::vector<const CKivEmbeddedContainer*> scanned;
            for (const CKivEmbeddedContainer& container : all) {
                // Owners are matched by name alone, and any_of stops at the first hit. A container
                // that names "Orders" twice, or both "Audit" and "Orders", is thus expected once.
                if (std::any_of(container.owners.begin(), container.owners.end(), [&](const CKivEmbeddedOwner& owner) {
                        return std::find(owners.begin(), owners.end(), owner.name) != owners.end();
                    })) {
                    scanned.push_back(&container);
                }
            }
            EXPECT_EQ(model->GetContainersOwnedBy(owners), scanned) << owners.front();
        }
    }

    // Set by SetUp for each test; the model behind it is reached only through Lock().
    CKivEmbeddedServer* m_server = nullptr;
    CKivControlStruct m_control = Control();
};

TEST_F(EmbeddedIndexTest, WorkflowLookupsAndFormListsFollowPutsChangesRenamesAndDeletes)
{
    {
        // The block ends the lock before the checks below, which take the lock themselves.
        const auto model = m_server->Lock();
        model->PutWorkflowObject(Rule(Kind::Filter, "a", {"Orders", "Items"}));
        // The same name under another kind: each kind must keep its own lookup, so this neither
        // replaces the filter "a" nor shows up in its lists.
        model->PutWorkflowObject(Rule(Kind::ActiveLink, "a", {"Orders"}));
        // Names one form twice, to check that the index does not list it twice.
        model->PutWorkflowObject(Rule(Kind::Filter, "b", {"Items", "Items"}));
        model->PutWorkflowObject(Rule(Kind::Filter, "c", {"Orders"}));
        model->PutWorkflowObject(Rule(Kind::Escalation, "d", {"Audit"}));
        model->PutWorkflowObject(Rule(Kind::Filter, "e", {"Audit", "Orders"}));
    }
    ExpectWorkflowsInStep();
    EXPECT_EQ(Listed(Kind::Filter, "Orders"), (std::vector<std::string>{"a", "c", "e"}));
    EXPECT_EQ(Listed(Kind::Filter, "Items"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Listed(Kind::Filter, ""), (std::vector<std::string>{"a", "b", "c", "e"}));

    // Put in place of one held: it keeps its place and takes the new forms.
    m_server->Lock()->PutWorkflowObject(Rule(Kind::Filter, "a", {"Audit"}));
    ExpectWorkflowsInStep();
    // The filters' order is still a, b, c, e. "a" is therefore listed before "e", although it came
    // to "Audit" later.
    EXPECT_EQ(Listed(Kind::Filter, "Audit"), (std::vector<std::string>{"a", "e"}));
    EXPECT_EQ(Listed(Kind::Filter, "Orders"), (std::vector<std::string>{"c", "e"}));

    // Changed through the server: new forms, then a new name, both in place.
    KivWorkflowConnect forms = Forms({"Spare", "Orders"});
    KivStatusList status{};
    EXPECT_EQ(ClientApiSetFilter(&m_control, "b", "renamed", nullptr, &forms, nullptr, nullptr, nullptr, nullptr,
                  nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &status),
        0);
    // Released before the next assignment, which overwrites the only pointer to these blocks.
    ClientApiFreeWorkflowConnect(&forms, false);
    forms = Forms({"Items"});
    EXPECT_EQ(ClientApiSetActiveLink(&m_control, "a", "A", nullptr, &forms, nullptr, nullptr, nullptr, nullptr,
                  nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &status),
        0);
    ClientApiFreeWorkflowConnect(&forms, false);
    ClientApiFreeStatusList(&status, false);
    ExpectWorkflowsInStep();
    EXPECT_EQ(m_server->Lock()->FindWorkflowObject(Kind::Filter, "b"), nullptr);
    // "renamed" stands where "b" stood, ahead of "c". It is here because its new forms include
    // "Orders", while "a" left that form with the put before.
    EXPECT_EQ(Listed(Kind::Filter, "Orders"), (std::vector<std::string>{"renamed", "c", "e"}));
    // "a" moved to "Audit" and "b" gave up "Items" when it was renamed, so the form's list must be
    // empty and not hold on to old entries.
    EXPECT_EQ(Listed(Kind::Filter, "Items"), std::vector<std::string>{});
    EXPECT_EQ(Listed(Kind::ActiveLink, "Items"), std::vector<std::string>{"A"});
    EXPECT_EQ(Listed(Kind::ActiveLink, "Orders"), std::vector<std::string>{});

    // Changed in place through a held pointer, then told.
    {
        const auto model = m_server->Lock();
        CKivEmbeddedWorkflowObject* held = model->FindWorkflowObject(Kind::Escalation, "d");
        // A filter has the name "e" too, so this also checks that the new name is entered under
        // the escalations only.
        held->name = "e";
        held->forms = {"Spare"};
        // Writes through the pointer do not pass through the model, so it has to be told once both
        // name and forms have their new values. Without this the lookup would still go by "d" and
        // "Audit".
        model->ReindexWorkflowObject(*held);
    }
    ExpectWorkflowsInStep();

    // Deleted: those after it move up, the lists and lookups with them.
    EXPECT_EQ(ClientApiDeleteFilter(&m_control, "a", 0, &status), 0);
    ClientApiFreeStatusList(&status, false);
    // The temporary lock ends with each statement, so the next one can take it again. The second
    // removal answers false because the name is already gone.
    EXPECT_TRUE(m_server->Lock()->RemoveWorkflowObject(Kind::Filter, "c"));
    EXPECT_FALSE(m_server->Lock()->RemoveWorkflowObject(Kind::Filter, "c"));
    ExpectWorkflowsInStep();
    // Of the filters, "renamed" (Spare, Orders) and "e" (Audit, Orders) are left, so both are
    // listed for "Orders" and only "e" for "Audit".
    EXPECT_EQ(Listed(Kind::Filter, "Orders"), (std::vector<std::string>{"renamed", "e"}));
    EXPECT_EQ(Listed(Kind::Filter, "Audit"), (std::vector<std::string>{"e"}));
}

TEST_F(EmbeddedIndexTest, ContainerLookupsAndOwnerListsFollowPutsRenamesAndDeletes)
{
    {
        const auto model = m_server->Lock();
        model->PutContainer(Guide("a", {"Orders"}));
        // Has two different owners and one of them twice, so it must be found under each but
        // listed once.
        model->PutContainer(Guide("b", {"Items", "Orders", "Orders"}));
        model->AddContainer(Guide("a", {"Audit"})); // a second of the name: lookups find the first
        // Without owners it can be found by name, yet no list by owner may hold it.
        model->PutContainer(Guide("c", {}));
        model->PutContainer(Guide("d", {"Audit"}));
    }
    ExpectContainersInStep();

    // Put in place: the first of the name takes the new owners and keeps its place.
    m_server->Lock()->PutContainer(Guide("a", {"Spare", "Items"}));
    ExpectContainersInStep();

    // Renamed and given other owners through the server: it goes to the end.
    KivContainerOwnerList owners{1, ApiArray<KivContainerOwnerStruct>(1)};
    owners.ownerList[0].type = 2;
    std::strcpy(owners.ownerList[0].ownerName, "Audit");
    KivStatusList status{};
    // Moving to the end shifts every container behind "b" forward by one, so the index has to
    // follow those as well as the renamed one.
    EXPECT_EQ(ClientApiSetContainer(&m_control, "b", "renamed", nullptr, nullptr, &owners, nullptr, nullptr, nullptr,
                  nullptr, 0, nullptr, nullptr, nullptr, nullptr, &status),
        0);
    ClientApiFreeStatusList(&status, false);
    ExpectContainersInStep();

    // The server's list by owner answers in the collection's order.
    KivContainerInfoList listed{};
    // The same owner list that was set on "renamed" serves here as the filter, which is why it is
    // released only after this call.
    EXPECT_EQ(ClientApiGetListContainer(&m_control, 0, nullptr, 0, &owners, 0, &listed, &status), 0);
    std::vector<std::string> names;
    for (uint32_t i = 0; i < listed.numItems; ++i) {
        names.emplace_back(listed.containerInfoList[i].name);
    }
    // The collection is a, a, c, d, renamed. The "a" listed is the second one, owned by "Audit";
    // the first belongs to "Spare" and "Items".
    EXPECT_EQ(names, (std::vector<std::string>{"a", "d", "renamed"}));
    ClientApiFreeContainerInfoList(&listed, false);
    ClientApiFreeContainerList(&owners, false);
    ClientApiFreeStatusList(&status, false);

    // Deleting a name removes every container of it.
    EXPECT_TRUE(m_server->Lock()->RemoveContainer("a"));
    // False shows that the first call took both containers named "a". What stays is c, d and
    // renamed, the three counted below.
    EXPECT_FALSE(m_server->Lock()->RemoveContainer("a"));
    ExpectContainersInStep();
    EXPECT_EQ(m_server->Lock()->GetContainers().size(), 3u);
}

TEST_F(EmbeddedIndexTest, MenuAndFormLookupsFollowPutsRenamesAndDeletes)
{
    // Held to the end of the test, which works on the model directly and makes no call to the
    // server. The references to menus and forms are used only while it is held.
    const auto model = m_server->Lock();
    CKivEmbeddedMenus& menus = model->GetMenus();
    const auto put = [&](const char* name) {
        CKivEmbeddedMenu menu;
        menu.name = name;
        menus.Put(std::move(menu));
    };
    for (const char* name : {"a", "b", "c"}) {
        put(name);
    }
    // A rename moves the menu to the end: a, b, c becomes b, c, renamed. Removing "b" and putting
    // "d" then gives c, renamed, d.
    menus.Rename("a", "renamed");
    EXPECT_TRUE(menus.Remove("b"));
    put("d");
    std::vector<std::string> order;
    for (const CKivEmbeddedMenu& menu : menus.All()) {
        order.push_back(menu.name);
        // The lookup must answer the element in the collection itself, which also shows that the
        // positions were brought up to date after the moves.
        EXPECT_EQ(menus.Find(menu.name), &menu);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"c", "renamed", "d"}));
    for (const char* gone : {"a", "b", "A"}) {
        EXPECT_EQ(menus.Find(gone), nullptr) << gone;
    }

    CKivEmbeddedForms& forms = model->GetForms();
    forms.AddForm("Orders");
    forms.AddForm("Items");
    CKivEmbeddedForm changed;
    changed.name = "Orders";
    changed.type = 2;
    // A form of this name is held, so the put replaces it in its place: the count stays at two and
    // "Orders" stays first, now with type 2.
    forms.Put(changed);
    // Fatal on failure, because the checks below read elements 0 and 1.
    ASSERT_EQ(forms.All().size(), 2u);
    EXPECT_EQ(forms.Find("Orders"), &forms.All()[0]);
    EXPECT_EQ(forms.Find("Orders")->type, 2u);
    EXPECT_EQ(forms.Find("Items"), &forms.All()[1]);
    // "Orders" is held at this point, so null shows that form names are matched by case.
    EXPECT_EQ(forms.Find("orders"), nullptr);
}

} // namespace kivembeddedindex_test
