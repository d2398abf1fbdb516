#include "player/beep_catalog.h"

#include <QFile>

#include <cstring>

namespace sim {

BeepCatalog::BeepCatalog() {
    const std::pair<const char*, const char*> files[] = {{"long-start", ":/simulator/beep_in_long.wav"},
                                                         {"long-end", ":/simulator/rbt_long.wav"},
                                                         {"short-end", ":/simulator/rbt_short.wav"}};
    for (const auto& file : files) {
        QFile resource(file.second);
        if (resource.open(QIODevice::ReadOnly)) {
            entries_.push_back({file.first, resource.readAll()});
        }
    }
}

QString BeepCatalog::identify(const std::vector<unsigned char>& bytes) const {
    for (const Entry& entry : entries_) {
        if (static_cast<size_t>(entry.bytes.size()) == bytes.size() &&
            std::memcmp(entry.bytes.constData(), bytes.data(), bytes.size()) == 0) {
            return entry.name;
        }
    }
    return "unknown";
}

QString BeepCatalog::describe(const QString& beep) {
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
