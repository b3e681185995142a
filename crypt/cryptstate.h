// The encryption layer's process-wide state as a whole: its OpenSSL library context, the
// security configuration, the settings and the trace.
#pragma once

// For tests: puts the layer's state back as a new process finds it; the trace reads its
// environment variables again at its next use. The next library context looks for OpenSSL's
// providers in providerFolder when one is given (a folder without the legacy provider makes
// single DES unavailable). No other thread may use the layer meanwhile.
void CryptResetForTests(const char* providerFolder = nullptr);
