#pragma once
// What the session's pictures share: their lettering, their ink and the steps of their scales.

#include <QColor>
#include <QFont>

namespace sim {

extern const QColor kInk;

QFont labelFont(int pixels, bool bold = false);

// The smallest 1, 2 or 5 times a power of ten that is not below this; the pictures' scales
// step by it. 1 for anything not above zero.
double roundStep(double atLeast);

}  // namespace sim
