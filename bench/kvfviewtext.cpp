// Reading the views of a form whose display properties are continued over several lines: the
// time grows linearly with the number of views (and so with the length of the text).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "objectmodel/definitions/kvfview.h"

namespace {

// The benchmark's own building steps cannot fail but for want of memory, which ends it.
void Require(bool done)
{
    if (!done)
        std::abort();
}

// One view block whose property list is split over lines of 40 value characters.
std::string ContinuedBlock(uint32_t id)
{
    CKivPropList props;
    Require(props.SetPropText(KIV_PROPERTY_LABEL, ("A label of view " + std::to_string(id) + " that runs long").c_str()) !=
            KIV_PROP_FAILED);
    Require(props.SetPropText(KIV_PROPERTY_WEB_ALIAS, ("alias" + std::to_string(id)).c_str()) != KIV_PROP_FAILED);
    const std::string value = props.GetDefinitionText();
    std::string block = "vui  {\n   id             : " + std::to_string(id) + "\n";
    for (size_t at = 0; at < value.size(); at += 40)
        block += "   display-prop   : " + value.substr(at, 40) + (at + 40 < value.size() ? "&\n" : "\n");
    return block + "}\n";
}

void ReadContinuedViews(benchmark::State& state)
{
    std::string text;
    for (int64_t i = 0; i < state.range(0); ++i)
        text += ContinuedBlock(static_cast<uint32_t>(1001 + i));
    for (auto _ : state) {
        std::string copy = text;
        char* cursor = copy.data();
        CKivVuiList list;
        benchmark::DoNotOptimize(list.ReadDefinition(&cursor));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(ReadContinuedViews)->RangeMultiplier(4)->Range(16, 4096)->Complexity(benchmark::oN);
BENCHMARK_MAIN();
