#pragma once
// Interface 26's table of the null host: the same null slots as interface 8's
// (bench/null_host.h), so that the plugin and its floor pay the same for every host call.

#include "api26/host_table.h"

namespace bench {

// The connection lists the own client and the peers of setListedPeers, as benchHostTable().
api26::HostTable benchHostTable26();

}  // namespace bench
