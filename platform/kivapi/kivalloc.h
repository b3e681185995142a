#pragma once

#include <cstddef>

// Blocks that the client API hands to its callers. Every block comes from the C heap, zero
// filled, and stays "outstanding" until a ClientApiFree* routine releases it, so tests can
// prove that every result was freed exactly once. Texts that callers release with the C
// run-time's free (ClientApiGetTextForErrorMessage) are not made here and not counted.

// A zeroed block of at least one byte; null when memory runs out.
void* KivApiAlloc(std::size_t size);

// A zeroed array of count elements; null when the size overflows or memory runs out.
void* KivApiAllocArray(std::size_t count, std::size_t elementSize);

// A copy of the text; null for a null text or when memory runs out.
char* KivApiStrDup(const char* text);

// A plain C-heap copy of the text for the library's own records (not an API block);
// null for a null text or when memory runs out.
char* KivHeapStrDup(const char* text);

// Releases any C-heap block, the API's own or one that the library put into a record;
// only the API's own blocks leave the outstanding count. Null is ignored.
void KivApiRelease(void* block);

// Number of API blocks made and not yet released.
std::size_t KivApiOutstandingBlocks();
