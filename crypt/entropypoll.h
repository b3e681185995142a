// The entropy poll: a few process and clock values, mixed through SHA-1, added to the seeding that
// OpenSSL's random generator takes from the operating system.
#pragma once

#include <cstdint>

// Adds 40 gathered bytes to the random generator's state without crediting them as entropy; 1.
int32_t PollEntropy();
// Fills length bytes from the current time, process id, a heap address and the millisecond clock.
void GatherEntropy(int32_t ignored, unsigned char* out, uint32_t length);
