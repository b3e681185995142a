// The related-objects walk from one form over generated embedded servers of 1,000, 10,000 and
// 50,000 objects whose relations reach every object from the first form: forms and joins,
// active links and filters calling guides, escalations, menus on fields, in actions and
// querying forms, guides of both kinds, web services and distributed mappings, in clusters of
// twenty that each lead to the next.
//
// The servers of the three sizes are made once, side by side, outside the timed walks; one
// untimed walk warms each. Then five samples are timed for each size and latency, each of whole
// walks (from making the result list to releasing it) that together reach 50,000 objects: 50
// walks of 1,000 objects, 5 of 10,000 or one of 50,000, so that every size is exposed for as
// long to the other work of a shared machine, which takes processors, caches and memory
// bandwidth from the walk. The samples of all sizes and latencies run in a random order among
// each other, so that such work falls on every size alike. The figures are those of the
// fastest sample, the one that other work disturbed least; the median sample is printed
// beside it, with the share of its time that the walking thread spent off a processor. Every size is walked
// twice: with the server's latency switch at 13 us a call (what a loopback round trip costs on
// this machine), as a host tool meets a real server, and with it off, where what is left
// outside the calls is the library's own work.
//
// The program prints, for each size and latency, the objects reached, the client API calls per
// object reached (target at most 1.25; each object read at most once), the time per object, the
// share of the walk's time spent outside the client API calls (each call is timed by the server
// from its arrival to its return, its latency included; the free routines, which run in the
// caller, count as outside) and the time per object outside the calls. The targets, each printed
// with its figure and marked OVER TARGET when missed: with the latency on, the time per object
// at 50,000 within 1.1 times that at 1,000 and at most 15% outside the calls; with it off, the
// library's own time per object (outside the calls) at 50,000 within 1.3 times that at 1,000.
// The calls of the warm-up walk are counted by kind, with the objects read by name more than
// once. Peak memory at 50,000 objects is printed beside the generated server's own size. Times
// are wall times: on a busy machine they count the waits for a processor and the caches shared
// with other work too, which the fastest walk holds least of. The embedded server's call log, kept for tests, is off while the walks
// run.
//
// Applications and packing lists lead to forms, but nothing leads from a form to them, so they
// are not in the generated servers.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/interleaved.h"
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
// The latencies walked, in microseconds a call: off, and a loopback round trip.
const int64_t kLatencies[] = {13, 0};
constexpr int64_t kRoundTrip = 13;
constexpr int kObjectsPerCluster = 20;
// The samples of each size and latency; each walks as many objects as one walk of the largest
// size (50 walks of 1,000 objects, 5 of 10,000, one of 50,000). The short mode that the
// benchmarks' scaling guard runs (VORLIX_BENCH_SHORT set) takes three samples, whose median the
// guard reads, so that one sample slowed by the other work of a busy machine does not decide
// alone, and leaves the largest size out: there the walk's data leaves the caches, which a busy
// machine makes worse, while a path gone quadratic shows from 1,000 to 10,000 already.
constexpr int kSamples = 5;
constexpr int kShortSamples = 3;
bool ShortMode()
{
    return std::getenv("VORLIX_BENCH_SHORT") != nullptr;
}
int Samples()
{
    return ShortMode() ? kShortSamples : kSamples;
}
// The generated server of each size has a name of its own, so that all three stay up side by side.
std::string ServerName(int64_t size)
{
    return "gen" + std::to_string(size);
}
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

void PutMapping(CKivEmbeddedForm& mappings, const std::string& name, const std::string& fromForm,
    const std::string& server)
{
    CKivEmbeddedEntry entry;
    entry.id = std::to_string(mappings.entries.size() + 1);
    const std::string toForm = "Remote " + fromForm;
    const std::map<uint32_t, const char*> texts = {
        {8, name.c_str()}, {200, toForm.c_str()}, {201, "remote"}, {202, fromForm.c_str()}, {203, server.c_str()}};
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
void PutCluster(CKivEmbeddedModel& model, int k, int clusters, const std::string& server)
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

    PutMapping(*model.GetForms().Find("Distributed Mapping"), Name("Mapping", k), form0, server);
}

// The distributed mapping that a transfer command names after its first word.
CGNString CALLBACK MappingOfCommand(CGNString& command)
{
    const char* space = std::strchr(command.CStr(), ' ');
    return CGNString(space != nullptr ? space + 1 : "");
}

// What the walks of one sample gave: objects reached, calls, the time inside the client API,
// their wall time and the time that the walking thread spent on a processor.
struct CFigures
{
    double objects = 0;
    double calls = 0;
    double apiSeconds = 0;
    double seconds = 0;
    double cpuSeconds = 0;
};

// The thread's processor time, in seconds.
double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The timed samples of one size and latency, fastest first once sorted: the fastest is the
// sample that other work on the machine disturbed least, and gives the figures; the median
// shows the spread.
struct CWalks
{
    std::vector<CFigures> walks;

    void Sort()
    {
        std::sort(walks.begin(), walks.end(), [](const CFigures& a, const CFigures& b) { return a.seconds < b.seconds; });
    }
    const CFigures& Best() const { return walks.front(); }
    const CFigures& Median() const { return walks[walks.size() / 2]; }
};

// By latency, then by size.
std::map<int64_t, std::map<int64_t, CWalks>> g_figures;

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

// The process's resident and peak resident memory, in bytes (0 when unknown).
std::size_t MemoryOf(const char* key)
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) {
        return 0;
    }
    char line[256];
    std::size_t kilobytes = 0;
    const std::size_t length = std::strlen(key);
    while (std::fgets(line, sizeof line, status) != nullptr) {
        if (std::strncmp(line, key, length) == 0 && line[length] == ':') {
            kilobytes = std::strtoull(line + length + 1, nullptr, 10);
            break;
        }
    }
    std::fclose(status);
    return kilobytes * 1024;
}

// Starts the peak anew from what is resident now.
void ResetPeakMemory()
{
    if (std::FILE* refs = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", refs);
        std::fclose(refs);
    }
}

// Memory at the largest size: the generated server's own, and the peak of its walks.
struct CMemory
{
    std::size_t server = 0;
    std::size_t peak = 0;
    std::size_t before = 0;
} g_memory;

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

// The generated server of the size given, beside those of the other sizes: making it is no part
// of the walk's time.
void Generate(int64_t size)
{
    const int clusters = static_cast<int>(size / kObjectsPerCluster);
    CKivEmbeddedDirectory& directory = CKivEmbeddedDirectory::Instance();
    const std::size_t before = MemoryOf("VmRSS");
    const std::string name = ServerName(size);
    const std::shared_ptr<CKivEmbeddedServer> server = directory.CreateServer(name.c_str());
    const auto model = server->Lock();
    model->SetUser("demo", "secret");
    model->SetInfoItem(48, CKivEmbeddedValue::Text(kAlias));
    KivEmbeddedPutDistributedForms(*model);
    for (int k = 0; k < clusters; ++k) {
        PutCluster(*model, k, clusters, name);
    }
    if (size == kSizes[2]) {
        g_memory.before = before;
        g_memory.server = MemoryOf("VmRSS") - before;
    }
}

// One whole walk, from making the list to releasing it: the objects reached, or -1 when the
// walk failed.
int WalkOnce(CKivServer& connection, bool distributed)
{
    CRelatedObjects list;
    list.SetVtrCallback(MappingOfCommand);
    CRelatedItem start;
    start.Set(Name("Form", 0, 0).c_str(), CServerUtil::FORM);
    if (list.AddItem(start) == 0) {
        return -1;
    }
    CString error;
    const int result = list.GetRelatedItems(&connection, distributed ? 1 : 0, &error);
    return result == 1 && error.IsEmpty() ? list.GetCount() : -1;
}

// A logged-in connection to the generated server of each size, whether it has the distributed
// server's information, and the calls of its first walk.
struct CPrepared
{
    std::unique_ptr<CKivServer> connection;
    bool distributed = false;
};
std::map<int64_t, CPrepared> g_prepared;

// Makes the server of the size and walks it once, untimed, tallying the calls: the timed
// samples are warm walks over the same server. False when the walk does not reach every object.
bool Prepare(int64_t size)
{
    Generate(size);
    CKivEmbeddedDirectory& directory = CKivEmbeddedDirectory::Instance();
    CPrepared& prepared = g_prepared[size];
    prepared.connection = std::make_unique<CKivServer>(ServerName(size).c_str(), "demo", "secret");
    prepared.distributed = prepared.connection->HasDistributedServerInfo();
    // Loads the server information before the timing starts.
    static_cast<void>(prepared.connection->IsVersion4OrLater());
    CCallTally tally;
    directory.SetCallTimer([&](const CKivEmbeddedCallTime& call) {
        const std::string operation(call.operation);
        ++tally.byOperation[operation];
        if (ReadsOneObject(operation)) {
            ++tally.objectReads[operation + " " + std::string(call.object)];
        }
    });
    if (size == kSizes[2]) {
        ResetPeakMemory();
    }
    const bool whole = WalkOnce(*prepared.connection, prepared.distributed) == size;
    if (size == kSizes[2]) {
        g_memory.peak = std::max(g_memory.peak, MemoryOf("VmHWM"));
    }
    directory.SetCallTimer(nullptr);
    tally.objects = static_cast<std::size_t>(size);
    g_tallies[size] = std::move(tally);
    return whole;
}

// One timed sample: walks of the size's server that together reach 50,000 objects.
void Walk(benchmark::State& state)
{
    const int64_t size = state.range(0);
    const int64_t latency = state.range(1);
    const auto prepared = g_prepared.find(size);
    if (prepared == g_prepared.end()) {
        state.SkipWithError("the server was not prepared");
        return;
    }
    CKivServer& connection = *prepared->second.connection;
    const bool distributed = prepared->second.distributed;
    CKivEmbeddedDirectory& directory = CKivEmbeddedDirectory::Instance();
    const std::shared_ptr<CKivEmbeddedServer> server = directory.FindServer(ServerName(size).c_str());
    server->SetLatency(std::chrono::microseconds(latency));
    std::size_t calls = 0;
    double apiSeconds = 0;
    directory.SetCallTimer([&](const CKivEmbeddedCallTime& call) {
        ++calls;
        apiSeconds += std::chrono::duration<double>(call.time).count();
    });
    CFigures sample;
    const int64_t walksPerSample = kSizes[2] / size;
    for (auto _ : state) {
        for (int64_t walk = 0; walk < walksPerSample; ++walk) {
            calls = 0;
            apiSeconds = 0;
            const double cpuBefore = ThreadSeconds();
            const auto began = std::chrono::steady_clock::now();
            const int reached = WalkOnce(connection, distributed);
            const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
            sample.cpuSeconds += ThreadSeconds() - cpuBefore;
            if (reached != size) {
                state.SkipWithError(reached < 0 ? "the walk failed" : "the walk did not reach every object");
                break;
            }
            sample.objects += reached;
            sample.calls += static_cast<double>(calls);
            sample.apiSeconds += apiSeconds;
            sample.seconds += took;
        }
    }
    directory.SetCallTimer(nullptr);
    server->SetLatency(std::chrono::microseconds(0));
    state.SetItemsProcessed(static_cast<int64_t>(sample.objects));
    if (sample.objects > 0) {
        state.counters["objects"] = sample.objects;
        state.counters["calls/object"] = sample.calls / sample.objects;
        state.counters["us/object"] = sample.seconds / sample.objects * 1e6;
        state.counters["outside API %"] = 100.0 * (1.0 - sample.apiSeconds / sample.seconds);
        g_figures[latency][size].walks.push_back(sample);
    }
}

double PerObject(const CFigures& figures)
{
    return figures.seconds / figures.objects * 1e6;
}

double OutsidePerObject(const CFigures& figures)
{
    return (figures.seconds - figures.apiSeconds) / figures.objects * 1e6;
}

double OutsideShare(const CFigures& figures)
{
    return 100.0 * (1.0 - figures.apiSeconds / figures.seconds);
}

const char* Mark(bool over)
{
    return over ? "  OVER TARGET" : "";
}

// The share of a walk's wall time that its thread spent off a processor (waiting for one).
double OffProcessorShare(const CFigures& figures)
{
    return 100.0 * std::max(0.0, 1.0 - figures.cpuSeconds / figures.seconds);
}

void PrintSummary()
{
    std::printf("\nThe related-objects walk from one form, each object reached from it (the fastest of %d samples of\n"
                "50,000 objects; the median sample and the share of its time off a processor beside it):\n", Samples());
    std::printf("  %8s %8s %8s %8s %12s %10s %12s %10s %10s\n", "objects", "latency", "reached", "calls/", "us per",
        "outside", "us/object", "median", "median off");
    std::printf("  %8s %8s %8s %8s %12s %10s %12s %10s %10s\n", "", "us", "a walk", "object", "object", "API calls",
        "outside API", "us/object", "processor");
    for (const int64_t latency : kLatencies) {
        for (auto& [size, walks] : g_figures[latency]) {
            walks.Sort();
            const CFigures& best = walks.Best();
            std::printf("  %8lld %8lld %8.0f %8.3f %12.2f %9.1f%% %12.2f %10.2f %9.1f%%\n",
                static_cast<long long>(size), static_cast<long long>(latency),
                best.objects / static_cast<double>(kSizes[2] / size), best.calls / best.objects, PerObject(best),
                OutsideShare(best), OutsidePerObject(best), PerObject(walks.Median()), OffProcessorShare(walks.Median()));
        }
    }
    for (const auto& [size, walks] : g_figures[0]) {
        const double perObject = walks.Best().calls / walks.Best().objects;
        std::printf("  client API calls per object reached at %lld: %.3f (target at most 1.25)%s\n",
            static_cast<long long>(size), perObject, Mark(perObject > 1.25));
    }
    const auto ratio = [](std::map<int64_t, CWalks>& sizes, double (*measure)(const CFigures&)) {
        const auto small = sizes.find(kSizes[0]);
        const auto large = sizes.find(kSizes[2]);
        return small != sizes.end() && large != sizes.end() ? measure(large->second.Best()) / measure(small->second.Best())
                                                            : 0.0;
    };
    const double latencyRatio = ratio(g_figures[kRoundTrip], PerObject);
    const double ownRatio = ratio(g_figures[0], OutsidePerObject);
    if (latencyRatio > 0) {
        std::printf("  latency %lld us: time per object at %lld against %lld: ratio %.2f (target at most 1.1)%s\n",
            static_cast<long long>(kRoundTrip), static_cast<long long>(kSizes[2]), static_cast<long long>(kSizes[0]),
            latencyRatio, Mark(latencyRatio > 1.1));
    }
    for (const auto& [size, walks] : g_figures[kRoundTrip]) {
        const double share = OutsideShare(walks.Best());
        std::printf("  latency %lld us: share outside the client API calls at %lld: %.1f%% (target at most 15%%)%s\n",
            static_cast<long long>(kRoundTrip), static_cast<long long>(size), share, Mark(share > 15.0));
    }
    if (ownRatio > 0) {
        std::printf("  latency off: the library's own time per object (outside the calls) at %lld against %lld: ratio "
                    "%.2f (target at most 1.3)%s\n",
            static_cast<long long>(kSizes[2]), static_cast<long long>(kSizes[0]), ownRatio, Mark(ownRatio > 1.3));
    }
    for (const auto& [size, tally] : g_tallies) {
        std::printf("  calls of one walk over %lld objects, per object reached:", static_cast<long long>(size));
        for (const auto& [operation, count] : tally.byOperation) {
            std::printf(" %s %.3f", operation.c_str(), static_cast<double>(count) / static_cast<double>(tally.objects));
        }
        std::printf("\n    objects read more than once by name: %zu extra reads%s\n", tally.Repeated(),
            Mark(tally.Repeated() != 0));
    }
    if (g_memory.peak > 0) {
        const double mb = 1024.0 * 1024.0;
        std::printf("  peak memory at %lld objects: %.1f MB, of which the generated server itself %.1f MB and the "
                    "walk's own (above the server) %.1f MB\n",
            static_cast<long long>(kSizes[2]), static_cast<double>(g_memory.peak) / mb,
            static_cast<double>(g_memory.server) / mb,
            static_cast<double>(g_memory.peak - std::min(g_memory.peak, g_memory.before + g_memory.server)) / mb);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<int64_t> sizes;
    for (const int64_t size : kSizes) {
        if (!ShortMode() || size != kSizes[2]) {
            sizes.push_back(size);
        }
    }
    for (const int64_t size : sizes) {
        for (const int64_t latency : kLatencies) {
            benchmark::RegisterBenchmark("RelatedWalk", Walk)
                ->Args({size, latency})
                ->ArgNames({"objects", "latency_us"})
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Iterations(1)
                ->Repetitions(Samples())
                ->ReportAggregatesOnly(true);
        }
    }
    // The samples of every size and latency run in a random order among each other, so that
    // the other work of a busy machine falls on each size alike and the ratios compare samples
    // of the same minutes.
    InitializeInterleaved(argc, argv);
    CKivEmbeddedDirectory& directory = CKivEmbeddedDirectory::Instance();
    directory.Reset();
    // The call log is the tests' record; a server keeps none.
    directory.SetCallLogging(false);
    // The largest server first, so that the peak memory of its walk counts no other server.
    std::sort(sizes.rbegin(), sizes.rend());
    for (const int64_t size : sizes) {
        if (!Prepare(size)) {
            std::fprintf(stderr, "the walk over %lld objects did not reach every object\n", static_cast<long long>(size));
            return 1;
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    PrintSummary();
    g_prepared.clear();
    directory.SetCallLogging(true);
    benchmark::Shutdown();
    return 0;
}
