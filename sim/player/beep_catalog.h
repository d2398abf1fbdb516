#pragma once
// Tells which beep a sound the plugin created is, by comparing its bytes with the
// project's beep files (compiled into the simulator as well).

#include <QString>

#include <vector>

namespace sim {

class BeepCatalog {
public:
    BeepCatalog();

    // "long-start", "long-end", "short-end", or "unknown".
    QString identify(const std::vector<unsigned char>& bytes) const;
    // "the end beep of the long-range radio" and so on.
    static QString describe(const QString& beep);

private:
    struct Entry {
        QString name;
        QByteArray bytes;
    };
    std::vector<Entry> entries_;
};

}  // namespace sim
