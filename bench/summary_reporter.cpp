/*
 * Collects benchmark runs while the library executes them, then prints one ordered table and, on
 * request, compares each event's plugin with its floor. ReportRuns stores the rows and the lowest
 * time per benchmark and count; Finalize sorts and prints the rows. printSummary needs those
 * times, so it comes after the run: for each described event it fits a line through the times of
 * both sides and judges the target. The events and the epilogue are shared by the whole program,
 * not held by a reporter.
 */
#include "summary_reporter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace bench {

namespace {

// Built on first use, since events are described from initialisers of globals in other source
// files, which may run before this file's own.
std::vector<EventFamily>& events() {
    static std::vector<EventFamily> list;
    return list;
}

SummaryEpilogue& epilogue() {
    static SummaryEpilogue function;
    return function;
}

// "peers:16" -> 16; a benchmark without argument has count 0.
long countOf(const std::string& args) {
    // The last colon decides where the number starts; without a colon the text is read from its
    // beginning, so "16" gives 16 too.
    const size_t colon = args.rfind(':');
    return args.empty() ? 0 : std::strtol(args.c_str() + (colon == std::string::npos ? 0 : colon + 1), nullptr, 10);
}

// The multiplier is the number of units in a second: 30 us becomes 30 / 1e6 * 1e9 = 30000 ns.
double nanoseconds(const benchmark::BenchmarkReporter::Run& run) {
    return run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9;
}

std::string duration(double ns) {
    char text[32];
    // The unit goes by magnitude because a fitted part can be negative: -2500 gives "-2.50 us".
    if (std::abs(ns) >= 1e6) {
        std::snprintf(text, sizeof text, "%.2f ms", ns / 1e6);
    } else if (std::abs(ns) >= 1e3) {
        std::snprintf(text, sizeof text, "%.2f us", ns / 1e3);
    } else {
        std::snprintf(text, sizeof text, "%.1f ns", ns);
    }
    return text;
}

std::string ratio(double plugin, double floor) {
    char text[32];
    // Catches negative slopes and the zeros of a Fit that was not measured, as well as a true
    // zero.
    if (floor <= 0.05) {
        return "-";
    }
    std::snprintf(text, sizeof text, "%.2f", plugin / floor);
    return text;
}

double fastestOf(const std::vector<double>& values) {
    return *std::min_element(values.begin(), values.end());
}

std::string row(const std::string& a, const std::string& b, const std::string& c, const std::string& d,
                const std::string& e, const std::string& f) {
    char text[256];
    std::snprintf(text, sizeof text, "%-42s %-16s %10s %10s %7s  %s\n", a.c_str(), b.c_str(), c.c_str(), d.c_str(),
                  e.c_str(), f.c_str());
    return text;
}

}  // namespace

void describeEvent(const EventFamily& family) {
    events().push_back(family);
}

void setSummaryEpilogue(SummaryEpilogue function) {
    epilogue() = std::move(function);
}

benchmark::internal::Benchmark* registerMeasured(const std::string& name,
                                                 std::function<void(benchmark::State&)> function, const char* argName,
                                                 const std::vector<long>& counts) {
    benchmark::internal::Benchmark* b = benchmark::RegisterBenchmark(name.c_str(), std::move(function));
    // ReportRuns looks for this statistic by its name, so the two strings must stay equal.
    b->ComputeStatistics("min", fastestOf);
    if (argName != nullptr) {
        // The name ends up in the run's arguments as "peers:16", the form countOf takes apart.
        b->ArgName(argName);
        for (long count : counts) {
            b->Arg(count);
        }
    }
    return b;
}

void SummaryReporter::ReportRuns(const std::vector<Run>& runs) {
    // Of repeated runs only the fastest is shown: one row per benchmark.
    std::vector<Run> shown;
    for (const Run& run : runs) {
        if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "min") {
            shown.push_back(run);
        }
    }
    // A batch without a "min" aggregate, such as one of single runs, goes into the table whole.
    const std::vector<Run>& rows = shown.empty() ? runs : shown;
    table.insert(table.end(), rows.begin(), rows.end());
    for (const Run& run : runs) {
        // Single runs, or their "min" when only aggregates are reported.
        const bool fastestRun = run.run_type == Run::RT_Aggregate && run.aggregate_name == "min";
        // Other aggregates must not compete for the lowest time: a standard deviation of 1 us
        // would beat runs of 30 us. A failed run is left out here but keeps its row in the table.
        if ((run.run_type != Run::RT_Iteration && !fastestRun) || run.error_occurred) {
            continue;
        }
        auto& byCount = fastest[run.run_name.function_name];
        const long count = countOf(run.run_name.args);
        const double ns = nanoseconds(run);
        const auto known = byCount.find(count);
        if (known == byCount.end() || ns < known->second) {
            byCount[count] = ns;
        }
    }
}

void SummaryReporter::Finalize() {
    // Repetitions may come interleaved; the table keeps the order in which the suite lists them.
    std::stable_sort(table.begin(), table.end(), [](const Run& a, const Run& b) {
        return a.family_index != b.family_index ? a.family_index < b.family_index
                                                : a.per_family_instance_index < b.per_family_instance_index;
    });
    if (!table.empty()) {
        // The base class is named because the override would only append the rows to the table
        // again.
        ConsoleReporter::ReportRuns(table);
    }
    ConsoleReporter::Finalize();
}

// Joins "record" and "plugin" to the key "record/plugin". The map returned belongs to the
// reporter; null means that no usable run was reported.
const std::map<long, double>* SummaryReporter::times(const std::string& name, const std::string& side) const {
    const auto found = fastest.find(name + "/" + side);
    return found == fastest.end() ? nullptr : &found->second;
}

Fit SummaryReporter::fit(const std::string& name, const std::string& side) const {
    Fit line;
    const std::map<long, double>* points = times(name, side);
    if (points == nullptr || points->empty()) {
        return line;
    }
    line.measured = true;
    // One point gives no slope, so its whole time counts as fixed and perUnit stays 0.
    if (points->size() == 1) {
        line.fixed = points->begin()->second;
        return line;
    }
    // Least squares.
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const auto& point : *points) {
        const double x = static_cast<double>(point.first);
        n += 1, sx += x, sy += point.second, sxx += x * x, sxy += x * point.second;
    }
    // Two or more distinct counts keep the divisor above zero. For (0, 100) and (10, 200) the
    // slope is (2 * 2000 - 10 * 300) / (2 * 100 - 100) = 10 and the fixed part (300 - 10 * 10) / 2
    // = 100.
    line.perUnit = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    line.fixed = (sy - line.perUnit * sx) / n;
    return line;
}

void SummaryReporter::printSummary(std::ostream& out) const {
    if (events().empty()) {
        return;
    }
    out << "\nEach event against its floor (fastest of the repetitions; parts fitted over the counts)\n\n"
        << row("event", "part", "plugin", "floor", "ratio", "target");
    for (const EventFamily& family : events()) {
        printEvent(out, family);
    }
    // An unset std::function tests false, so the epilogue is optional; it runs last and can query
    // times() and fit().
    if (epilogue()) {
        epilogue()(*this, out);
    }
}

void SummaryReporter::printEvent(std::ostream& out, const EventFamily& family) const {
    const Fit plugin = fit(family.name, "plugin");
    const Fit floor = fit(family.name, "floor");
    if (!plugin.measured) {
        return;
    }
    // A measured fit implies that times() found a map with at least one point, which the uses of
    // begin() and rbegin() below rely on.
    const std::map<long, double>& points = *times(family.name, "plugin");
    if (family.target == Target::linearInSize) {
        // Far from zero the fitted fixed part is only noise; the largest input says more.
        const long largest = points.rbegin()->first;
        const std::map<long, double>* floorPoints = times(family.name, "floor");
        // points.end() only fills in the type when the floor has no map; floorKnown tests the
        // pointer first and never compares it.
        const auto floorAtLargest = floorPoints != nullptr ? floorPoints->find(largest) : points.end();
        const bool floorKnown = floorPoints != nullptr && floorAtLargest != floorPoints->end();
        out << row(family.title, "at " + std::to_string(largest) + " " + family.units,
                   duration(points.rbegin()->second), floorKnown ? duration(floorAtLargest->second) : "-",
                   floorKnown ? ratio(points.rbegin()->second, floorAtLargest->second) : "-", "");
    } else {
        out << row(family.title, "fixed", duration(plugin.fixed), floor.measured ? duration(floor.fixed) : "-",
                   ratio(plugin.fixed, floor.fixed), "");
    }
    if (family.target == Target::none) {
        return;
    }
    std::string verdict;
    char text[128];
    switch (family.target) {
        case Target::perUnitWithin3x: {
            // A flat or falling floor line gives no base for a factor and counts as not met. With
            // a floor of 10 ns per unit, 25 ns passes and 31 ns does not.
            const bool met = floor.perUnit > 0 && plugin.perUnit <= 3 * floor.perUnit;
            verdict = std::string("<= 3 x floor: ") + (met ? "met" : "NOT MET");
            break;
        }
        case Target::independentOfCount: {
            // Read off the fitted line, which every count measured contributes to.
            const double largest = static_cast<double>(points.rbegin()->first);
            const double smallest = static_cast<double>(points.begin()->first);
            // With 1000 ns fixed and 0.05 ns per unit, counts 0 and 1024 give 1051.2 / 1000 =
            // 1.051, which is met.
            const double growth =
                (plugin.fixed + plugin.perUnit * largest) / (plugin.fixed + plugin.perUnit * smallest);
            std::snprintf(text, sizeof text, "%.0f vs %.0f %s: x%.3f, within 10 %%: %s", largest, smallest,
                          family.units.c_str(), growth, std::fabs(growth - 1) <= 0.10 ? "met" : "NOT MET");
            verdict = text;
            break;
        }
        case Target::linearInSize: {
            // Cost per unit between the two smallest and between the two largest sizes.
            auto first = points.begin();
            auto second = std::next(first);
            auto last = std::prev(points.end());
            auto beforeLast = std::prev(last);
            // Differences cancel the fixed cost. Sizes 16, 128 and 1024 compare the stretch 16 to
            // 128 with 128 to 1024: rises of 1120 and 10752 ns are 10 and 12 ns per unit, a change
            // of 1.20. The stretches differ only from three sizes on.
            const double early = (second->second - first->second) / (second->first - first->first);
            const double late = (last->second - beforeLast->second) / (last->first - beforeLast->first);
            const double change = late / early;
            // The bounds are reciprocal, 1.5 and about 0.67, so a slope that falls is judged as
            // strictly as one that rises.
            std::snprintf(text, sizeof text, "per %s, large vs small sizes: x%.2f, linear: %s", family.unit.c_str(),
                          change, change <= 1.5 && change >= 1 / 1.5 ? "met" : "NOT MET");
            verdict = text;
            break;
        }
        case Target::none:
            break;
    }
    // The blank title marks a second row of the same event. Its figures are the slopes fitted over
    // all counts, even where the verdict was read from the end stretches.
    out << row("", "per " + family.unit, duration(plugin.perUnit), floor.measured ? duration(floor.perUnit) : "-",
               ratio(plugin.perUnit, floor.perUnit), verdict);
}

}  // namespace bench
