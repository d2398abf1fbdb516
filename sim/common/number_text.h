#pragma once
// Numbers and names as the simulator's report writes them: numbers short, without trailing zeros.

#include <QString>

namespace sim {

QString numberText(double value, int decimals = 3);
QString pointText(double x, double y, double z, int decimals = 2);  // "(0, -5.33, 0)"
QString secondsText(double ms);                                     // "12.345"
QString radioName(const QString& radio);
// "1 player", "2 players"; the plural is the singular with "s" unless given.
QString counted(long long count, const QString& singular,
                const QString& plural = QString());  // "short", "long": "the short-range radio", ...; else "a radio"

}  // namespace sim
