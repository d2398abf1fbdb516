#pragma once
// Writes a track's records onto the X clipboard at a fixed rate, as a game's script does, and
// keeps the clipboard's ownership (served from the event loop) while it runs.

#include "track_file.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class ClipboardFeeder : public QObject {
    Q_OBJECT

public:
    ClipboardFeeder(const TrackFile& track, bool loop, double rateHz);

    void start();

signals:
    void finished();

private slots:
    void tick();

private:
    void write(int row, qint64 elapsedMs);

    const TrackFile& track;
    const bool loop;
    QTimer timer;
    QElapsedTimer clock;
    QString lastWritten;
    bool ending = false;
};
