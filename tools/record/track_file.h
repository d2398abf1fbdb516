#pragma once
// A track for `valdra-record feed`: CSV with a header row, then one row per state change,
// "time_ms,x,y,z,heading,short,long,voice,key". Each row holds from its time until the next
// row's; the last row marks the end of the track.

#include <QString>
#include <QVector>

class TrackFile {
public:
    struct Row {
        qint64 timeMs = 0;
        QString record;  // the clipboard line for the row's state
    };

    // Reads the file; false with *error set ("track.csv:4: voice must be 0 to 9, not \"12\"").
    bool load(const QString& path, QString* error);
    // The same from text already read; name is used in messages.
    bool parse(const QString& text, const QString& name, QString* error);

    const QVector<Row>& rows() const { return rows_; }
    qint64 durationMs() const { return rows_.isEmpty() ? 0 : rows_.last().timeMs; }
    // The row in force at a time from the start of the track; -1 before the first row.
    int rowAt(qint64 timeMs) const;

private:
    bool parseRow(const QStringList& cells, Row* row, QString* problem) const;

    QVector<Row> rows_;
};
