/*
 * Gives the pictures one ink colour, one label font sized in pixels, and round steps for their
 * scales.
 */
#include "report/picture_style.h"

#include <cmath>

namespace sim {

const QColor kInk(32, 32, 32);

QFont labelFont(int pixels, bool bold) {
    QFont font("DejaVu Sans");
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

double roundStep(double atLeast) {
    // Written as a negation so that NaN lands here too.
    if (!(atLeast > 0) || !std::isfinite(atLeast)) {
        return 1;
    }
    const double power = std::pow(10.0, std::floor(std::log10(atLeast)));
    for (double factor : {1.0, 2.0, 5.0, 10.0}) {
        // 30 has power 10, skips 10 and 20, and gives 50; the tolerance absorbs rounding in the
        // power.
        if (factor * power >= atLeast * (1 - 1e-9)) {
            return factor * power;
        }
    }
    return 10 * power;
}

}  // namespace sim
