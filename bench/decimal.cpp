// Decimal add, multiply and divide on 29-digit operands, text in and text out, beside the same
// computations done with GMP on scaled integers. Prints our time over GMP's for each.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <gmp.h>

#include "objectmodel/values/kvfdecimal.h"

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

char* Ours(DecimalOperation operation, const char* a, const char* b)
{
    KivValueStruct x{};
    x.dataType = KIV_DATA_TYPE_DECIMAL;
    x.u.decimalVal = const_cast<char*>(a);
    KivValueStruct y = x;
    y.u.decimalVal = const_cast<char*>(b);
    KivValueStruct result{};
    return operation(&x, &y, &result) == 0 ? result.u.decimalVal : nullptr;
}

void RunOurs(benchmark::State& state, DecimalOperation operation)
{
    for (auto _ : state) {
        char* text = Ours(operation, kA, kB);
        benchmark::DoNotOptimize(text);
        std::free(text);
    }
}

void RunGmp(benchmark::State& state, GmpOperation operation)
{
    GmpWork work;
    for (auto _ : state) {
        char* text = operation(work, kA, kB);
        benchmark::DoNotOptimize(text);
        std::free(text);
    }
}

struct Pair {
    const char* name;
    DecimalOperation ours;
    GmpOperation gmp;
    double target;
};

const Pair kPairs[] = {
    {"Add", DecimalAdd, GmpAdd, 1.0},
    {"Multiply", DecimalMultiply, GmpMultiply, 1.0},
    {"Divide", DecimalDivide, GmpDivide, 1.5},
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

// Keeps each benchmark's median CPU time per iteration so that the ratios can be printed at
// the end.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const std::string& name = run.run_name.function_name;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (median || (run.run_type == Run::RT_Iteration && m_times.count(name) == 0))
                m_times[name] = run.GetAdjustedCPUTime();
        }
    }

    void PrintRatios() const
    {
        std::printf("\nours / GMP (29-digit operands, text in and out):\n");
        for (const Pair& pair : kPairs) {
            const auto ours = m_times.find(std::string(pair.name) + "/Vorlix");
            const auto gmp = m_times.find(std::string(pair.name) + "/GMP");
            if (ours == m_times.end() || gmp == m_times.end() || gmp->second <= 0)
                continue;
            const double ratio = ours->second / gmp->second;
            std::printf("  %-9s %.2f (target <= %.1f)%s\n", pair.name, ratio, pair.target,
                        ratio <= pair.target ? "" : "  OVER TARGET");
        }
    }

private:
    std::map<std::string, double> m_times;
};

}  // namespace

int main(int argc, char** argv)
{
    if (!SameResults())
        return 1;
    for (const Pair& pair : kPairs) {
        // Repeated and interleaved, so that a busy machine slows both sides alike.
        benchmark::RegisterBenchmark((std::string(pair.name) + "/Vorlix").c_str(), RunOurs, pair.ours)
            ->Repetitions(9)
            ->ReportAggregatesOnly(true);
        benchmark::RegisterBenchmark((std::string(pair.name) + "/GMP").c_str(), RunGmp, pair.gmp)
            ->Repetitions(9)
            ->ReportAggregatesOnly(true);
    }
    std::vector<char*> arguments(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + 1, interleave);
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
