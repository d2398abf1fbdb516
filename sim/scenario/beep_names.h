#pragma once
// The beeps a scenario names ("long-start", "long-end", "short-end", "none", "any") in words.

#include <QString>

namespace sim {

// "the end beep of the long-range radio" and so on.
QString describeBeep(const QString& beep);

}  // namespace sim
