/*
 * Turns a beep name into words for the checker's sentences; the match is exact, so any other text,
 * even an empty one, gives "an unknown sound".
 */
#include "scenario/beep_names.h"

namespace sim {

QString describeBeep(const QString& beep) {
    if (beep == "long-start") {
        return "the start beep of the long-range radio";
    }
    if (beep == "long-end") {
        return "the end beep of the long-range radio";
    }
    if (beep == "short-end") {
        return "the end beep of the short-range radio";
    }
    if (beep == "none") {
        return "no beep";
    }
    if (beep == "any") {
        return "a beep";
    }
    return "an unknown sound";
}

}  // namespace sim
