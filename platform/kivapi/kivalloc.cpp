#include "platform/kivapi/kivalloc.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <sys/single_threaded.h>
#include <thread>
#include <vector>

namespace {

using Pool = KivPool;

// The blocks handed out and not yet released, each with its pool, in one open-addressed
// table: a block costs no allocation of its own, and finding one is a probe or two however
// many blocks are out. A slot is eight bytes, the block's address with its pool in the low
// bits that the C heap's alignment leaves clear, so that the table of many blocks stays small.
class BlockTable
{
public:
    // Registers the block. An address that is registered already belongs to a block that its
    // receiver released with free() and the C heap has handed out again: the new block takes
    // over that stale entry, whose pool stale receives, so that an address is never in the
    // table twice. False when the table cannot grow.
    bool Insert(const void* block, Pool pool, std::optional<Pool>& stale)
    {
        stale.reset();
        if (!m_slots.empty()) {
            std::size_t i = Home(block);
            for (; !m_slots[i].Empty(); i = Next(i)) {
                if (m_slots[i].Block() == block) {
                    stale = m_slots[i].GetPool();
                    m_slots[i] = Slot(block, pool);
                    return true;
                }
            }
            if ((m_used + 1) * 2 <= m_slots.size()) {
                m_slots[i] = Slot(block, pool);
                ++m_used;
                return true;
            }
        }
        if (!Grow()) {
            return false;
        }
        Place(block, pool);
        ++m_used;
        return true;
    }

    // The position of the block, or npos when it is not in the table.
    std::size_t Find(const void* block) const
    {
        if (m_slots.empty() || block == nullptr) {
            return npos;
        }
        for (std::size_t i = Home(block);; i = Next(i)) {
            if (m_slots[i].Block() == block) {
                return i;
            }
            if (m_slots[i].Empty()) {
                return npos;
            }
        }
    }

    Pool PoolAt(std::size_t position) const { return m_slots[position].GetPool(); }

    // Asks for the slot where a lookup of the block starts, ahead of the lookup.
    void Prefetch(const void* block) const
    {
        if (!m_slots.empty()) {
            __builtin_prefetch(&m_slots[Home(block)]);
        }
    }

    // Takes the block at the position out, moving back the blocks that probed past it.
    void EraseAt(std::size_t position)
    {
        std::size_t hole = position;
        for (std::size_t i = Next(hole); !m_slots[i].Empty(); i = Next(i)) {
            const std::size_t home = Home(m_slots[i].Block());
            // The block at i may fill the hole when its home is not within (hole, i].
            if (((i - home) & Mask()) >= ((i - hole) & Mask())) {
                m_slots[hole] = m_slots[i];
                hole = i;
            }
        }
        m_slots[hole] = Slot();
        --m_used;
    }

    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

private:
    class Slot
    {
    public:
        Slot() = default;
        Slot(const void* block, Pool pool)
            : m_word(reinterpret_cast<std::uintptr_t>(block) | static_cast<std::uintptr_t>(pool))
        {
        }
        bool Empty() const { return m_word == 0; }
        const void* Block() const { return reinterpret_cast<const void*>(m_word & ~kPoolBits); }
        Pool GetPool() const { return static_cast<Pool>(m_word & kPoolBits); }

    private:
        static constexpr std::uintptr_t kPoolBits = 3;
        static_assert(static_cast<std::uintptr_t>(Pool::Server) <= kPoolBits && alignof(std::max_align_t) > kPoolBits);
        std::uintptr_t m_word = 0;
    };

    std::size_t Mask() const { return m_slots.size() - 1; }
    std::size_t Next(std::size_t i) const { return (i + 1) & Mask(); }
    std::size_t Home(const void* block) const
    {
        const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(block));
        return static_cast<std::size_t>((bits >> 4) * 0x9E3779B97F4A7C15ULL >> 32) & Mask();
    }

    void Place(const void* block, Pool pool)
    {
        std::size_t i = Home(block);
        while (!m_slots[i].Empty()) {
            i = Next(i);
        }
        m_slots[i] = Slot(block, pool);
    }

    bool Grow()
    {
        std::vector<Slot> old;
        try {
            old.resize(m_slots.empty() ? 1024 : m_slots.size() * 2);
        } catch (const std::bad_alloc&) {
            return false;
        }
        old.swap(m_slots);
        for (const Slot& slot : old) {
            if (!slot.Empty()) {
                Place(slot.Block(), slot.GetPool());
            }
        }
        return true;
    }

    std::vector<Slot> m_slots; // a power of two in size, at most half full
    std::size_t m_used = 0;
};

// The registry's lock: its holders do a probe or two of work, which a mutex's own bookkeeping
// would double. Taken with one exchange; a waiter yields, as the holder may have been paused.
class SpinLock
{
public:
    void lock()
    {
        while (m_taken.exchange(true, std::memory_order_acquire)) {
            while (m_taken.load(std::memory_order_relaxed)) {
                std::this_thread::yield();
            }
        }
    }
    void unlock() { m_taken.store(false, std::memory_order_release); }

private:
    std::atomic<bool> m_taken{false};
};

// Holds the registry's lock, or skips it while the process has one thread: no other thread can
// reach the table then, and a thread that this one starts later sees what it did. That spares
// a single-threaded host the locked exchange, most of what a block's registration costs.
class RegistryLock
{
public:
    explicit RegistryLock(SpinLock& lock) : m_lock(__libc_single_threaded ? nullptr : &lock)
    {
        if (m_lock != nullptr) {
            m_lock->lock();
        }
    }
    ~RegistryLock()
    {
        if (m_lock != nullptr) {
            m_lock->unlock();
        }
    }
    RegistryLock(const RegistryLock&) = delete;
    RegistryLock& operator=(const RegistryLock&) = delete;

private:
    SpinLock* m_lock;
};

struct BlockRegistry
{
    SpinLock lock;
    // The client's blocks (the API's and the library's pools), and the server's.
    BlockTable blocks;
    BlockTable serverBlocks;
    std::size_t counts[3] = {0, 0, 0};

    BlockTable& TableOf(Pool pool) { return pool == Pool::Server ? serverBlocks : blocks; }

    // Registers a block of the pool and counts it; the caller holds the lock. A stale entry of
    // the address (a block released with free() whose address the C heap handed out again) is
    // taken over, also when a server block comes back at an address of the client's table. The
    // server releases its own blocks only through KivApiRelease, so a client block never meets
    // a stale server entry, and its registration probes the client's table alone. False when
    // the table cannot grow.
    bool Register(const void* block, Pool pool)
    {
        if (pool == Pool::Server) {
            if (const std::size_t found = blocks.Find(block); found != BlockTable::npos) {
                --counts[static_cast<int>(blocks.PoolAt(found))];
                blocks.EraseAt(found);
            }
        }
        std::optional<Pool> stale;
        if (!TableOf(pool).Insert(block, pool, stale)) {
            return false;
        }
        if (stale) {
            --counts[static_cast<int>(*stale)];
        }
        ++counts[static_cast<int>(pool)];
        return true;
    }

    // Takes the block out of its table and its count; false when no pool handed it out. The
    // caller holds the lock.
    bool Unregister(const void* block)
    {
        for (BlockTable* table : {&blocks, &serverBlocks}) {
            const std::size_t found = table->Find(block);
            if (found != BlockTable::npos) {
                --counts[static_cast<int>(table->PoolAt(found))];
                table->EraseAt(found);
                return true;
            }
        }
        return false;
    }
};

// Made before any code runs and never destroyed, so that releases made by static objects at
// exit still find it, and no call pays for a check that it exists.
union RegistryStorage
{
    constexpr RegistryStorage() : registry() {}
    ~RegistryStorage() {}
    BlockRegistry registry;
};

constinit RegistryStorage g_registry;

BlockRegistry& Registry()
{
    return g_registry.registry;
}

std::size_t Outstanding(Pool pool)
{
    BlockRegistry& registry = Registry();
    RegistryLock guard(registry.lock);
    return registry.counts[static_cast<int>(pool)];
}

std::atomic<bool> g_strictRelease{false};

// Stops the process when the strict switch is on and the block is not one of ours.
void CheckKnown(bool known, const char* routine, const void* block)
{
    if (!known && g_strictRelease) {
        std::fprintf(stderr, "%s: block %p was handed out by no pool\n", routine, block);
        std::abort();
    }
}

// Allocations left before the one that fails; 0 when the switch is off.
std::atomic<std::size_t> g_failCountdown{0};
std::atomic<bool> g_failed{false};

bool ShouldFail()
{
    std::size_t left = g_failCountdown.load();
    while (left != 0) {
        if (g_failCountdown.compare_exchange_weak(left, left - 1)) {
            if (left == 1) {
                g_failed = true;
                return true;
            }
            return false;
        }
    }
    return false;
}

// A registered block whose bytes are left as the C heap gives them.
void* AllocUnfilled(Pool pool, std::size_t bytes)
{
    if (ShouldFail()) {
        return nullptr;
    }
    void* block = std::malloc(bytes);
    if (block == nullptr) {
        return nullptr;
    }
    BlockRegistry& registry = Registry();
    RegistryLock guard(registry.lock);
    if (!registry.Register(block, pool)) {
        std::free(block);
        return nullptr;
    }
    return block;
}

void* Alloc(Pool pool, std::size_t size)
{
    // malloc and a fill rather than calloc: the C run-time's calloc passes over its per-thread
    // cache of released blocks, so that a block released and made again would take the slow way
    // each time. explicit_bzero, as the compiler turns malloc and memset back into calloc. The
    // fill comes after the registration: taking the lock waits for the stores before it, and
    // those of a block whose memory is not in the caches would each wait for their line.
    const std::size_t bytes = size == 0 ? 1 : size;
    void* block = AllocUnfilled(pool, bytes);
    if (block != nullptr) {
        explicit_bzero(block, bytes);
    }
    return block;
}

void* AllocArray(Pool pool, std::size_t count, std::size_t elementSize)
{
    if (elementSize != 0 && count > SIZE_MAX / elementSize) {
        return nullptr;
    }
    return Alloc(pool, count * elementSize);
}

// A copy of one byte or more is written whole: it needs no fill.
void* MemDup(Pool pool, const void* data, std::size_t size)
{
    void* copy = size != 0 ? AllocUnfilled(pool, size) : Alloc(pool, size);
    if (copy != nullptr && size != 0) {
        std::memcpy(copy, data, size);
    }
    return copy;
}

// Every byte of the copy is written: it needs no fill.
char* StrNDup(Pool pool, const char* text, std::size_t length)
{
    if (length == SIZE_MAX) {
        return nullptr;
    }
    char* copy = static_cast<char*>(AllocUnfilled(pool, length + 1));
    if (copy != nullptr) {
        std::memcpy(copy, text, length);
        copy[length] = '\0';
    }
    return copy;
}

char* StrDup(Pool pool, const char* text)
{
    return text != nullptr ? StrNDup(pool, text, std::strlen(text)) : nullptr;
}

} // namespace

void* KivApiAlloc(std::size_t size)
{
    return Alloc(Pool::Api, size);
}

void* KivApiAllocArray(std::size_t count, std::size_t elementSize)
{
    return AllocArray(Pool::Api, count, elementSize);
}

char* KivApiStrDup(const char* text)
{
    return StrDup(Pool::Api, text);
}

void* KivApiMemDup(const void* data, std::size_t size)
{
    return MemDup(Pool::Api, data, size);
}

std::size_t KivApiOutstandingBlocks()
{
    return Outstanding(Pool::Api);
}

void* KivHeapAlloc(std::size_t size)
{
    return Alloc(Pool::Library, size);
}

void* KivHeapAllocArray(std::size_t count, std::size_t elementSize)
{
    return AllocArray(Pool::Library, count, elementSize);
}

char* KivHeapStrDup(const char* text)
{
    return StrDup(Pool::Library, text);
}

char* KivHeapStrNDup(const char* text, std::size_t length)
{
    return StrNDup(Pool::Library, text, length);
}

void* KivHeapMemDup(const void* data, std::size_t size)
{
    return MemDup(Pool::Library, data, size);
}

void* KivHeapAllocUnfilled(std::size_t size)
{
    return AllocUnfilled(Pool::Library, size == 0 ? 1 : size);
}

std::size_t KivHeapOutstandingBlocks()
{
    return Outstanding(Pool::Library);
}

std::size_t KivServerOutstandingBlocks()
{
    return Outstanding(Pool::Server);
}

void* KivPoolAlloc(KivPool pool, std::size_t size)
{
    return Alloc(pool, size);
}

void* KivPoolAllocArray(KivPool pool, std::size_t count, std::size_t elementSize)
{
    return AllocArray(pool, count, elementSize);
}

char* KivPoolStrDup(KivPool pool, const char* text)
{
    return StrDup(pool, text);
}

char* KivPoolStrNDup(KivPool pool, const char* text, std::size_t length)
{
    return StrNDup(pool, text, length);
}

void* KivPoolMemDup(KivPool pool, const void* data, std::size_t size)
{
    return MemDup(pool, data, size);
}

void* KivHeapResize(void* block, std::size_t size)
{
    if (block == nullptr) {
        return KivHeapAlloc(size);
    }
    if (ShouldFail()) {
        return nullptr;
    }
    BlockRegistry& registry = Registry();
    RegistryLock guard(registry.lock);
    const std::size_t found = registry.blocks.Find(block);
    const bool known = found != BlockTable::npos;
    CheckKnown(known && registry.blocks.PoolAt(found) == Pool::Library, "KivHeapResize", block);
    void* resized = std::realloc(block, size == 0 ? 1 : size);
    if (resized != nullptr && resized != block && known) {
        const Pool pool = registry.blocks.PoolAt(found);
        registry.blocks.EraseAt(found);
        --registry.counts[static_cast<int>(pool)];
        // The slot just freed leaves room: the table need not grow.
        (void)registry.Register(resized, pool);
    }
    return resized;
}

void* KivRuntimeAllocArray(std::size_t count, std::size_t elementSize)
{
    if (ShouldFail() || (elementSize != 0 && count > SIZE_MAX / elementSize)) {
        return nullptr;
    }
    const std::size_t size = count * elementSize;
    return std::calloc(1, size == 0 ? 1 : size);
}

char* KivRuntimeTextDup(const char* text, std::size_t size)
{
    if (size == SIZE_MAX) {
        return nullptr;
    }
    char* copy = static_cast<char*>(KivRuntimeAllocArray(size + 1, 1));
    if (copy != nullptr && size != 0) {
        std::memcpy(copy, text, size);
    }
    return copy;
}

char* KivRuntimeStrDup(const char* text)
{
    return text != nullptr ? KivRuntimeTextDup(text, std::strlen(text)) : nullptr;
}

void KivApiRelease(void* block)
{
    if (block == nullptr) {
        return;
    }
    bool known = false;
    {
        BlockRegistry& registry = Registry();
        RegistryLock guard(registry.lock);
        known = registry.Unregister(block);
    }
    CheckKnown(known, "KivApiRelease", block);
    std::free(block);
}

void KivApiReleaseBlocks(void* const* blocks, std::size_t count)
{
    // In runs that hold the lock for a short while; within a run, the slots of the blocks a
    // few places on are asked for while the current one is looked up.
    constexpr std::size_t kRun = 64;
    constexpr std::size_t kAhead = 8;
    bool known[kRun];
    for (std::size_t start = 0; start < count; start += kRun) {
        const std::size_t end = std::min(count, start + kRun);
        {
            BlockRegistry& registry = Registry();
            RegistryLock guard(registry.lock);
            for (std::size_t i = start; i < std::min(end, start + kAhead); ++i) {
                registry.blocks.Prefetch(blocks[i]);
            }
            for (std::size_t i = start; i < end; ++i) {
                if (i + kAhead < end) {
                    registry.blocks.Prefetch(blocks[i + kAhead]);
                }
                known[i - start] = blocks[i] == nullptr || registry.Unregister(blocks[i]);
            }
        }
        for (std::size_t i = start; i < end; ++i) {
            // The C heap keeps a block's bookkeeping just before it: asked for ahead too.
            if (i + kAhead < count && blocks[i + kAhead] != nullptr) {
                __builtin_prefetch(static_cast<const char*>(blocks[i + kAhead]) - alignof(std::max_align_t));
            }
            if (blocks[i] != nullptr) {
                CheckKnown(known[i - start], "KivApiRelease", blocks[i]);
                std::free(blocks[i]);
            }
        }
    }
}

void KivApiSetStrictRelease(bool strict)
{
    g_strictRelease = strict;
}

void KivApiFailAllocation(std::size_t nth)
{
    g_failed = false;
    g_failCountdown = nth;
}

bool KivApiAllocationFailed()
{
    return g_failed;
}

bool KivApiAllowAllocation()
{
    return !ShouldFail();
}
