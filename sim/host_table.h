#pragma once
// The per-instance function tables of the simulated clients: table k forwards every typed
// slot to the client registered under index k, every other slot aborts naming itself.

#include "host_functions.h"

namespace sim {

class SimClient;

// Registers the client under a free index and returns it; aborts when none is free.
int claimHostTable(SimClient* client);
void releaseHostTable(int index);
// The table whose trampolines reach the client registered under index.
HostFunctions hostTable(int index);

}  // namespace sim
