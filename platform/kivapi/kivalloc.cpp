#include "platform/kivapi/kivalloc.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_set>

namespace {

// The API's own blocks. Free routines also release blocks the library allocated into
// records, so a plain counter would go wrong; membership decides what is counted.
struct BlockRegistry
{
    std::mutex lock;
    std::unordered_set<const void*> blocks;
};

// Never destroyed, so that releases made by static objects at exit still find it.
BlockRegistry& Registry()
{
    static BlockRegistry* registry = new BlockRegistry;
    return *registry;
}

void* Register(void* block)
{
    if (block != nullptr) {
        BlockRegistry& registry = Registry();
        std::lock_guard<std::mutex> guard(registry.lock);
        registry.blocks.insert(block);
    }
    return block;
}

} // namespace

void* KivApiAlloc(std::size_t size)
{
    return Register(std::calloc(1, size == 0 ? 1 : size));
}

void* KivApiAllocArray(std::size_t count, std::size_t elementSize)
{
    if (elementSize != 0 && count > SIZE_MAX / elementSize) {
        return nullptr;
    }
    return KivApiAlloc(count * elementSize);
}

char* KivApiStrDup(const char* text)
{
    if (text == nullptr) {
        return nullptr;
    }
    const std::size_t size = std::strlen(text) + 1;
    char* copy = static_cast<char*>(KivApiAlloc(size));
    if (copy != nullptr) {
        std::memcpy(copy, text, size);
    }
    return copy;
}

char* KivHeapStrDup(const char* text)
{
    return text != nullptr ? strdup(text) : nullptr;
}

void KivApiRelease(void* block)
{
    if (block == nullptr) {
        return;
    }
    {
        BlockRegistry& registry = Registry();
        std::lock_guard<std::mutex> guard(registry.lock);
        registry.blocks.erase(block);
    }
    std::free(block);
}

std::size_t KivApiOutstandingBlocks()
{
    BlockRegistry& registry = Registry();
    std::lock_guard<std::mutex> guard(registry.lock);
    return registry.blocks.size();
}
