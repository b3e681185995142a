#pragma once

#include <cstdint>
#include <utility>

#include "platform/kivapi/server/kivembedded.h"
#include "platform/kivapi/server/kivembeddeddist.h"

// Objects of every kind for the picker's tests, two of each where the kind allows it: forms,
// active links, a filter, an escalation, a menu, the distributed forms and containers of each
// type. Groups are left to each test.
inline void PutObjectsOfEveryKind(CKivEmbeddedModel& model)
{
    for (const char* form : {"Orders", "Items"}) {
        model.GetForms().AddForm(form);
    }
    using Kind = CKivEmbeddedWorkflowKind;
    model.PutWorkflowObject({Kind::ActiveLink, "Open Order", 0, 1, {"Orders"}});
    model.PutWorkflowObject({Kind::ActiveLink, "Check Item", 0, 1, {"Items"}});
    model.PutWorkflowObject({Kind::Filter, "Route Order", 0, 1, {"Orders"}});
    model.PutWorkflowObject({Kind::Escalation, "Nightly", 0, 1, {"Items"}});
    CKivEmbeddedMenu menu;
    menu.name = "Colors";
    model.GetMenus().Put(menu);
    KivEmbeddedPutDistributedForms(model);
    const std::pair<const char*, uint32_t> containers[] = {{"Order Guide", 1}, {"Item Guide", 1},
        {"Route Guide", 4}, {"Shop", 2}, {"Release", 3}, {"Rates", 5}};
    for (const auto& [name, type] : containers) {
        model.AddContainer({name, type, {{1, ""}}});
    }
}
