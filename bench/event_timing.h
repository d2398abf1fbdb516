#pragma once
// Times one event per benchmark iteration, with the host calls and heap blocks it makes.

#include "allocation_counter.h"
#include "null_host.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

namespace bench {

// Host calls and heap blocks per event, shown beside each figure.
class EventCounters {
public:
    void start() {
        calls -= hostCallCount();
        allocations -= allocationCount();
    }
    void stop() {
        calls += hostCallCount();
        allocations += allocationCount();
    }
    void report(benchmark::State& state) const {
        const auto perEvent = benchmark::Counter::kAvgIterations;
        state.counters["host_calls"] = benchmark::Counter(static_cast<double>(calls), perEvent);
        state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations), perEvent);
    }

private:
    uint64_t calls = 0;
    uint64_t allocations = 0;
};

// Runs the event in a loop with the automatic timer.
template <typename Event>
void timeEvents(benchmark::State& state, Event event) {
    EventCounters counters;
    counters.start();
    long index = 0;
    for (auto _ : state) {
        event(++index);
    }
    counters.stop();
    counters.report(state);
}

// For events whose input must be put in place first (the clipboard): only the event counts.
template <typename Prepare, typename Event>
void timeEventsAfter(benchmark::State& state, Prepare prepare, Event event) {
    EventCounters counters;
    long index = 0;
    for (auto _ : state) {
        prepare(++index);
        counters.start();
        const auto start = std::chrono::steady_clock::now();
        event(index);
        const auto end = std::chrono::steady_clock::now();
        counters.stop();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    counters.report(state);
}

}  // namespace bench
