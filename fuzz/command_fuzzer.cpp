// Arbitrary peer command texts through ts3plugin_onPluginCommandEvent, from peers in the
// channel, a stranger, the own id and any id, interleaved with game records, talk events,
// voice-channel events, idle timeouts, events of another connection and reconnects.
#include "fuzz_application.h"
#include "fuzz_input.h"
#include "fuzz_script.h"
#include "fuzz_session.h"

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    startFuzzApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    FuzzSession session(FuzzSession::setupFrom(input.byte()));
    FuzzScript script(input, session);
    while (!input.empty()) {
        script.commandStep();
    }
    return 0;
}
