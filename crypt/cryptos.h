// Operating-system services of the encryption layer: run-time libraries, locks and local time.
#pragma once

#include <ctime>
#include <pthread.h>

// Loads a shared library by name; null when it cannot be loaded.
void* CryptLoadLibrary(const char* name);
// Frees a library; a null handle does nothing.
void CryptFreeLibrary(void* module);
// Finds a procedure by name in a loaded library; null when absent.
void* CryptFindProcedure(const char* name, void* module);

struct CryptLock
{
    pthread_mutex_t mutex;
};

void CryptInitializeLock(CryptLock* lock);
void CryptEnterLock(CryptLock* lock);
void CryptLeaveLock(CryptLock* lock);

// The local time of a time value copied into out; an all-zero structure when it is not available.
void CryptLocalTime(time_t value, struct tm* out);
