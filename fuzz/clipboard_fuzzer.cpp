// Arbitrary clipboard texts fed to a running plugin whose connection is established: the
// first byte picks the user's setup, the rest is a script of clipboard writes (any bytes,
// as Latin-1, UTF-8 or UTF-16) between peers transmitting and the game stopping.
#include "fuzz_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    runFuzzScript(data, size, &FuzzScript::clipboardStep);
    return 0;
}
