// The LIKE matcher on the pattern "%a%a%a%a%b" against a text of 'a's, which it cannot match:
// every '%' could take any run of the text, so a matcher that tries each run grows
// polynomially with the text. The time per character must stay flat: the program prints the
// time per character for 10,000 and 100,000 characters and their ratio (target below 1.5).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/interleaved.h"
#include "objectmodel/values/kvfvaluearith.h"

namespace {

const char kPattern[] = "%a%a%a%a%b";
const int64_t kSizes[] = {10000, 100000};

void Match(benchmark::State& state)
{
    const std::string text(static_cast<size_t>(state.range(0)), 'a');
    for (auto _ : state)
        benchmark::DoNotOptimize(MatchLikePattern(text.c_str(), kPattern));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Keeps each size's median CPU time per iteration to print the time per character at the end.
class PerCharacterReporter : public benchmark::ConsoleReporter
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
        std::printf("\n\"%s\" against a text of 'a's:\n", kPattern);
        double perChar[2] = {0, 0};
        for (int i = 0; i < 2; ++i) {
            const auto found = m_times.find("Like/" + std::to_string(kSizes[i]));
            if (found == m_times.end())
                return;
            perChar[i] = found->second / static_cast<double>(kSizes[i]);
            std::printf("  %6lld characters: %.3f ns per character\n", static_cast<long long>(kSizes[i]), perChar[i]);
        }
        const double ratio = perChar[1] / perChar[0];
        std::printf("  ratio 100,000 / 10,000: %.2f (target < 1.5)%s\n", ratio, ratio < 1.5 ? "" : "  OVER TARGET");
    }

private:
    std::map<std::string, double> m_times;
};

}  // namespace

int main(int argc, char** argv)
{
    for (const int64_t size : kSizes)
        benchmark::RegisterBenchmark("Like", Match)->Arg(size)->Repetitions(9)->ReportAggregatesOnly(true);
    InitializeInterleaved(argc, argv);
    PerCharacterReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio();
    benchmark::Shutdown();
    return 0;
}
