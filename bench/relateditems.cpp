// A related-objects list grown the way the search grows it: every object is offered twice
// (the second time it is refused as held already), as forms, filters and active links come
// back from several relations. A list that scans itself for each offer grows quadratically.
// The reference does the same with a hash set of the names beside a vector of the same items.
// The program prints the time per object of both for 5,000 and 50,000 objects and the ratio
// of the list to the reference (target below 2 at each size: the list grows as a hash set
// does). In the scaling guard's short mode (VORLIX_BENCH_SHORT set) the sizes are 500 and 5,000,
// which stay within the processor's caches: from 5,000 to 50,000 objects the time per object
// of both doubles or more as the working set leaves them.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "bench/interleaved.h"
#include "objectmodel/core/kvfmemory.h"
#include "picker/relatedobjects.h"

namespace {

const std::vector<int64_t>& Sizes()
{
    static const std::vector<int64_t> sizes =
        std::getenv("VORLIX_BENCH_SHORT") != nullptr ? std::vector<int64_t>{500, 5000} : std::vector<int64_t>{5000, 50000};
    return sizes;
}

// The list with the search's way of adding made reachable.
class CGrowingList : public CRelatedObjects
{
public:
    using CRelatedObjects::AddUniqueStructItemToList;
};

std::vector<CRelatedItem> MakeItems(int count)
{
    std::vector<CRelatedItem> items(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        items[static_cast<size_t>(i)].Set(("Object " + std::to_string(i)).c_str(), static_cast<ULONG>(i % 14));
    }
    return items;
}

void Grow(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const std::vector<CRelatedItem> items = MakeItems(count);
    for (auto _ : state) {
        CGrowingList list;
        for (int pass = 0; pass < 2; ++pass) {
            for (const CRelatedItem& item : items) {
                benchmark::DoNotOptimize(list.AddUniqueStructItemToList(item));
            }
        }
        if (list.GetCount() != count) {
            state.SkipWithError("the list does not hold each object once");
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void Reference(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const std::vector<CRelatedItem> items = MakeItems(count);
    for (auto _ : state) {
        std::unordered_set<std::string> names;
        std::vector<std::unique_ptr<CRelatedItem>> held;
        for (int pass = 0; pass < 2; ++pass) {
            for (const CRelatedItem& item : items) {
                if (names.insert(std::string(item.GetName()) + '\t' + std::to_string(item.GetType())).second) {
                    held.push_back(KivMakeUnique<CRelatedItem>(item));
                }
            }
        }
        benchmark::DoNotOptimize(held.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// Keeps each size's median CPU time per iteration to print the time per object at the end.
class PerObjectReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const std::string name = run.run_name.function_name + "/" + run.run_name.args;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (median || (run.run_type == Run::RT_Iteration && m_times.count(name) == 0))
                m_times[name] = run.GetAdjustedCPUTime();
        }
    }

    void PrintRatio() const
    {
        std::printf("\nA related-objects list offered each object twice, against a hash set:\n");
        for (const int64_t size : Sizes()) {
            const auto list = m_times.find("Grow/" + std::to_string(size));
            const auto reference = m_times.find("Reference/" + std::to_string(size));
            if (list == m_times.end() || reference == m_times.end())
                return;
            const double perObject = list->second / static_cast<double>(size);
            const double referencePerObject = reference->second / static_cast<double>(size);
            const double ratio = perObject / referencePerObject;
            std::printf("  %6lld objects: list %.0f ns, reference %.0f ns per object; ratio %.2f (target < 2)%s\n",
                static_cast<long long>(size), perObject, referencePerObject, ratio, ratio < 2 ? "" : "  OVER TARGET");
        }
    }

private:
    std::map<std::string, double> m_times;
};

}  // namespace

int main(int argc, char** argv)
{
    for (const int64_t size : Sizes()) {
        benchmark::RegisterBenchmark("Grow", Grow)->Arg(size)->Repetitions(5)->ReportAggregatesOnly(true);
        benchmark::RegisterBenchmark("Reference", Reference)->Arg(size)->Repetitions(5)->ReportAggregatesOnly(true);
    }
    InitializeInterleaved(argc, argv);
    PerObjectReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio();
    benchmark::Shutdown();
    return 0;
}
