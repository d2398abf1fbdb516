#include "shown_text.h"

namespace shown_text {

QString shown(const QString& text) {
    if (text.size() <= kLongestWhole) {
        return text;
    }
    // A character beyond the basic plane is not cut in half.
    const int start = text.at(kShownStart - 1).isHighSurrogate() ? kShownStart - 1 : kShownStart;
    return text.left(start) + QString::fromUtf8("\u2026 (%1 bytes)").arg(text.toUtf8().size());
}

}  // namespace shown_text
