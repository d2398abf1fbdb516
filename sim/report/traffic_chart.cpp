/*
 * Builds the SVG text of a bar chart from counts per second. svg picks a round top for the scale,
 * then joins the bars, the axes and the dashed line of the busiest second. All three use that one
 * top and the same plot area, 930 by 160 units inside the margins, so bars, labels and line agree
 * in height. SVG paints in the order of the text, so the line lies over the bars.
 */
#include "report/traffic_chart.h"

#include "common/number_text.h"

#include <algorithm>

namespace sim {

namespace {

constexpr double kWidth = 1000;
constexpr double kHeight = 220;
constexpr double kLeft = 60;
constexpr double kRight = 10;
constexpr double kTop = 24;
constexpr double kBottom = 36;
constexpr double kPlotWidth = kWidth - kLeft - kRight;
constexpr double kPlotHeight = kHeight - kTop - kBottom;
constexpr size_t kMostTicks = 10;
constexpr const char* kFont = "font-family=\"DejaVu Sans, sans-serif\" font-size=\"13\" fill=\"#333\"";

QString coordinate(double value) {
    return numberText(value, 1);
}

// SVG's y grows downwards, so an amount of 0 lies on the base at 184 and the top amount at 24: 50
// of 200 gives 24 + 160 * 0.75 = 144. The top must not be 0.
double yOf(long long amount, long long top) {
    return kTop + kPlotHeight * (1.0 - static_cast<double>(amount) / static_cast<double>(top));
}

}  // namespace

// 1, 2 or 5 times a power of ten, at or above the most: the scale ends on a round number.
long long TrafficChart::scaleTop(long long most) {
    // A most of 37 passes 1, 2, 5, 10 and 20 and stops at 50; 50 itself stays 50.
    for (long long power = 1;; power *= 10) {
        for (long long step : {1, 2, 5}) {
            if (step * power >= most) {
                return step * power;
            }
        }
    }
}

int TrafficChart::tickStep(size_t seconds) {
    for (int step : {1, 2, 5, 10, 15, 30, 60, 120, 300, 600}) {
        // The division drops the remainder: 95 seconds give 19 steps of 5, too many, then 9 steps
        // of 10, so the step is 10.
        if (seconds / static_cast<size_t>(step) <= kMostTicks) {
            return step;
        }
    }
    return static_cast<int>(seconds / kMostTicks) + 1;
}

QString TrafficChart::barsSvg(const std::vector<long long>& perSecond, long long top) {
    const double width = kPlotWidth / static_cast<double>(perSecond.size());
    // Up to 232 bars are wider than 4 units and stand 1 unit apart; with more seconds the bars
    // touch, as the gap would take too much of their width.
    const double gap = width > 4 ? 1 : 0;
    QString bars;
    for (size_t second = 0; second < perSecond.size(); ++second) {
        if (perSecond[second] == 0) {
            continue;
        }
        const double y = yOf(perSecond[second], top);
        bars += QString(
                    "<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"%5\" data-second=\"%6\" "
                    "data-commands=\"%7\"/>\n")
                    .arg(coordinate(kLeft + width * static_cast<double>(second) + gap / 2), coordinate(y),
                         coordinate(width - gap), coordinate(kTop + kPlotHeight - y), kBarColour)
                    .arg(second)
                    .arg(perSecond[second]);
    }
    return bars;
}

QString TrafficChart::axesSvg(size_t seconds, long long top) {
    const QString base = coordinate(kTop + kPlotHeight);
    QString axes = QString("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%2\" stroke=\"#333\"/>\n")
                       .arg(coordinate(kLeft), base, coordinate(kLeft + kPlotWidth));
    axes += QString("<line x1=\"%1\" y1=\"%2\" x2=\"%1\" y2=\"%3\" stroke=\"#333\"/>\n")
                .arg(coordinate(kLeft), coordinate(kTop), base);
    axes += QString("<text x=\"%1\" y=\"%2\" text-anchor=\"end\" %3>%4</text>\n")
                .arg(coordinate(kLeft - 6), coordinate(kTop + 5), kFont)
                .arg(top);
    axes += QString("<text x=\"%1\" y=\"%2\" text-anchor=\"end\" %3>0</text>\n")
                .arg(coordinate(kLeft - 6), coordinate(kTop + kPlotHeight + 5), kFont);
    const int step = tickStep(seconds);
    // The end of the last second gets a label too when the step meets it: 30 seconds take a step
    // of 5, with labels from 0 to 30.
    for (size_t second = 0; second <= seconds; second += static_cast<size_t>(step)) {
        const double x = kLeft + kPlotWidth * static_cast<double>(second) / static_cast<double>(seconds);
        axes += QString("<text x=\"%1\" y=\"%2\" text-anchor=\"middle\" %3>%4 s</text>\n")
                    .arg(coordinate(x), coordinate(kTop + kPlotHeight + 18), kFont)
                    .arg(second);
    }
    return axes;
}

QString TrafficChart::busiestSvg(long long busiest, long long top) {
    const QString y = coordinate(yOf(busiest, top));
    return QString(
               "<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%2\" stroke=\"%4\" stroke-width=\"2\" "
               "stroke-dasharray=\"8 5\"/>\n"
               "<text x=\"%3\" y=\"%5\" text-anchor=\"end\" %6>busiest second: %7</text>\n")
        .arg(coordinate(kLeft), y, coordinate(kLeft + kPlotWidth), kBusiestColour, coordinate(yOf(busiest, top) - 6),
             kFont)
        .arg(counted(busiest, "command"));
}

QString TrafficChart::svg(const std::vector<long long>& givenPerSecond, long long busiest) {
    // An empty list becomes one second without commands, since the largest element, the bar width
    // and the tick positions all need at least one second.
    const std::vector<long long> perSecond = givenPerSecond.empty() ? std::vector<long long>{0} : givenPerSecond;
    // The busiest second may start in the middle of a bar's second and so be higher than every
    // bar, hence it counts for the scale too.
    const long long most = std::max(busiest, *std::max_element(perSecond.begin(), perSecond.end()));
    const long long top = scaleTop(std::max(most, 1LL));
    return QString(
               "<svg class=\"traffic\" viewBox=\"0 0 %1 %2\" width=\"%1\" "
               "height=\"%2\" role=\"img\" aria-label=\"Commands the server took in, each second\">\n")
               .arg(kWidth)
               .arg(kHeight) +
           barsSvg(perSecond, top) + axesSvg(perSecond.size(), top) + busiestSvg(busiest, top) + "</svg>\n";
}

}  // namespace sim
