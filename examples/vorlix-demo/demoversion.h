#pragma once

#include <string>

// Gives the demo program its version resource, which the library's about box shows as the host's
// version. Called once at start-up.
bool RegisterDemoVersion();
// The version text as the library reads it from the running program.
std::string GetDemoVersion();
