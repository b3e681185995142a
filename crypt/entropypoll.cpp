/*
 * Packs a few process and clock values into a short record and stretches it through SHA-1 to the
 * length asked for. PollEntropy feeds 40 such bytes to the library context's primary generator and
 * then wipes them. The only state kept between polls is the previous clock stamp, held in an
 * atomic because polls may come from several threads.
 */
#include "crypt/entropypoll.h"

#include "crypt/cryptprimitives.h"

#include <openssl/rand.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unistd.h>

namespace
{
// Millisecond value of the previous poll, times 1000.
std::atomic<uint64_t> g_previousPoll{0};

uint64_t MillisecondClock()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}

template <class T>
size_t Put(unsigned char* at, T value)
{
    memcpy(at, &value, sizeof value);
    return sizeof value;
}
} // namespace

void GatherEntropy(int32_t, unsigned char* out, uint32_t length)
{
    if (!out)
        return;
    void* probe = malloc(4);
    const uintptr_t heapAddress = reinterpret_cast<uintptr_t>(probe);
    free(probe);
    const uint64_t stamp = MillisecondClock() * 1000u;
    // The exchange reads the old stamp and stores the new one in a single step. On the first poll
    // the old stamp is 0, so the difference equals the stamp itself.
    const uint64_t difference = stamp - g_previousPoll.exchange(stamp);

    unsigned char inputs[8 + 4 + sizeof(uintptr_t) + 8 + 8];
    size_t used = 0;
    used += Put(inputs + used, static_cast<int64_t>(time(nullptr)));
    used += Put(inputs + used, static_cast<int32_t>(getpid()));
    used += Put(inputs + used, heapAddress);
    used += Put(inputs + used, stamp);
    used += Put(inputs + used, difference);

    uint32_t produced = 0;
    for (uint32_t round = 0; produced < length; ++round) {
        unsigned char block[256];
        for (uint32_t i = 0; i < sizeof block; ++i) {
            // Even rounds walk the record byte by byte, odd rounds in steps of 7 with the round
            // number mixed in. With 8-byte pointers the record is 36 bytes, and byte 1 of round 1
            // takes inputs[8] ^ 1.
            const unsigned char offset = round % 2 == 0 ? inputs[(i + round) % used]
                                                        : static_cast<unsigned char>(inputs[(i * 7 + round) % used] ^ round);
            block[i] = static_cast<unsigned char>(i + offset);
        }
        unsigned char digest[20];
        if (ComputeSHA1(block, sizeof block, digest) != 0)
            memset(digest, static_cast<int>(round), sizeof digest);
        // Forty bytes take two rounds; a length of 50 takes three, the last giving only 10 bytes.
        const uint32_t take = std::min<uint32_t>(sizeof digest, length - produced);
        memcpy(out + produced, digest, take);
        produced += take;
    }
}

int32_t PollEntropy()
{
    unsigned char gathered[40];
    GatherEntropy(0, gathered, sizeof gathered);
    // Mixed into the layer's own generator as additional input to a reseed.
    EVP_RAND_reseed(RAND_get0_primary(CryptLibraryContext()), 0, nullptr, 0, gathered, sizeof gathered);
    OPENSSL_cleanse(gathered, sizeof gathered);
    return 1;
}
