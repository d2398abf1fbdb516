/*
 * Turns numbers into report text by printing fixed decimals first and then trimming or correcting
 * the result.
 */
#include "common/number_text.h"

#include <cmath>

namespace sim {

QString numberText(double value, int decimals) {
    QString text = QString::number(value, 'f', decimals);
    // Without a decimal point nothing is trimmed, or 100 would shrink to 1; 2.500 becomes 2.5 and
    // 3.000 becomes 3.
    if (text.contains('.')) {
        while (text.endsWith('0')) {
            text.chop(1);
        }
        if (text.endsWith('.')) {
            text.chop(1);
        }
    }
    // A small negative such as -0.0001 prints as -0.000 with three decimals and is trimmed to -0.
    return text == "-0" ? "0" : text;
}

QString pointText(double x, double y, double z, int decimals) {
    return QString("(%1, %2, %3)").arg(numberText(x, decimals), numberText(y, decimals), numberText(z, decimals));
}

QString secondsText(double ms) {
    // Less than half a millisecond shows as zero anyway; passing a plain 0.0 keeps a negative one
    // from printing as -0.000.
    return QString::number(std::abs(ms) < 0.5 ? 0.0 : ms / 1000.0, 'f', 3);
}

QString radioName(const QString& radio) {
    return radio == "short" ? "the short-range radio" : radio == "long" ? "the long-range radio" : "a radio";
}

QString counted(long long count, const QString& singular, const QString& plural) {
    return QString("%1 %2").arg(count).arg(count == 1 ? singular : plural.isEmpty() ? singular + "s" : plural);
}

}  // namespace sim
