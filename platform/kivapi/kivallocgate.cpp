// The run-time library's own containers take their blocks through the client API's failure
// switch, so that a test that makes the nth allocation fail reaches them too.

#include "platform/kivapi/kivalloc.h"
#include "platform/ncmn/gnalloc.h"

namespace {

// Installed when the client API library is loaded, before any of its callers runs.
[[maybe_unused]] const GNAllocationGate g_previousGate = GNSetAllocationGate(&KivApiAllowAllocation);

}  // namespace
