// Reading a form's definition text (its keys, fields of mixed kinds with their display
// instances in five views, and the views) through the form reader, beside a plain memchr scan
// of the lines of the same bytes. The reading is linear in the text: the benchmark runs forms
// of 100, 1,000 and 10,000 fields (the items), each five times, and prints the reader's
// throughput over the scan's in the fastest runs (target: at least 0.10 at every size). The
// repetitions of the reader and of the scan run in a random order among each other.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/interleaved.h"
#include "objectmodel/core/kvfcoord.h"
#include "objectmodel/core/kvflist.h"
#include "objectmodel/definitions/kvfatt.h"
#include "objectmodel/definitions/kvffield.h"
#include "objectmodel/definitions/kvffieldlist.h"
#include "objectmodel/definitions/kvfschma.h"
#include "objectmodel/definitions/kvftable.h"

namespace {

constexpr int kViews = 5;
constexpr uint32_t kFirstView = 536870912;
constexpr int32_t kKinds[] = {KIV_FIELD_CHAR, KIV_FIELD_INTEGER, KIV_FIELD_ENUM, KIV_FIELD_REAL, KIV_FIELD_TIME,
                              KIV_FIELD_CHAR, KIV_FIELD_DECIMAL, KIV_FIELD_DIARY, KIV_FIELD_DATE, KIV_FIELD_ATTACH,
                              KIV_FIELD_TRIM, KIV_FIELD_CHAR, KIV_FIELD_CONTROL, KIV_FIELD_TIME_OF_DAY,
                              KIV_FIELD_CURRENCY, KIV_FIELD_PAGE, KIV_FIELD_VIEW};

// The benchmark's own building steps cannot fail but for want of memory, which ends it.
void Require(bool done)
{
    if (!done)
        std::abort();
}

// The display instance of a field in a view: what a form editor leaves there.
CKivDispInstStruct Instance(uint32_t viewId, int field, int view)
{
    CKivDispInstStruct instance(viewId);
    CKivCoordList rect;
    Require(rect.SetRect(20 + 7 * view, 30 + 24 * field, 180 + view, 21));
    Require(instance.SetPropCoords(3, rect.GetApiList()) != KIV_PROP_FAILED);
    Require(instance.SetPropText(20, ("Field " + std::to_string(field) + " label in view " + std::to_string(view)).c_str()) !=
            KIV_PROP_FAILED);
    Require(instance.SetPropText(80, ("Tool tip of field " + std::to_string(field)).c_str()) != KIV_PROP_FAILED);
    for (uint32_t id : {4u, 5u, 7u, 10u, 23u, 60u, 61u, 220u, 221u, 225u, 5021u}) {
        Require(instance.SetPropULong(id, static_cast<uint32_t>((field * 7 + view + id) % 12)) != KIV_PROP_FAILED);
    }
    return instance;
}

CKivBaseField* MakeField(int index)
{
    const int32_t kind = kKinds[index % (sizeof kKinds / sizeof kKinds[0])];
    CKivBaseField* field = CreateFieldOfKind(kind);
    field->SetId(536870913u + static_cast<uint32_t>(index));
    field->SetName(("Field name " + std::to_string(index)).c_str());
    field->SetTimestamp(1700000000 + index);
    field->SetHelpText(CGNString(("The help text of field " + std::to_string(index) +
                                  ", which tells a person what the field holds and how it is filled in. "
                                  "It runs to a few sentences, as help texts do; this is the second one.")
                                     .c_str()));
    if (CKivDataField* data = field->AsDataField()) {
        CKivValueStruct value;
        switch (kind) {
        case KIV_FIELD_CHAR:
            data->GetLimits().SetMaxLength(254);
            data->GetLimits().SetCharMenuName("Menu of choices");
            value.SetCharValue("A default text", false);
            break;
        case KIV_FIELD_INTEGER:
            data->GetLimits().SetIntegerLow(-1000);
            data->GetLimits().SetIntegerHigh(1000);
            value.SetIntegerValue(42);
            break;
        case KIV_FIELD_ENUM: {
            CKivNameList names;
            for (const char* name : {"New", "Assigned", "In Progress", "Pending", "Resolved", "Closed"}) {
                Require(names.Add(CKivNameType(name)));
            }
            Require(data->GetLimits().SetEnumNames(names));
            value.SetEnumValue(1);
            break;
        }
        default:
            break;
        }
        data->SetDefaultValue(value);
    }
    CKivDispInstList& list = field->GetDispInstList();
    for (int view = 0; view < kViews; ++view) {
        Require(list.AddInstance(Instance(kFirstView + static_cast<uint32_t>(view), index, view)));
    }
    Require(list.SetCommonPropULong(5001, 1) != KIV_PROP_FAILED);
    Require(list.SetCommonPropText(5022, "common") != KIV_PROP_FAILED);
    return field;
}

// A form definition with the given number of fields and five views.
const std::string& FormText(int fields)
{
    static std::map<int, std::string> texts;
    std::string& text = texts[fields];
    if (!text.empty()) {
        return text;
    }
    std::string views;
    for (int view = 0; view < kViews; ++view) {
        CKivPropList props;
        Require(props.SetPropText(20, ("View " + std::to_string(view)).c_str()) != KIV_PROP_FAILED);
        views += "vui  {\n   id             : " + std::to_string(kFirstView + view) +
                 "\n   display-prop   : " + props.GetDefinitionText() + "}\n";
    }
    const std::string head = "begin schema\n   name           : Generated\n   timestamp      : 1700000000\n" + views;
    std::string copy = head + "end\n";
    char* cursor = copy.data();
    CKivSchema form;
    Require(form.ReadDefinition(&cursor));
    CKivBaseFieldList list;
    for (int i = 0; i < fields; ++i) {
        Require(list.Adopt(MakeField(i)));
    }
    CGNString written;
    form.WriteDefinition(list, written);
    text = written.CStr();
    return text;
}

void ReadForm(benchmark::State& state)
{
    const std::string& text = FormText(static_cast<int>(state.range(0)));
    std::string copy = text;
    for (auto _ : state) {
        char* cursor = copy.data();
        CKivSchema form;
        form.SetDisplayMode(KIV_DISPLAY_IN_STORE);
        CKivBaseFieldList fields;
        CKivStatusList status;
        const bool read = form.ReadDefinition(&cursor, fields, nullptr, status);
        if (!read || fields.GetCount() != state.range(0) || form.GetVuiList()->GetViewCount() != kViews) {
            state.SkipWithError("the form did not read");
            break;
        }
        benchmark::DoNotOptimize(fields.GetAt(0));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
    state.SetComplexityN(state.range(0));
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}

void ScanLines(benchmark::State& state)
{
    const std::string& text = FormText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        size_t lines = 0;
        const char* at = text.data();
        const char* end = at + text.size();
        while (const void* found = std::memchr(at, '\n', static_cast<size_t>(end - at))) {
            at = static_cast<const char*>(found) + 1;
            ++lines;
        }
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.SetComplexityN(state.range(0));
}

// The fastest of a benchmark's repetitions: on a machine that other work shares, the one that
// other work disturbed least.
double Fastest(const std::vector<double>& values)
{
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

// Keeps each benchmark's bytes per second, so that the ratios can be printed at the end: those
// of its fastest repetition.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const bool fastest = run.run_type == Run::RT_Aggregate && run.aggregate_name == "fastest";
            const std::string name = run.run_name.function_name + "/" + run.run_name.args;
            const double time = run.GetAdjustedCPUTime();
            if ((fastest || (run.run_type == Run::RT_Iteration && m_rates.count(name) == 0)) && time > 0) {
                // Bytes per unit of time: the ratios are all that is printed.
                m_rates[name] = static_cast<double>(FormText(std::atoi(run.run_name.args.c_str())).size()) / time;
            }
        }
    }

    void PrintRatios() const
    {
        std::printf("\nform reader / memchr line scan (throughput):\n");
        for (const auto& [name, rate] : m_rates) {
            if (name.rfind("ReadForm/", 0) != 0) {
                continue;
            }
            const auto scan = m_rates.find("ScanLines/" + name.substr(std::strlen("ReadForm/")));
            if (scan != m_rates.end() && scan->second > 0) {
                const double ratio = rate / scan->second;
                std::printf("  %-16s %.3f (target >= 0.10)%s\n", name.c_str(), ratio, ratio >= 0.10 ? "" : "  UNDER TARGET");
            }
        }
    }

private:
    std::map<std::string, double> m_rates;
};

}  // namespace

BENCHMARK(ReadForm)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ComputeStatistics("fastest", Fastest)->ReportAggregatesOnly(true);
BENCHMARK(ScanLines)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ComputeStatistics("fastest", Fastest)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    // The reader's and the scan's repetitions interleaved, so that a busy machine slows both
    // sides alike.
    InitializeInterleaved(argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
