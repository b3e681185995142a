#pragma once

#include <benchmark/benchmark.h>

#include <vector>

// Google Benchmark made ready with the repetitions of all the program's benchmarks run in a random
// order among each other (a flag on the command line still overrides it), so that the other work
// of a busy machine slows each side of a ratio alike.
inline void InitializeInterleaved(int argc, char** argv)
{
    std::vector<char*> arguments(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + 1, interleave);
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
}
