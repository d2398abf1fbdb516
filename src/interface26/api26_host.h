#pragma once
// The interface-26 client's table as the entry points copied it, and the module's one mixer,
// which the client's audio thread reaches through the voice callbacks.

#include "api26/host_table.h"
#include "host/host.h"
#include "mixer/radio_mixer.h"

namespace api26 {

extern HostTable hostTable;

RadioMixer& mixer();

}  // namespace api26
