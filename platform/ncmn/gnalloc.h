#pragma once

#include <cstddef>

// The blocks of the run-time library's own containers (CGNArena, CGNStringMap): C heap blocks
// behind one gate, zero filled unless asked for unfilled. A layer above installs its gate so
// that its failure switch reaches them too (the client API's KivApiFailAllocation), and tests
// of this layer install their own. Nothing here throws: a block that cannot be had is null.

// Answers whether the next allocation may go on.
using GNAllocationGate = bool (*)();

// Installs the gate (null: every allocation may go on) and returns the one it replaces.
GNAllocationGate GNSetAllocationGate(GNAllocationGate gate);

// A zero-filled block of size bytes (at least one); null when the gate refuses it, the size
// overflows or memory runs out.
[[nodiscard]] void* GNAllocate(std::size_t size);
[[nodiscard]] void* GNAllocateArray(std::size_t count, std::size_t elementSize);
// The same block left unfilled, for a caller that writes every byte it reads.
[[nodiscard]] void* GNAllocateUnfilled(std::size_t size);

// Releases a block of GNAllocate; null is ignored.
void GNRelease(void* block);
