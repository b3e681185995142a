#pragma once

// Declares that the running test makes assertion reports on purpose. The test main clears the
// reports before each test and fails a test that ends with reports it did not declare; a test
// that declares them still checks their number and sources itself.
void ExpectAssertReports();
