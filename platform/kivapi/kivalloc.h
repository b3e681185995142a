#pragma once

#include <cstddef>
#include <memory>

// The one allocation family for the C-heap blocks of client API records. Two pools hand the
// blocks out: the API's pool for the answers of the client API (KivApi*), and the library's
// pool for the records the library builds, copies or decodes itself (KivHeap*). Every block is
// zero filled (but those of KivHeapAllocUnfilled, and the copies, whose bytes are all written)
// and stays "outstanding" in its pool until KivApiRelease (directly or through a
// free routine) releases it, so tests can prove that every block was released exactly once.
// Blocks whose receiver releases them with the C run-time's free (such as the text of
// ClientApiGetTextForErrorMessage) come from the family's run-time functions (KivRuntime*):
// the failure switch reaches them, but free cannot report back, so they are not counted.
//
// A host that releases a block of a pool with the C run-time's free instead of its free
// routine gets no error and no slower calls: the block stays counted as outstanding until the
// C heap hands its address out again, when the new block takes over the old one's entry. Every
// allocation and release stays a probe or two of one table, however often that happens.

// ---- the API's pool ----

// A zeroed block of at least one byte; null when memory runs out.
void* KivApiAlloc(std::size_t size);

// A zeroed array of count elements; null when the size overflows or memory runs out.
void* KivApiAllocArray(std::size_t count, std::size_t elementSize);

// A copy of the text; null for a null text or when memory runs out.
char* KivApiStrDup(const char* text);

// A copy of size bytes (at least one byte is allocated); null when memory runs out.
void* KivApiMemDup(const void* data, std::size_t size);

// Number of blocks of the API's pool made and not yet released.
std::size_t KivApiOutstandingBlocks();

template <class Record>
Record* KivApiNew()
{
    return static_cast<Record*>(KivApiAlloc(sizeof(Record)));
}

template <class Item>
Item* KivApiNewArray(std::size_t count)
{
    return static_cast<Item*>(KivApiAllocArray(count, sizeof(Item)));
}

// ---- the library's pool ----

void* KivHeapAlloc(std::size_t size);
void* KivHeapAllocArray(std::size_t count, std::size_t elementSize);
char* KivHeapStrDup(const char* text);
// A terminated copy of the first length bytes of text; null when memory runs out.
char* KivHeapStrNDup(const char* text, std::size_t length);
void* KivHeapMemDup(const void* data, std::size_t size);
// A block of at least one byte that is not zero filled, for a caller that writes all of it
// that is ever read; null when memory runs out.
void* KivHeapAllocUnfilled(std::size_t size);

// Number of blocks of the library's pool made and not yet released.
std::size_t KivHeapOutstandingBlocks();
// Number of blocks of the server's pool made and not yet released.
std::size_t KivServerOutstandingBlocks();

template <class Record>
Record* KivHeapNew()
{
    return static_cast<Record*>(KivHeapAlloc(sizeof(Record)));
}

template <class Item>
Item* KivHeapNewArray(std::size_t count)
{
    return static_cast<Item*>(KivHeapAllocArray(count, sizeof(Item)));
}

// Resizes a block of the library's pool, keeping its contents up to the smaller size (bytes
// added are not zeroed); a null block is allocated. Null when memory runs out, and the block
// then stays as it was.
void* KivHeapResize(void* block, std::size_t size);

// ---- either pool ----

// The pool that a copy routine takes its blocks from: the API's, for answers that a caller
// releases, the library's, for records that the library keeps, or the server's, for records
// that the embedded server keeps for itself. The server's blocks are registered apart from the
// client's, so that what a server holds does not weigh on the client's allocations (a client of
// a real server does not hold them).
enum class KivPool { Api, Library, Server };

void* KivPoolAlloc(KivPool pool, std::size_t size);
void* KivPoolAllocArray(KivPool pool, std::size_t count, std::size_t elementSize);
char* KivPoolStrDup(KivPool pool, const char* text);
// A terminated copy of the first length bytes of text; null when memory runs out.
char* KivPoolStrNDup(KivPool pool, const char* text, std::size_t length);
void* KivPoolMemDup(KivPool pool, const void* data, std::size_t size);

template <class Record>
Record* KivPoolNew(KivPool pool)
{
    return static_cast<Record*>(KivPoolAlloc(pool, sizeof(Record)));
}

template <class Item>
Item* KivPoolNewArray(KivPool pool, std::size_t count)
{
    return static_cast<Item*>(KivPoolAllocArray(pool, count, sizeof(Item)));
}

// ---- blocks that the receiver releases with the C run-time's free ----

void* KivRuntimeAllocArray(std::size_t count, std::size_t elementSize);
char* KivRuntimeStrDup(const char* text);
// A copy of size bytes and a terminating zero.
char* KivRuntimeTextDup(const char* text, std::size_t size);

// ---- release and tests ----

// Releases a block of either pool. Null is ignored. A block that no pool handed out (a host may
// build a record on the C heap and hand it to the free routines) is released with the C
// run-time's free, unless the strict switch is on.
void KivApiRelease(void* block);
// KivApiRelease of each of count blocks, in order (null ones are ignored), made cheaper for a
// long list of blocks made long ago by looking up the next blocks' entries while it releases one.
void KivApiReleaseBlocks(void* const* blocks, std::size_t count);

// Test switch: while on, releasing or resizing a block that no pool handed out stops the
// process with a report. Off at start.
void KivApiSetStrictRelease(bool strict);

// An owner of one block (a record without parts, a text, an array).
struct CKivHeapBlockDeleter
{
    void operator()(void* block) const { KivApiRelease(block); }
};

template <class T>
using CKivHeapBlock = std::unique_ptr<T, CKivHeapBlockDeleter>;

// Test switch: the nth allocation from now (1 for the next), from either pool, fails as if
// memory ran out; later ones succeed again. 0 disarms the switch.
void KivApiFailAllocation(std::size_t nth);

// True when the armed failure has happened since KivApiFailAllocation armed it.
bool KivApiAllocationFailed();

// Counts an allocation made outside the pools (an object of the library, made with new)
// against the test switch: false when the switch makes this one fail.
bool KivApiAllowAllocation();
