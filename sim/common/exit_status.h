#pragma once
// The simulator's exit status, as its --help lists it (a signal N stops it with 128 + N).

namespace sim {

enum class ExitStatus {
    Passed = 0,       // every expectation met and no plugin left a fault
    Failed = 1,       // an expectation failed, a voice client died unscripted, or a plugin left a fault
    BadInput = 2,     // a bad command line or scenario file; nothing runs
    CouldNotRun = 3,  // the session could not run, or its report could not be written
    FellBehind = 4,   // expectations failed while the session could not keep up
};

constexpr int exitCode(ExitStatus status) {
    return static_cast<int>(status);
}

}  // namespace sim
