#pragma once
// The commands the voice server took in, a bar for each second of the session, as an SVG
// drawing for the session page: drawn by the browser inside the page, with no file and no
// style of its own (the page's policy lets no inline style run).

#include <QString>

#include <vector>

namespace sim {

class TrafficChart {
public:
    static constexpr const char* kBarColour = "#3a7bd5";
    static constexpr const char* kBusiestColour = "#c0392b";

    // perSecond: the commands of each second from 0; busiest: the most in any one second,
    // wherever it starts, drawn as a dashed line across the bars.
    static QString svg(const std::vector<long long>& perSecond, long long busiest);

private:
    static long long scaleTop(long long most);
    static int tickStep(size_t seconds);
    static QString barsSvg(const std::vector<long long>& perSecond, long long top);
    static QString axesSvg(size_t seconds, long long top);
    static QString busiestSvg(long long busiest, long long top);
};

}  // namespace sim
