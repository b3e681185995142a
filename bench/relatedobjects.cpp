// The related-objects walk from one form over generated embedded servers of 1,000, 10,000 and
// 50,000 objects whose relations reach every object from the first form: forms and joins,
// active links and filters calling guides, escalations, menus on fields, in actions and
// querying forms, guides of both kinds, web services and distributed mappings, in clusters of
// twenty that each lead to the next.
//
// Each size's server is made once, outside the timed walks; one untimed walk warms it, then the
// walks are repeated (each from making the result list to releasing it) for at least the
// benchmark's minimum time, so that no size is measured by one cold walk.
//
// The program prints, for each size, the objects reached, the client API calls per object
// reached (each object is read at most once: a form costs its definition, three name lists,
// its fields one by one and three container lists, every other object one read), the time per
// object reached and its ratio to that at 1,000 (the reference: the time per object at 50,000
// is to stay within 1.2 times it, linear growth), and the share of the walk's time spent
// outside the client API calls (each call on the server is timed from its arrival to its
// return; the free routines, which run in the caller, count as outside; target at most 30%).
// The calls of the warm-up walk are counted by kind, with the objects that were read by name
// more than once. Times are wall times: on a busy machine they count the waits for a processor
// and the caches shared with other work too. The embedded server's call log, kept for tests,
// is off while the walks run.
//
// Applications and packing lists lead to forms, but nothing leads from a form to them, so they
// are not in the generated servers.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "objectmodel/definitions/kvfactn.h"
#include "objectmodel/definitions/kvfguide.h"
#include "objectmodel/objects/kivcontainer.h"
#include "objectmodel/objects/kivreference.h"
#include "objectmodel/server/kivserver.h"
#include "picker/relatedobjects.h"
#include "platform/kivapi/kivrec_form.h"
#include "platform/kivapi/kivrec_menu.h"
#include "platform/kivapi/server/kivembedded.h"
#include "platform/kivapi/server/kivembeddeddist.h"

namespace {

const int64_t kSizes[] = {1000, 10000, 50000};
constexpr int kObjectsPerCluster = 20;
constexpr char kServer[] = "gen";
constexpr char kAlias[] = "Gen-Alias";

using Kind = CKivEmbeddedWorkflowKind;

std::string Name(const char* kind, int cluster, int part = -1)
{
    std::string name = std::string(kind) + " " + std::to_string(cluster);
    return part < 0 ? name : name + "." + std::to_string(part);
}

// The benchmark's own building steps cannot fail but for want of memory, which ends it.
void Require(bool done)
{
    if (!done)
        std::abort();
}

CKivActionStruct ChangeField(const std::string& menu)
{
    CKivActionStruct action;
    Require(action.SetChangeField(536870913, menu.c_str(), CKivPropList(), 0, 3, 0));
    return action;
}

CKivActionStruct Process(const std::string& command)
{
    CKivActionStruct action;
    Require(action.SetProcessCommand(command.c_str()));
    return action;
}

CKivActionStruct CallGuide(const std::string& guide, const char* server)
{
    CKivCallGuideStruct call;
    call.SetGuideName(guide.c_str());
    call.SetServerName(server);
    CKivActionStruct action;
    Require(action.SetCallGuide(call));
    return action;
}

void PutWorkflow(CKivEmbeddedModel& model, Kind kind, const std::string& name, std::vector<std::string> forms,
    std::vector<CKivActionStruct> actions = {})
{
    CKivEmbeddedWorkflowObject object;
    object.kind = kind;
    object.name = name;
    object.connectType = 1;
    object.forms = std::move(forms);
    if (kind == Kind::ActiveLink) {
        std::vector<KivActiveLinkAction> records(actions.size());
        for (std::size_t i = 0; i < actions.size(); ++i) {
            actions[i].ExportToActiveLinkApi(&records[i]);
        }
        const KivActiveLinkActionList list{static_cast<uint32_t>(records.size()), records.data()};
        object.activeLink.parts.Replace(nullptr, &list, nullptr);
    } else {
        std::vector<KivFilterAction> records(actions.size());
        for (std::size_t i = 0; i < actions.size(); ++i) {
            actions[i].ExportToFilterApi(&records[i]);
        }
        const KivFilterActionList list{static_cast<uint32_t>(records.size()), records.data()};
        CKivEmbeddedFilterRule& rule =
            kind == Kind::Filter ? static_cast<CKivEmbeddedFilterRule&>(object.filter) : object.escalation;
        rule.parts.Replace(nullptr, &list, nullptr);
    }
    model.PutWorkflowObject(std::move(object));
}

CKivEmbeddedField Field(uint32_t id, const char* name, const std::string* menu, uint32_t dataType)
{
    CKivEmbeddedField field;
    field.id = id;
    field.name = name;
    field.dataType = dataType;
    field.limit.fixed.dataType = dataType;
    if (menu != nullptr) {
        field.limit.fixed.u.charLimits.menuStyle = 1;
        field.limit.fixed.u.charLimits.qbeMatchOperation = 1;
        std::snprintf(field.limit.fixed.u.charLimits.charMenu, sizeof field.limit.fixed.u.charLimits.charMenu, "%s",
            menu->c_str());
    }
    return field;
}

void PutMenu(CKivEmbeddedModel& model, const std::string& name, const std::string* queryForm = nullptr)
{
    KivCharMenuStruct record{};
    if (queryForm == nullptr) {
        record.menuType = KIV_CHAR_MENU_LIST;
    } else {
        record.menuType = KIV_CHAR_MENU_QUERY;
        std::snprintf(record.u.query.form, sizeof record.u.query.form, "%s", queryForm->c_str());
        record.u.query.labelFields[0] = 8;
        record.u.query.valueField = 8;
    }
    CKivEmbeddedMenu menu;
    menu.name = name;
    menu.definition.Set(record);
    model.GetMenus().Put(std::move(menu));
}

CKivEmbeddedReference Reference(uint32_t type, const std::string& name)
{
    CKivEmbeddedReference reference;
    reference.type = type;
    reference.objectName = name;
    return reference;
}

void PutContainer(CKivEmbeddedModel& model, const std::string& name, uint32_t type,
    const std::vector<std::string>& ownerForms, std::vector<CKivEmbeddedReference> references)
{
    CKivEmbeddedContainer container;
    container.name = name;
    container.type = type;
    for (const std::string& form : ownerForms) {
        container.owners.push_back({2, form});
    }
    container.references = std::move(references);
    model.PutContainer(container);
}

void PutMapping(CKivEmbeddedForm& mappings, const std::string& name, const std::string& fromForm)
{
    CKivEmbeddedEntry entry;
    entry.id = std::to_string(mappings.entries.size() + 1);
    const std::string toForm = "Remote " + fromForm;
    const std::map<uint32_t, const char*> texts = {
        {8, name.c_str()}, {200, toForm.c_str()}, {201, "remote"}, {202, fromForm.c_str()}, {203, kServer}};
    for (const auto& [field, text] : texts) {
        CKivEmbeddedProp& value = entry.values[field];
        value.id = field;
        value.dataType = KIV_DATA_TYPE_CHAR;
        value.text = text;
    }
    mappings.entries.push_back(std::move(entry));
}

// Cluster k: twenty objects, reachable from its form "Form k.0", one of which (the join
// "Form k.1") leads to the next cluster's form; the last leads back to the first.
void PutCluster(CKivEmbeddedModel& model, int k, int clusters)
{
    const int next = (k + 1) % clusters;
    const std::string form0 = Name("Form", k, 0);
    const std::string form1 = Name("Form", k, 1);
    const std::string nextForm0 = Name("Form", next, 0);
    const std::string nextForm1 = Name("Form", next, 1);
    const std::string menu[4] = {Name("Menu", k, 0), Name("Menu", k, 1), Name("Menu", k, 2), Name("Menu", k, 3)};

    CKivEmbeddedForm form;
    form.name = form0;
    form.fields = {Field(536870913, "Kind", &menu[0], KIV_DATA_TYPE_CHAR),
        Field(536870914, "Note", nullptr, KIV_DATA_TYPE_CHAR), Field(536870915, "Count", nullptr, KIV_DATA_TYPE_INTEGER)};
    model.PutForm(form);
    CKivEmbeddedForm join;
    join.name = form1;
    join.type = KIV_SCHEMA_JOIN;
    join.join.memberA = form0;
    join.join.memberB = nextForm0;
    model.PutForm(join);

    PutWorkflow(model, Kind::ActiveLink, Name("Link", k, 0), {form0},
        {ChangeField(menu[1]), CallGuide(Name("Guide", k, 0), "@")});
    PutWorkflow(model, Kind::ActiveLink, Name("Link", k, 1), {form0, form1}, {ChangeField(menu[0])});
    PutWorkflow(model, Kind::ActiveLink, Name("Link", k, 2), {form0});
    PutWorkflow(model, Kind::ActiveLink, Name("Link", k, 3), {form1}, {ChangeField(menu[2])});
    PutWorkflow(model, Kind::Filter, Name("Filter", k, 0), {form0},
        {CallGuide(Name("Filter Guide", k), "GEN-ALIAS"), Process("Distributed-Transfer " + Name("Mapping", k))});
    PutWorkflow(model, Kind::Filter, Name("Filter", k, 1), {form1, nextForm0});
    PutWorkflow(model, Kind::Filter, Name("Filter", k, 2), {form1});
    PutWorkflow(model, Kind::Escalation, Name("Escalation", k, 0), {form0, nextForm1});
    PutWorkflow(model, Kind::Escalation, Name("Escalation", k, 1), {form1});

    PutMenu(model, menu[0]);
    PutMenu(model, menu[1]);
    PutMenu(model, menu[2], &form1);
    PutMenu(model, menu[3], &form0);

    PutContainer(model, Name("Guide", k, 0), kKivContainerGuide, {form0},
        {Reference(kKivRefActiveLink, Name("Link", k, 0)), Reference(kKivRefActiveLink, Name("Link", k, 2)),
            Reference(kKivRefForm, form1)});
    PutContainer(model, Name("Guide", k, 1), kKivContainerGuide, {form1}, {Reference(kKivRefActiveLink, Name("Link", k, 3))});
    PutContainer(model, Name("Filter Guide", k), kKivContainerFilterGuide, {form0, form1},
        {Reference(kKivRefFilter, Name("Filter", k, 0)), Reference(kKivRefFilter, Name("Filter", k, 1))});
    PutContainer(model, Name("Service", k), kKivContainerWebService, {form1}, {Reference(kKivRefForm, form1)});

    PutMapping(*model.GetForms().Find("Distributed Mapping"), Name("Mapping", k), form0);
}

// The distributed mapping that a transfer command names after its first word.
CGNString CALLBACK MappingOfCommand(CGNString& command)
{
    const char* space = std::strchr(command.CStr(), ' ');
    return CGNString(space != nullptr ? space + 1 : "");
}

// What the walks of one size gave: objects reached, calls, and the time inside the client API.
struct CFigures
{
    double iterations = 0;
    double objects = 0;
    double calls = 0;
    double apiSeconds = 0;
    double seconds = 0;
};

std::map<int64_t, CFigures> g_figures;

// The calls of one walk by operation, and the objects that a read of one named object asked
// for more than once.
struct CCallTally
{
    std::map<std::string, std::size_t> byOperation;
    std::map<std::string, std::size_t> objectReads; // operation and object name
    std::size_t objects = 0;

    std::size_t Repeated() const
    {
        std::size_t repeated = 0;
        for (const auto& [read, count] : objectReads) {
            repeated += count > 1 ? count - 1 : 0;
        }
        return repeated;
    }
};

std::map<int64_t, CCallTally> g_tallies;

// The calls that read one object by its name: a form's definition, a rule, a menu, a container.
bool ReadsOneObject(const std::string& operation)
{
    static const char* const kReads[] = {
        "GetSchema", "GetActiveLink", "GetFilter", "GetEscalation", "GetCharMenu", "GetContainer"};
    for (const char* read : kReads) {
        if (operation == read) {
            return true;
        }
    }
    return false;
}

// The generated server of the size asked for, made once for every run of that size: making it
// is no part of the walk's time.
void Generate(int64_t size)
{
    static int64_t generated = 0;
    if (generated == size) {
        return;
    }
    const int clusters = static_cast<int>(size / kObjectsPerCluster);
    CKivEmbeddedDirectory& directory = CKivEmbeddedDirectory::Instance();
    directory.Reset();
    const std::shared_ptr<CKivEmbeddedServer> server = directory.CreateServer(kServer);
    const auto model = server->Lock();
    model->SetUser("demo", "secret");
    model->SetInfoItem(48, CKivEmbeddedValue::Text(kAlias));
    KivEmbeddedPutDistributedForms(*model);
    for (int k = 0; k < clusters; ++k) {
        PutCluster(*model, k, clusters);
    }
    generated = size;
}

// One whole walk, from making the list to releasing it: the objects reached, or -1 when the
// walk failed.
int WalkOnce(CKivServer& connection, bool distributed)
{
    CRelatedObjects list;
    list.SetVtrCallback(MappingOfCommand);
    CRelatedItem start;
    start.Set(Name("Form", 0, 0).c_str(), CServerUtil::FORM);
    list.AddItem(start);
    CString error;
    const int result = list.GetRelatedItems(&connection, distributed ? 1 : 0, &error);
    return result == 1 && error.IsEmpty() ? list.GetCount() : -1;
}

void Walk(benchmark::State& state)
{
    const int64_t size = state.range(0);
    Generate(size);
    CKivEmbeddedDirectory& directory = CKivEmbeddedDirectory::Instance();
    // The call log is the tests' record; a server keeps none.
    directory.SetCallLogging(false);
    CKivServer connection(kServer, "demo", "secret");
    const bool distributed = connection.HasDistributedServerInfo();
    // Loads the server information before the timing starts.
    static_cast<void>(connection.IsVersion4OrLater());

    // One walk first, untimed, that tallies its calls: the figures are those of warm walks
    // over the same server.
    CCallTally tally;
    directory.SetCallTimer([&](const CKivEmbeddedCallTime& call) {
        const std::string operation(call.operation);
        ++tally.byOperation[operation];
        if (ReadsOneObject(operation)) {
            ++tally.objectReads[operation + " " + std::string(call.object)];
        }
    });
    if (WalkOnce(connection, distributed) != size) {
        state.SkipWithError("the walk did not reach every object");
        return;
    }
    tally.objects = static_cast<std::size_t>(size);
    g_tallies[size] = std::move(tally);

    std::size_t calls = 0;
    double apiSeconds = 0;
    directory.SetCallTimer([&](const CKivEmbeddedCallTime& call) {
        ++calls;
        apiSeconds += std::chrono::duration<double>(call.time).count();
    });
    CFigures figures;
    for (auto _ : state) {
        calls = 0;
        apiSeconds = 0;
        const auto began = std::chrono::steady_clock::now();
        const int reached = WalkOnce(connection, distributed);
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        if (reached != size) {
            state.SkipWithError(reached < 0 ? "the walk failed" : "the walk did not reach every object");
            break;
        }
        figures.objects += reached;
        figures.calls += static_cast<double>(calls);
        figures.apiSeconds += apiSeconds;
        figures.seconds += took;
    }
    state.SetItemsProcessed(static_cast<int64_t>(figures.objects));
    directory.SetCallTimer(nullptr);
    directory.SetCallLogging(true);
    const double iterations = static_cast<double>(state.iterations());
    figures.iterations = iterations;
    if (iterations > 0 && figures.objects > 0) {
        state.counters["objects"] = figures.objects / iterations;
        state.counters["calls/object"] = figures.calls / figures.objects;
        state.counters["us/object"] = figures.seconds / figures.objects * 1e6;
        state.counters["outside API %"] = 100.0 * (1.0 - figures.apiSeconds / figures.seconds);
        const auto reference = g_figures.find(kSizes[0]);
        if (reference != g_figures.end() && size != kSizes[0]) {
            state.counters["us/object vs 1000"] = (figures.seconds / figures.objects)
                / (reference->second.seconds / reference->second.objects);
        }
        g_figures[size] = figures;
    }
}

void PrintSummary()
{
    std::printf("\nThe related-objects walk from one form, each object reached from it:\n");
    std::printf("  %8s %10s %14s %16s %20s %22s\n", "objects", "reached", "calls/object", "us per object",
        "outside API calls", "us/object outside API");
    for (const auto& [size, figures] : g_figures) {
        std::printf("  %8lld %10.0f %14.2f %16.2f %19.1f%% %22.2f\n", static_cast<long long>(size),
            figures.objects / figures.iterations, figures.calls / figures.objects,
            figures.seconds / figures.objects * 1e6, 100.0 * (1.0 - figures.apiSeconds / figures.seconds),
            (figures.seconds - figures.apiSeconds) / figures.objects * 1e6);
    }
    const auto small = g_figures.find(kSizes[0]);
    const auto large = g_figures.find(kSizes[2]);
    if (small != g_figures.end() && large != g_figures.end()) {
        const double ratio =
            (large->second.seconds / large->second.objects) / (small->second.seconds / small->second.objects);
        std::printf("  time per object at %lld against %lld: ratio %.2f (target at most 1.2)%s\n",
            static_cast<long long>(kSizes[2]), static_cast<long long>(kSizes[0]), ratio,
            ratio <= 1.2 ? "" : "  OVER TARGET");
        const double own = ((large->second.seconds - large->second.apiSeconds) / large->second.objects)
            / ((small->second.seconds - small->second.apiSeconds) / small->second.objects);
        std::printf("  the same for the time outside the client API calls: ratio %.2f\n", own);
    }
    for (const auto& [size, tally] : g_tallies) {
        std::printf("  calls of one walk over %lld objects, per object reached:", static_cast<long long>(size));
        for (const auto& [operation, count] : tally.byOperation) {
            std::printf(" %s %.3f", operation.c_str(), static_cast<double>(count) / static_cast<double>(tally.objects));
        }
        std::printf("\n    objects read more than once by name: %zu extra reads%s\n", tally.Repeated(),
            tally.Repeated() == 0 ? "" : "  OVER TARGET");
    }
    bool over = false;
    for (const auto& [size, figures] : g_figures) {
        over = over || 1.0 - figures.apiSeconds / figures.seconds > 0.30;
    }
    std::printf("  share outside the client API calls: target at most 30%%%s\n", over ? "  OVER TARGET" : "");
}

}  // namespace

int main(int argc, char** argv)
{
    for (const int64_t size : kSizes) {
        benchmark::RegisterBenchmark("RelatedWalk", Walk)
            ->Arg(size)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(size >= 50000 ? 2.0 : size >= 10000 ? 1.0 : 0.5);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    PrintSummary();
    benchmark::Shutdown();
    return 0;
}
