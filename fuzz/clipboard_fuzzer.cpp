// Arbitrary clipboard texts fed to a running plugin whose connection is established: the
// first byte picks the user's setup, the rest is a script of clipboard writes (any bytes,
// as Latin-1, UTF-8 or UTF-16) between peers transmitting and the game stopping.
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
        script.clipboardStep();
    }
    return 0;
}
