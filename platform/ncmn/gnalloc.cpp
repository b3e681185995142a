/*
 * Serves heap blocks through one process-wide gate pointer, which both allocating calls load and
 * ask before they touch the heap, the array form by way of GNAllocate.
 */
#include "platform/ncmn/gnalloc.h"

#include <atomic>
#include <cstdlib>
#include <limits>

namespace {

constinit std::atomic<GNAllocationGate> g_gate{nullptr};

}  // namespace

GNAllocationGate GNSetAllocationGate(GNAllocationGate gate)
{
    return g_gate.exchange(gate);
}

void* GNAllocate(std::size_t size)
{
    const GNAllocationGate gate = g_gate.load(std::memory_order_relaxed);
    if (gate != nullptr && !gate())
        return nullptr;
    // calloc may answer null for zero bytes, which a caller would take for a failure.
    return std::calloc(1, size == 0 ? 1 : size);
}

void* GNAllocateUnfilled(std::size_t size)
{
    const GNAllocationGate gate = g_gate.load(std::memory_order_relaxed);
    if (gate != nullptr && !gate())
        return nullptr;
    return std::malloc(size == 0 ? 1 : size);
}

void* GNAllocateArray(std::size_t count, std::size_t elementSize)
{
    // The division tests the product without computing it, so a wrapped product never yields a
    // short block.
    if (elementSize != 0 && count > std::numeric_limits<std::size_t>::max() / elementSize)
        return nullptr;
    return GNAllocate(count * elementSize);
}

void GNRelease(void* block)
{
    std::free(block);
}
