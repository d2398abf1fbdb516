#pragma once
// Prints Google Benchmark's usual console table and, at the end, one line per event: the
// fixed part and the part per peer (or per unit of input) of the plugin and of its floor,
// fitted over the counts measured, their ratios and whether the target is met.
//
// An event "record" is measured by the benchmarks "record/plugin" and "record/floor", each
// over the same counts ("record/plugin/peers:16"). Of repeated runs the fastest counts (the
// "min" statistic, which the suite adds to every benchmark): it is the one least disturbed by
// the rest of the machine.

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace bench {

enum class Target {
    none,                // the fixed part only, reported against its floor
    perUnitWithin3x,     // the plugin's per-unit part at most 3 times the floor's
    independentOfCount,  // the plugin's fitted cost at the largest count within 10 % of that at the smallest
    linearInSize,        // the plugin's cost per unit the same at every size, within 50 %
};

struct EventFamily {
    std::string name;
    std::string title;
    std::string unit;   // what the count counts: "peer", "KiB"
    std::string units;  // the same in the plural: "peers", "KiB"
    Target target;
};

// A straight line through the measured points, cost = fixed + perUnit * count (ns).
struct Fit {
    double fixed = 0;
    double perUnit = 0;
    bool measured = false;
};

class SummaryReporter;
using SummaryEpilogue = std::function<void(const SummaryReporter&, std::ostream&)>;

// Registered once per event by the suite; the summary lists them in this order.
void describeEvent(const EventFamily& family);
// Printed after the table (the share of a core computed from the figures).
void setSummaryEpilogue(SummaryEpilogue epilogue);
// Registers a benchmark with the "min" statistic the summary reads, run at each count as
// argument argName; with a null argName, once without argument.
benchmark::internal::Benchmark* registerMeasured(const std::string& name,
                                                 std::function<void(benchmark::State&)> function, const char* argName,
                                                 const std::vector<long>& counts);

class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;
    void printSummary(std::ostream& out) const;

    // The fastest time per iteration in ns of "<name>/<side>" at each count.
    const std::map<long, double>* times(const std::string& name, const std::string& side) const;
    Fit fit(const std::string& name, const std::string& side) const;

private:
    void printEvent(std::ostream& out, const EventFamily& family) const;

    std::vector<Run> table;
    std::map<std::string, std::map<long, double>> fastest;
};

}  // namespace bench
