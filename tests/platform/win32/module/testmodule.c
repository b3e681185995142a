/* A module that the Win32 layer's tests load at run time. */
#include <stdio.h>
#include <stdlib.h>

int Win32TestModuleAnswer(void)
{
    return 42;
}

/* The entry routine counts its calls in WIN32_TEST_MODULE_DETACH and WIN32_TEST_MODULE_ATTACH,
   and fails the load while WIN32_TEST_MODULE_REFUSE is set. */
int DllMain(void* module, unsigned reason, void* reserved)
{
    static const char* const counters[] = {"WIN32_TEST_MODULE_DETACH", "WIN32_TEST_MODULE_ATTACH"};
    char text[16];
    (void)module;
    (void)reserved;
    if (reason > 1)
        return 1;
    const char* count = getenv(counters[reason]);
    snprintf(text, sizeof text, "%d", (count ? atoi(count) : 0) + 1);
    setenv(counters[reason], text, 1);
    return reason == 1 && getenv("WIN32_TEST_MODULE_REFUSE") ? 0 : 1;
}
