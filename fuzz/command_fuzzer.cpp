// Arbitrary peer command texts through ts3plugin_onPluginCommandEvent, from peers in the
// channel, a stranger, the own id and any id, interleaved with game records, talk events,
// voice-channel events, idle timeouts, events of another connection and reconnects.
#include "fuzz_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    runFuzzScript(data, size, &FuzzScript::commandStep);
    return 0;
}
