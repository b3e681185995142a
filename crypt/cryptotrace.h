// The encryption layer's own trace file. Tracing is off unless "KIVCRYPTOTRACE" names a file;
// "KIVCRYPTOTRACELEVEL" selects the lines written. Clear texts, key texts, keys, initialisation
// vectors and MAC keys are never traced.
#pragma once

// Line masks; a line is written when its mask shares a bit with the level.
constexpr unsigned kTraceOpening = 1;
constexpr unsigned kTraceFailure = 2;
constexpr unsigned kTraceMacMismatch = 4;
constexpr unsigned kTraceEncrypted = 64;
constexpr unsigned kTraceCipherText = 128;
constexpr unsigned kTraceEntry = 256;
constexpr unsigned kTraceDataFlow = 512;

// Reads the environment on the first call of the process and opens the file; later calls do nothing.
void CryptoTraceInit();
// Closes the file; the next trace reads the environment again. For CryptResetForTests.
void CryptoTraceReset();
// Writes a time-stamped line; the format carries its own line end.
void CryptoTrace(unsigned mask, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Writes a labelled dump of bytes (cipher bytes only).
void CryptoTraceBuffer(const void* bytes, int length, const char* label, unsigned mask);
