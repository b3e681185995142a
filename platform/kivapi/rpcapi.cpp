/*
 * Gives a fixed version text, cut to fit the caller's buffer.
 */
#include "platform/kivapi/rpcapi.h"

#include <cstdio>

int RpcApiGetVersionText(char* buffer, int size)
{
    if (!buffer || size < 1)
        return 0;
    int length = std::snprintf(buffer, static_cast<size_t>(size), "Vorlix RPC library 7.5.00");
    // snprintf returns the uncut length, 25 here, so a size of 10 gives 9.
    return length < size ? length : size - 1;
}
