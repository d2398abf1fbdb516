#pragma once
// One clock for every process of a session: the system's monotonic clock, in milliseconds.
// Its zero is the same in all processes of the machine, so times can travel in messages.

namespace sim {

double monotonicMs();

}  // namespace sim
