#include "clipboard_feeder.h"

#include <QClipboard>
#include <QGuiApplication>

#include <cmath>
#include <cstdio>

ClipboardFeeder::ClipboardFeeder(const TrackFile& track, bool loop, double rateHz) : track(track), loop(loop) {
    timer.setInterval(static_cast<int>(std::lround(1000.0 / rateHz)));
    timer.setTimerType(Qt::PreciseTimer);
    connect(&timer, SIGNAL(timeout()), this, SLOT(tick()));
}

void ClipboardFeeder::start() {
    clock.start();
    timer.start();
    tick();
}

void ClipboardFeeder::tick() {
    if (ending) {
        // The last record was up for one period, long enough for the clipboard's readers.
        timer.stop();
        emit finished();
        return;
    }
    const qint64 elapsed = clock.elapsed();
    const qint64 duration = track.durationMs();
    if (!loop && elapsed >= duration) {
        write(track.rows().size() - 1, elapsed);
        ending = true;
        return;
    }
    // Looping, the last row's time is the first row's again.
    const qint64 trackTime = loop && duration > 0 ? elapsed % duration : elapsed;
    const int row = track.rowAt(trackTime);
    if (row >= 0) {
        write(row, elapsed);
    }
}

void ClipboardFeeder::write(int row, qint64 elapsedMs) {
    const QString& record = track.rows().at(row).record;
    // Written on every tick, changed or not: each write is a change of owner that the
    // plugin sees, and it keeps the plugin from going idle.
    QGuiApplication::clipboard()->setText(record, QClipboard::Clipboard);
    if (record != lastWritten) {
        std::printf("%9.3f s  %s\n", elapsedMs / 1000.0, record.toLatin1().constData());
        std::fflush(stdout);
        lastWritten = record;
    }
}
