/*
 * Keeps one last-error code for each thread and hands out heap memory, noting
 * ERROR_NOT_ENOUGH_MEMORY there when an allocation fails.
 */
#include "platform/win32/wintypes.h"

#include <cstdlib>

namespace {
thread_local DWORD t_lastError = ERROR_SUCCESS;
}

DWORD GetLastError()
{
    return t_lastError;
}

void SetLastError(DWORD error)
{
    t_lastError = error;
}

HLOCAL LocalAlloc(UINT flags, SIZE_T bytes)
{
    // Zero bytes become one, so a null result means failure.
    void* memory = (flags & LMEM_ZEROINIT) ? std::calloc(1, bytes ? bytes : 1) : std::malloc(bytes ? bytes : 1);
    if (!memory)
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return memory;
}

HLOCAL LocalFree(HLOCAL memory)
{
    std::free(memory);
    return nullptr;
}
