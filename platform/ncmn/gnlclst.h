#ifndef VORLIX_PLATFORM_NCMN_GNLCLST_H
#define VORLIX_PLATFORM_NCMN_GNLCLST_H

#include <cstdint>

// Named per-thread 32-bit variables. Each thread sees its own variable of a
// name, made with the value 0 on first use and kept for the thread's life.
class CGNLclSt {
public:
    static CGNLclSt* Instance();

    // The calling thread's variable of that name; null for a null name.
    int32_t* GetLocalVariable(const char* name);

    CGNLclSt(const CGNLclSt&) = delete;
    CGNLclSt& operator=(const CGNLclSt&) = delete;

private:
    CGNLclSt() = default;
};

// Adds the milliseconds that pass while it lives to a counter (wrapping in
// 32 bits). A null counter is left alone.
class CGNCummPerf {
public:
    explicit CGNCummPerf(int32_t* counter);
    ~CGNCummPerf();

    // For tests: the process's timings read a test clock that moves only by
    // AdvanceTestClock, from the reading at the switch on.
    static void UseTestClock(bool on);
    static void AdvanceTestClock(uint32_t milliseconds);

    CGNCummPerf(const CGNCummPerf&) = delete;
    CGNCummPerf& operator=(const CGNCummPerf&) = delete;

private:
    int32_t* m_counter;
    int64_t m_start; // milliseconds
};

#endif
