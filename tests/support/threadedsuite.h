#pragma once

// Marks a test suite whose tests start threads: VORLIX_THREADED_SUITE(Suite) on a line of its
// own, inside the test file's namespace, after the suite's tests (for a parameterized suite, the
// suite's own name, without the instantiation's prefix). CMakeLists.txt reads the mark from the
// source and gives the suite's tests the "threaded" label, under which CI runs them with
// ThreadSanitizer; the test main fails a test that starts a thread when its suite is not marked.
#define VORLIX_THREADED_SUITE(suite) \
    [[maybe_unused]] static const bool vorlix_threaded_##suite = VorlixMarkThreadedSuite(#suite)

// Records the suite as marked; true.
bool VorlixMarkThreadedSuite(const char* suite);
