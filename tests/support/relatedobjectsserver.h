#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "objectmodel/core/kvfprop.h"
#include "objectmodel/definitions/kvfactn.h"
#include "objectmodel/definitions/kvfguide.h"
#include "objectmodel/objects/kivpackinglist.h"
#include "objectmodel/objects/kivreference.h"
#include "platform/kivapi/kivrec_form.h"
#include "platform/kivapi/kivrec_menu.h"
#include "platform/kivapi/server/kivembedded.h"
#include "platform/kivapi/server/kivembeddeddist.h"
#include "tests/support/kivserverfixture.h"

// An embedded server that holds every kind of object that the related-objects search follows,
// with relations in both directions, for the search and the object picker. Server "alpha"
// (alias "Alpha-Alias", second alias "alpha.example"):
//
//   forms       Orders     fields: Color (menu Colors), Size (menu Missing Menu, which does
//                          not exist), Count (a number)
//               Items      field Size (menu Sizes)
//               Customers  Archive (field Shelf, menu Archive Menu)
//               Order Items, a join of Orders and Items
//   active      Close Order (Orders, Items): calls Remote Guide on server "beta"
//   links       Guide Step (Orders)
//               Open Order (Orders): sets menu Statuses; calls Order Guide on "@";
//                          else runs "notepad"
//               Check Item (Items): sets menu Sizes
//               Stray Step (Customers)
//   filters     Route Order (Orders): calls Order Filter Guide on "ALPHA-ALIAS", runs
//                          "Distributed-Transfer Order Copy"; else calls Item Filter Guide on
//                          "Alpha" (the server's name in another case)
//               Filter Step (Orders), Route Item (Items), Item Step (Orders, Items)
//   escalations Nightly (Orders), Hourly (Customers)
//   menus       Colors, Statuses, Sizes, Archive Menu, Unused (lists); Customer Names,
//               Item Lookup, Order Lookup (queries of Customers, Items, Orders)
//   guides      Order Guide (active links; owned by Orders): Guide Step, Open Order,
//                          Stray Step, and the form Items
//               Remote Guide (active links; owned by Items): Check Item
//               Order Filter Guide (filters; owned by Orders): Filter Step, Route Item,
//                          Route Order
//               Item Filter Guide (filters; owned by Orders and Items): Item Step
//   application Order App: the forms Orders and Customers
//   web service Order Service (owned by Orders)
//   packing     Release: the form Archive, the active link Stray Step, the packing list
//   lists                  Release Extras
//               Release Extras: the escalation Hourly, the menu Unused, the application
//                          Order App, the packing lists Release and Release Extras
//   mappings    Order Copy: Orders on alpha to Remote Orders on beta
//               Item Feed: Items on beta to Items on alpha.example
//               Elsewhere: Orders on gamma to Orders on delta
namespace relatedserver {

using Kind = CKivEmbeddedWorkflowKind;

inline CKivActionStruct ChangeField(const char* menu)
{
    CKivActionStruct action;
    action.SetChangeField(536870913, menu, CKivPropList(), 0, 3, 0);
    return action;
}

inline CKivActionStruct Process(const char* command)
{
    CKivActionStruct action;
    action.SetProcessCommand(command);
    return action;
}

inline CKivActionStruct CallGuide(const char* guide, const char* server)
{
    CKivCallGuideStruct call;
    call.SetGuideName(guide);
    call.SetServerName(server);
    CKivActionStruct action;
    action.SetCallGuide(call);
    return action;
}

// An active link, filter or escalation of the forms with the actions, put into the model.
inline void PutWorkflow(CKivEmbeddedModel& model, Kind kind, const char* name, const std::vector<std::string>& forms,
    std::vector<CKivActionStruct> actions = {}, std::vector<CKivActionStruct> elseActions = {})
{
    CKivEmbeddedWorkflowObject object;
    object.kind = kind;
    object.name = name;
    object.connectType = 1;
    object.forms = forms;
    if (kind == Kind::ActiveLink) {
        std::vector<KivActiveLinkAction> ifRecords(actions.size());
        std::vector<KivActiveLinkAction> elseRecords(elseActions.size());
        for (size_t i = 0; i < actions.size(); ++i) {
            EXPECT_TRUE(actions[i].ExportToActiveLinkApi(&ifRecords[i]));
        }
        for (size_t i = 0; i < elseActions.size(); ++i) {
            EXPECT_TRUE(elseActions[i].ExportToActiveLinkApi(&elseRecords[i]));
        }
        const KivActiveLinkActionList ifList{static_cast<uint32_t>(ifRecords.size()), ifRecords.data()};
        const KivActiveLinkActionList elseList{static_cast<uint32_t>(elseRecords.size()), elseRecords.data()};
        EXPECT_TRUE(object.activeLink.parts.Replace(nullptr, &ifList, &elseList));
    } else {
        std::vector<KivFilterAction> ifRecords(actions.size());
        std::vector<KivFilterAction> elseRecords(elseActions.size());
        for (size_t i = 0; i < actions.size(); ++i) {
            EXPECT_TRUE(actions[i].ExportToFilterApi(&ifRecords[i]));
        }
        for (size_t i = 0; i < elseActions.size(); ++i) {
            EXPECT_TRUE(elseActions[i].ExportToFilterApi(&elseRecords[i]));
        }
        const KivFilterActionList ifList{static_cast<uint32_t>(ifRecords.size()), ifRecords.data()};
        const KivFilterActionList elseList{static_cast<uint32_t>(elseRecords.size()), elseRecords.data()};
        CKivEmbeddedFilterRule& rule = kind == Kind::Filter ? static_cast<CKivEmbeddedFilterRule&>(object.filter)
                                                            : object.escalation;
        EXPECT_TRUE(rule.parts.Replace(nullptr, &ifList, &elseList));
    }
    model.PutWorkflowObject(std::move(object));
}

// A character field whose limit names the menu (none for an empty name), or a number field.
inline CKivEmbeddedField Field(uint32_t id, const char* name, const char* menu)
{
    CKivEmbeddedField field;
    field.id = id;
    field.name = name;
    field.dataType = menu != nullptr ? KIV_DATA_TYPE_CHAR : KIV_DATA_TYPE_INTEGER;
    field.limit.fixed.dataType = field.dataType;
    if (menu != nullptr) {
        field.limit.fixed.u.charLimits.menuStyle = 1;
        field.limit.fixed.u.charLimits.qbeMatchOperation = 1;
        std::snprintf(field.limit.fixed.u.charLimits.charMenu, sizeof field.limit.fixed.u.charLimits.charMenu, "%s",
            menu);
    }
    return field;
}

inline void PutForm(CKivEmbeddedModel& model, const char* name, std::vector<CKivEmbeddedField> fields = {})
{
    CKivEmbeddedForm form;
    form.name = name;
    form.fields = std::move(fields);
    model.PutForm(form);
}

inline void PutJoin(CKivEmbeddedModel& model, const char* name, const char* memberA, const char* memberB)
{
    CKivEmbeddedForm form;
    form.name = name;
    form.type = KIV_SCHEMA_JOIN;
    form.join.memberA = memberA;
    form.join.memberB = memberB;
    model.PutForm(form);
}

// A list menu of no items, or a query menu of the form.
inline void PutMenu(CKivEmbeddedModel& model, const char* name, const char* queryForm = nullptr)
{
    KivCharMenuStruct record{};
    if (queryForm == nullptr) {
        record.menuType = KIV_CHAR_MENU_LIST;
    } else {
        record.menuType = KIV_CHAR_MENU_QUERY;
        std::snprintf(record.u.query.form, sizeof record.u.query.form, "%s", queryForm);
        record.u.query.labelFields[0] = 8;
        record.u.query.valueField = 8;
    }
    CKivEmbeddedMenu menu;
    menu.name = name;
    EXPECT_TRUE(menu.definition.Set(record));
    model.GetMenus().Put(menu);
}

inline CKivEmbeddedReference Reference(uint32_t type, const char* name = "")
{
    CKivEmbeddedReference reference;
    reference.type = type;
    reference.objectName = name;
    return reference;
}

// A container of the type owned by the forms (none: owned by nobody) holding the references.
inline void PutContainer(CKivEmbeddedModel& model, const char* name, uint32_t type,
    const std::vector<std::string>& ownerForms, std::vector<CKivEmbeddedReference> references)
{
    CKivEmbeddedContainer container;
    container.name = name;
    container.type = type;
    for (const std::string& form : ownerForms) {
        container.owners.push_back({2, form});
    }
    if (ownerForms.empty()) {
        container.owners.push_back({type == kKivContainerApplication ? 0u : 1u, ""});
    }
    container.references = std::move(references);
    model.PutContainer(container);
}

// An entry of the mapping form: the mapping's name, its source form and server, its target
// form and server.
inline void PutMapping(CKivEmbeddedModel& model, const std::string& name, const char* fromForm,
    const char* fromServer, const char* toForm, const char* toServer)
{
    CKivEmbeddedForm* form = model.GetForms().Find("Distributed Mapping");
    ASSERT_NE(form, nullptr);
    CKivEmbeddedEntry entry;
    entry.id = std::to_string(form->entries.size() + 1);
    const std::map<uint32_t, const char*> texts = {
        {8, name.c_str()}, {200, toForm}, {201, toServer}, {202, fromForm}, {203, fromServer}};
    for (const auto& [field, text] : texts) {
        CKivEmbeddedProp& value = entry.values[field];
        value.id = field;
        value.dataType = KIV_DATA_TYPE_CHAR;
        value.text = text;
    }
    form->entries.push_back(entry);
}

// Fills the model with the objects described above.
inline void Fill(CKivEmbeddedModel& model)
{
    model.SetInfoItem(KIV_SERVER_INFO_ALIAS, CKivEmbeddedValue::Text("Alpha-Alias"));
    model.SetInfoItem(KIV_SERVER_INFO_ALIAS2, CKivEmbeddedValue::Text("alpha.example"));
    KivEmbeddedPutDistributedForms(model);

    PutForm(model, "Orders",
        {Field(536870913, "Color", "Colors"), Field(536870914, "Size", "Missing Menu"),
            Field(536870915, "Count", nullptr)});
    PutForm(model, "Items", {Field(536870913, "Size", "Sizes")});
    PutForm(model, "Customers");
    PutForm(model, "Archive", {Field(536870913, "Shelf", "Archive Menu")});
    PutJoin(model, "Order Items", "Orders", "Items");

    PutWorkflow(model, Kind::ActiveLink, "Close Order", {"Orders", "Items"}, {CallGuide("Remote Guide", "beta")});
    PutWorkflow(model, Kind::ActiveLink, "Guide Step", {"Orders"});
    PutWorkflow(model, Kind::ActiveLink, "Open Order", {"Orders"},
        {ChangeField("Statuses"), CallGuide("Order Guide", "@")}, {Process("notepad")});
    PutWorkflow(model, Kind::ActiveLink, "Check Item", {"Items"}, {ChangeField("Sizes")});
    PutWorkflow(model, Kind::ActiveLink, "Stray Step", {"Customers"});

    PutWorkflow(model, Kind::Filter, "Route Order", {"Orders"},
        {CallGuide("Order Filter Guide", "ALPHA-ALIAS"), Process("Distributed-Transfer Order Copy")},
        {CallGuide("Item Filter Guide", "Alpha")});
    PutWorkflow(model, Kind::Filter, "Filter Step", {"Orders"});
    PutWorkflow(model, Kind::Filter, "Route Item", {"Items"});
    PutWorkflow(model, Kind::Filter, "Item Step", {"Orders", "Items"});

    PutWorkflow(model, Kind::Escalation, "Nightly", {"Orders"});
    PutWorkflow(model, Kind::Escalation, "Hourly", {"Customers"});

    for (const char* menu : {"Colors", "Statuses", "Sizes", "Archive Menu", "Unused"}) {
        PutMenu(model, menu);
    }
    PutMenu(model, "Customer Names", "Customers");
    PutMenu(model, "Item Lookup", "Items");
    PutMenu(model, "Order Lookup", "Orders");

    PutContainer(model, "Order Guide", kKivContainerGuide, {"Orders"},
        {Reference(kKivRefActiveLink, "Guide Step"), Reference(kKivRefActiveLink, "Open Order"),
            Reference(kKivRefActiveLink, "Stray Step"), Reference(kKivRefForm, "Items")});
    PutContainer(model, "Remote Guide", kKivContainerGuide, {"Items"}, {Reference(kKivRefActiveLink, "Check Item")});
    PutContainer(model, "Order Filter Guide", kKivContainerFilterGuide, {"Orders"},
        {Reference(kKivRefFilter, "Filter Step"), Reference(kKivRefFilter, "Route Item"),
            Reference(kKivRefFilter, "Route Order")});
    PutContainer(model, "Item Filter Guide", kKivContainerFilterGuide, {"Orders", "Items"},
        {Reference(kKivRefFilter, "Item Step")});
    PutContainer(model, "Order App", kKivContainerApplication, {},
        {Reference(kKivRefForm, "Orders"), Reference(kKivRefForm, "Customers")});
    PutContainer(model, "Order Service", kKivContainerWebService, {"Orders"}, {Reference(kKivRefForm, "Orders")});
    PutContainer(model, "Release", kKivContainerPackingList, {},
        {Reference(kKivRefForm, "Archive"), Reference(kKivRefActiveLink, "Stray Step"),
            Reference(kKivRefMarkerPackingLists), Reference(kKivRefContainer, "Release Extras")});
    PutContainer(model, "Release Extras", kKivContainerPackingList, {},
        {Reference(kKivRefEscalation, "Hourly"), Reference(kKivRefCharMenu, "Unused"),
            Reference(kKivRefMarkerApplications), Reference(kKivRefContainer, "Order App"),
            Reference(kKivRefMarkerPackingLists), Reference(kKivRefContainer, "Release"),
            Reference(kKivRefContainer, "Release Extras")});

    PutMapping(model, "Order Copy", "Orders", "alpha", "Remote Orders", "beta");
    PutMapping(model, "Item Feed", "Items", "beta", "Items", "alpha.example");
    PutMapping(model, "Elsewhere", "Orders", "gamma", "Orders", "delta");
}

// The server above, "alpha", with a library connection to it as user "demo".
class CRelatedObjectsServerFixture : public CKivServerFixture
{
protected:
    void PrepareServer(CKivEmbeddedServer& server) override { Fill(*server.Lock()); }
};

} // namespace relatedserver
