/*
 * Calls each module's own reset; the trace goes last, so earlier steps cannot reopen it.
 */
#include "crypt/cryptstate.h"

#include "crypt/cryptprimitives.h"
#include "crypt/cryptsettings.h"
#include "crypt/cryptotrace.h"
#include "crypt/securityconfig.h"

void CryptResetForTests(const char* providerFolder)
{
    ResetCryptLibrary(providerFolder);
    ResetSecurityConfig();
    SetCryptSettings(DefaultCryptSettings());
    CryptoTraceReset();
}
