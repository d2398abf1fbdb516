#pragma once
// The interface-8 client's table as the entry points handed it over.

#include "api8/host_functions.h"
#include "host/host.h"

namespace api8 {

extern HostFunctions hostFunctions;

// Own-client variables, by the numbers the client gives them.
constexpr int kFlagTalking = 4;
constexpr int kFlagInputDeactivated = 10;

}  // namespace api8
