#pragma once
// Finds the line on which each element of the top-level arrays of a JSON text starts, so
// that a message about "timeline[3]" can name its line as well.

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
    // The line and column (from 1) of a byte offset.
    static void position(const QByteArray& text, int offset, int* line, int* column);

private:
    QHash<QString, std::vector<int>> lines_;
};

}  // namespace sim
