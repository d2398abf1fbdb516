#pragma once
// The per-instance function tables of the simulated clients: table k forwards every typed
// slot to the client registered under index k, every other slot aborts naming itself.

#include "api26/host_table.h"
#include "host_functions.h"

namespace sim {

class SimClient;

// Registers the client under a free index and returns it; aborts when none is free.
int claimHostTable(SimClient* client);
void releaseHostTable(int index);
// The table whose trampolines reach the client registered under index.
HostFunctions hostTable(int index);
api26::HostTable hostTable26(int index);

}  // namespace sim
