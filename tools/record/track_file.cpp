#include "track_file.h"

#include "shown_text.h"
#include "valdra_record_format.h"

#include <QFile>
#include <QStringList>

#include <cfloat>
#include <climits>
#include <cmath>

namespace {

// Must agree with the names in kHeader and with the cell indexes used in parseRow.
const int kColumns = 9;
const char kHeader[] = "time_ms,x,y,z,heading,short,long,voice,key";

bool readNumber(const QString& cell, const char* name, double* value, QString* problem) {
    bool ok = false;
    *value = cell.toDouble(&ok);  // C locale: "." only
    if (!ok || !std::isfinite(*value) || std::fabs(*value) > FLT_MAX) {
        *problem = QString("%1 must be a finite number (with \".\" as decimal point), not \"%2\"")
                       .arg(name, shown_text::shown(cell));
        return false;
    }
    return true;
}

bool readWhole(const QString& cell, const char* name, int lowest, int highest, int* value, QString* problem) {
    bool ok = false;
    *value = cell.toInt(&ok, 10);
    if (!ok || *value < lowest || *value > highest) {
        *problem = highest == INT_MAX ? QString("%1 must be a whole number of %2 or more, not \"%3\"")
                                            .arg(name)
                                            .arg(lowest)
                                            .arg(shown_text::shown(cell))
                                      : QString("%1 must be %2 to %3, not \"%4\"")
                                            .arg(name)
                                            .arg(lowest)
                                            .arg(highest)
                                            .arg(shown_text::shown(cell));
        return false;
    }
    return true;
}

bool isComment(const QString& line) {
    return line.isEmpty() || line.startsWith(QLatin1Char('#'));
}

}  // namespace

bool TrackFile::load(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QString("%1: cannot read: %2").arg(path, file.errorString());
        return false;
    }
    return parse(QString::fromUtf8(file.readAll()), path, error);
}

bool TrackFile::parse(const QString& text, const QString& name, QString* error) {
    rows_.clear();
    const QStringList lines = text.split(QLatin1Char('\n'));
    bool headerSeen = false;
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (isComment(line)) {
            continue;
        }
        QStringList cells = line.split(QLatin1Char(','));
        for (QString& cell : cells) {
            cell = cell.trimmed();
        }
        QString problem;
        Row row;
        if (cells.size() != kColumns) {
            problem = QString("%1 columns, expected %2 (%3)").arg(cells.size()).arg(kColumns).arg(kHeader);
        } else if (!headerSeen) {
            bool number = false;
            cells.first().toDouble(&number);
            if (number) {
                problem = QString("the first row must be the header (%1)").arg(kHeader);
            }
            headerSeen = true;
            if (problem.isEmpty()) {
                continue;
            }
        } else if (parseRow(cells, &row, &problem)) {
            if (!rows_.isEmpty() && row.timeMs < rows_.last().timeMs) {
                problem =
                    QString("time_ms %1 is before the previous row's %2").arg(row.timeMs).arg(rows_.last().timeMs);
            } else {
                rows_.append(row);
                continue;
            }
        }
        *error = QString("%1:%2: %3").arg(name).arg(i + 1).arg(problem);
        return false;
    }
    if (rows_.isEmpty()) {
        *error = QString("%1: no rows after the header").arg(name);
        return false;
    }
    return true;
}

bool TrackFile::parseRow(const QStringList& cells, Row* row, QString* problem) const {
    int time = 0;
    double x = 0;
    double y = 0;
    double z = 0;
    int heading = 0;
    int shortFrequency = 0;
    int longFrequency = 0;
    int voice = 0;
    int key = 0;
    // The || chain stops at the first bad cell from the left, so problem describes that one and
    // the later cells are not read.
    if (!readWhole(cells[0], "time_ms", 0, INT_MAX, &time, problem) || !readNumber(cells[1], "x", &x, problem) ||
        !readNumber(cells[2], "y", &y, problem) || !readNumber(cells[3], "z", &z, problem) ||
        !readWhole(cells[4], "heading", 0, INT_MAX, &heading, problem) ||
        !readWhole(cells[5], "short", 0, INT_MAX, &shortFrequency, problem) ||
        !readWhole(cells[6], "long", 0, INT_MAX, &longFrequency, problem) ||
        !readWhole(cells[7], "voice", 0, 9, &voice, problem) || !readWhole(cells[8], "key", 0, 2, &key, problem)) {
        return false;
    }
    char text[VALDRA_RECORD_MAX];
    if (valdra_format_record(text, sizeof text, x, y, z, heading, shortFrequency, longFrequency, voice, key) < 0) {
        *problem = "the row cannot be written as a record";
        return false;
    }
    // The row is filled only after every check has passed; a refused row leaves it untouched.
    row->timeMs = time;
    row->record = QString::fromLatin1(text);
    return true;
}

// Relies on rows_ being sorted by time, as the scan stops at the first later row. With rows at 0
// and 1000, 999 gives 0 and 1000 gives 1; a time past the end keeps giving the last row.
int TrackFile::rowAt(qint64 timeMs) const {
    int found = -1;
    for (int i = 0; i < rows_.size() && rows_.at(i).timeMs <= timeMs; ++i) {
        found = i;
    }
    return found;
}
