/*
 * Thin wrappers over the dynamic loader, POSIX mutexes and localtime_r. A failed load, lookup or
 * time conversion shows in the result, as null or an all-zero structure.
 */
#include "crypt/cryptos.h"

#include <cstring>
#include <dlfcn.h>

void* CryptLoadLibrary(const char* name)
{
    // RTLD_NOW makes a library with unresolved functions fail here and not at a later call.
    return name ? dlopen(name, RTLD_NOW | RTLD_LOCAL) : nullptr;
}

void CryptFreeLibrary(void* module)
{
    if (module)
        dlclose(module);
}

void* CryptFindProcedure(const char* name, void* module)
{
    return name && module ? dlsym(module, name) : nullptr;
}

void CryptInitializeLock(CryptLock* lock)
{
    pthread_mutex_init(&lock->mutex, nullptr);
}

void CryptEnterLock(CryptLock* lock)
{
    pthread_mutex_lock(&lock->mutex);
}

void CryptLeaveLock(CryptLock* lock)
{
    pthread_mutex_unlock(&lock->mutex);
}

void CryptLocalTime(time_t value, struct tm* out)
{
    if (!out)
        return;
    if (!localtime_r(&value, out))
        memset(out, 0, sizeof *out);
}
