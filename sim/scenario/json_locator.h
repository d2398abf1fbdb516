#pragma once
// Finds the line on which each top-level field and each element of the top-level arrays of a
// JSON text starts, so that a message about "duration" or "timeline[3]" can name its line.

#include <QByteArray>
#include <QHash>
#include <QString>

#include <vector>

namespace sim {

class JsonLocator {
public:
    explicit JsonLocator(const QByteArray& text);

    // The line (from 1) of element index of the top-level array key; 0 when unknown.
    int line(const QString& key, int index) const;
    // The line (from 1) of the top-level field key; 0 when unknown.
    int keyLine(const QString& key) const { return keyLines_.value(key, 0); }
    // The line and column (from 1) of a byte offset.
    static void position(const QByteArray& text, int offset, int* line, int* column);

private:
    QHash<QString, std::vector<int>> lines_;
    QHash<QString, int> keyLines_;
};

}  // namespace sim
