// Decimal add, multiply and divide on 29-digit operands, text in and text out, beside the same
// computations done with GMP on scaled integers. Each side makes 100 and then 10,000 calls in a
// row (the items: a call's cost must not grow with the calls made before it); the program
// prints our time per call over GMP's at 10,000 calls for each operation. Our results are
// released with ClientApiFreeValue, as the decimal functions' header says, and the program
// fails when any block of the client API's pools is left outstanding at its end.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <gmp.h>

#include "bench/interleaved.h"
#include "objectmodel/values/kvfdecimal.h"
#include "platform/kivapi/kivalloc.h"

namespace {

const char kA[] = "12345678901234567890.123456789";
const char kB[] = "9876543210.9876543210987654321";

// ---- The reference: exact scaled integers with GMP, written in the same text form ----

// A decimal text as an integer and a count of fraction digits, in the operand form of the
// decimal functions (fraction without trailing zeros, at least one digit).
class Scaled
{
public:
    Scaled() { mpz_init(m_value); }
    ~Scaled() { mpz_clear(m_value); }
    Scaled(const Scaled&) = delete;
    Scaled& operator=(const Scaled&) = delete;

    void Read(const char* text)
    {
        char digits[160];
        size_t length = 0;
        const char* point = nullptr;
        for (const char* p = text; *p != '\0'; ++p) {
            if (*p == '.')
                point = p;
            else
                digits[length++] = *p;
        }
        m_scale = point != nullptr ? static_cast<int>(std::strlen(point + 1)) : 0;
        while (m_scale > 1 && digits[length - 1] == '0') {
            --length;
            --m_scale;
        }
        if (m_scale == 0) {
            digits[length++] = '0';
            m_scale = 1;
        }
        digits[length] = '\0';
        mpz_set_str(m_value, digits, 10);
    }

    mpz_t m_value;
    int m_scale = 0;
};

struct Powers {
    mpz_t ten[160];
    Powers()
    {
        for (unsigned long k = 0; k < 160; ++k) {
            mpz_init(ten[k]);
            mpz_ui_pow_ui(ten[k], 10, k);
        }
    }
    ~Powers()
    {
        for (auto& power : ten)
            mpz_clear(power);
    }
};

const Powers& TenPowers()
{
    static const Powers powers;
    return powers;
}

// The integer written with scale fraction digits, no zero before the point.
char* WriteScaled(const mpz_t value, int scale)
{
    char digits[400];
    mpz_get_str(digits, 10, value);
    const bool negative = digits[0] == '-';
    const char* magnitude = digits + (negative ? 1 : 0);
    size_t length = std::strlen(magnitude);
    if (length == 1 && magnitude[0] == '0')
        length = 0;
    char* out = static_cast<char*>(std::malloc(length + static_cast<size_t>(scale) + 3));
    char* p = out;
    if (negative)
        *p++ = '-';
    if (length > static_cast<size_t>(scale)) {
        const size_t integer = length - static_cast<size_t>(scale);
        std::memcpy(p, magnitude, integer);
        p += integer;
        *p++ = '.';
        std::memcpy(p, magnitude + integer, static_cast<size_t>(scale));
        p += scale;
    } else {
        *p++ = '.';
        const size_t zeros = static_cast<size_t>(scale) - length;
        std::memset(p, '0', zeros);
        std::memcpy(p + zeros, magnitude, length);
        p += scale;
    }
    *p = '\0';
    return out;
}

struct GmpWork {
    Scaled a;
    Scaled b;
    mpz_t result;
    GmpWork() { mpz_init(result); }
    ~GmpWork() { mpz_clear(result); }
};

char* GmpAdd(GmpWork& w, const char* a, const char* b)
{
    w.a.Read(a);
    w.b.Read(b);
    const int scale = std::max(w.a.m_scale, w.b.m_scale);
    mpz_mul(w.a.m_value, w.a.m_value, TenPowers().ten[scale - w.a.m_scale]);
    mpz_mul(w.b.m_value, w.b.m_value, TenPowers().ten[scale - w.b.m_scale]);
    mpz_add(w.result, w.a.m_value, w.b.m_value);
    return WriteScaled(w.result, scale);
}

char* GmpMultiply(GmpWork& w, const char* a, const char* b)
{
    w.a.Read(a);
    w.b.Read(b);
    mpz_mul(w.result, w.a.m_value, w.b.m_value);
    return WriteScaled(w.result, w.a.m_scale + w.b.m_scale);
}

char* GmpDivide(GmpWork& w, const char* a, const char* b)
{
    w.a.Read(a);
    w.b.Read(b);
    const int shift = KIV_DECIMAL_DIVIDE_PLACES + w.b.m_scale - w.a.m_scale;
    if (shift >= 0)
        mpz_mul(w.a.m_value, w.a.m_value, TenPowers().ten[shift]);
    else
        mpz_mul(w.b.m_value, w.b.m_value, TenPowers().ten[-shift]);
    mpz_tdiv_q(w.result, w.a.m_value, w.b.m_value);
    return WriteScaled(w.result, KIV_DECIMAL_DIVIDE_PLACES);
}

// ---- Ours ----

using DecimalOperation = int (*)(const KivValueStruct*, const KivValueStruct*, KivValueStruct*);
using GmpOperation = char* (*)(GmpWork&, const char*, const char*);

const int64_t kCalls[] = {100, 10000};

KivValueStruct DecimalValue(const char* text)
{
    KivValueStruct value{};
    value.dataType = KIV_DATA_TYPE_DECIMAL;
    value.u.decimalVal = const_cast<char*>(text);
    return value;
}

// Our result as a text of the C heap, for comparison; null on an error.
char* Ours(DecimalOperation operation, const char* a, const char* b)
{
    const KivValueStruct x = DecimalValue(a);
    const KivValueStruct y = DecimalValue(b);
    KivValueStruct result{};
    if (operation(&x, &y, &result) != 0)
        return nullptr;
    char* text = strdup(result.u.decimalVal);
    ClientApiFreeValue(&result, false);
    return text;
}

void RunOurs(benchmark::State& state, DecimalOperation operation)
{
    const KivValueStruct x = DecimalValue(kA);
    const KivValueStruct y = DecimalValue(kB);
    const int64_t calls = state.range(0);
    int failed = 0;
    for (auto _ : state) {
        for (int64_t call = 0; call < calls; ++call) {
            KivValueStruct result{};
            failed |= operation(&x, &y, &result);
            benchmark::DoNotOptimize(result.u.decimalVal);
            ClientApiFreeValue(&result, false);
        }
    }
    if (failed != 0)
        state.SkipWithError("the operation failed");
    state.SetItemsProcessed(state.iterations() * calls);
}

void RunGmp(benchmark::State& state, GmpOperation operation)
{
    GmpWork work;
    const int64_t calls = state.range(0);
    for (auto _ : state) {
        for (int64_t call = 0; call < calls; ++call) {
            char* text = operation(work, kA, kB);
            benchmark::DoNotOptimize(text);
            std::free(text);
        }
    }
    state.SetItemsProcessed(state.iterations() * calls);
}

struct Pair {
    const char* name;
    DecimalOperation ours;
    GmpOperation gmp;
    double target;
};

const Pair kPairs[] = {
    {"Add", DecimalAdd, GmpAdd, 0.4},
    {"Multiply", DecimalMultiply, GmpMultiply, 0.5},
    {"Divide", DecimalDivide, GmpDivide, 0.75},
};

// Both sides must write the same text, or the comparison means nothing.
bool SameResults()
{
    GmpWork work;
    bool same = true;
    for (const Pair& pair : kPairs) {
        char* ours = Ours(pair.ours, kA, kB);
        char* gmp = pair.gmp(work, kA, kB);
        if (ours == nullptr || std::strcmp(ours, gmp) != 0) {
            std::fprintf(stderr, "%s differs: ours %s, GMP %s\n", pair.name, ours ? ours : "(error)", gmp);
            same = false;
        }
        std::free(ours);
        std::free(gmp);
    }
    return same;
}

// The fastest of a benchmark's repetitions: on a machine that other work shares, the one that
// other work disturbed least.
double Fastest(const std::vector<double>& values)
{
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

// Keeps each benchmark's CPU time per call in its fastest repetition so that the ratios can be
// printed at the end.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const std::string name = run.run_name.function_name + "/" + run.run_name.args;
            const bool fastest = run.run_type == Run::RT_Aggregate && run.aggregate_name == "fastest";
            const double calls = std::atof(run.run_name.args.c_str());
            if ((fastest || (run.run_type == Run::RT_Iteration && m_times.count(name) == 0)) && calls > 0)
                m_times[name] = run.GetAdjustedCPUTime() / calls;
        }
    }

    void PrintRatios() const
    {
        const std::string calls = std::to_string(kCalls[std::size(kCalls) - 1]);
        std::printf("\nours / GMP, time per call in the fastest of 9 repetitions (29-digit operands, text in and out, %s "
                    "calls in a row):\n",
                    calls.c_str());
        for (const Pair& pair : kPairs) {
            const auto ours = m_times.find(std::string(pair.name) + "/Vorlix/" + calls);
            const auto gmp = m_times.find(std::string(pair.name) + "/GMP/" + calls);
            if (ours == m_times.end() || gmp == m_times.end())
                continue;
            const double ratio = ours->second / gmp->second;
            std::printf("  %-9s %.2f (%.0f ns against %.0f ns; target <= %.2f)%s\n", pair.name, ratio, ours->second,
                        gmp->second, pair.target, ratio <= pair.target ? "" : "  OVER TARGET");
        }
    }

private:
    std::map<std::string, double> m_times;
};

}  // namespace

int main(int argc, char** argv)
{
    const std::size_t outstanding = KivApiOutstandingBlocks() + KivHeapOutstandingBlocks();
    if (!SameResults())
        return 1;
    for (const Pair& pair : kPairs) {
        // Repeated and interleaved, so that a busy machine slows both sides alike.
        benchmark::RegisterBenchmark((std::string(pair.name) + "/Vorlix").c_str(), RunOurs, pair.ours)
            ->ArgsProduct({std::vector<int64_t>(std::begin(kCalls), std::end(kCalls))})
            ->Repetitions(9)
            ->ComputeStatistics("fastest", Fastest)
            ->ReportAggregatesOnly(true);
        benchmark::RegisterBenchmark((std::string(pair.name) + "/GMP").c_str(), RunGmp, pair.gmp)
            ->ArgsProduct({std::vector<int64_t>(std::begin(kCalls), std::end(kCalls))})
            ->Repetitions(9)
            ->ComputeStatistics("fastest", Fastest)
            ->ReportAggregatesOnly(true);
    }
    InitializeInterleaved(argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    // Every result was released as the header says: a block of the pools left outstanding means
    // one was not.
    const std::size_t left = KivApiOutstandingBlocks() + KivHeapOutstandingBlocks();
    if (left != outstanding) {
        std::fprintf(stderr, "%zu blocks of the client API's pools were not released\n", left - outstanding);
        return 1;
    }
    return 0;
}
