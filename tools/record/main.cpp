// valdra-record: what the plugin reads from a clipboard text, and a game's records written
// onto the X clipboard from a track file.
//
//   valdra-record check [TEXT | -]                  what the plugin reads from TEXT (or standard input)
//   valdra-record check --clipboard                 the same for the X clipboard's current text
//   valdra-record feed TRACK [--loop] [--rate HZ]   writes TRACK's records onto the X clipboard
#include "clipboard_feeder.h"
#include "record_report.h"
#include "track_file.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

namespace {

// Also returned when standard input can't be opened or the track won't load, which keeps those
// failures apart from the 1 that check returns for a text without a record.
const int kUsage = 2;
const int kNoDisplay = 3;
const double kDefaultRateHz = 10.0;
// ClipboardFeeder rounds 1000 / rate to whole milliseconds, so these limits give timer intervals
// from 10000 ms down to 1 ms.
const double kLowestRateHz = 0.1;
const double kHighestRateHz = 1000.0;

const char kUsageText[] =
    "usage: valdra-record check [TEXT | -]\n"
    "       valdra-record check --clipboard\n"
    "       valdra-record feed TRACK [--loop] [--rate HZ]\n"
    "check: prints what the plugin reads from TEXT (standard input for \"-\" or no TEXT, the X\n"
    "       clipboard for --clipboard); exit 0 when it holds a record, 1 when not.\n"
    "feed:  writes the records of TRACK (CSV: time_ms,x,y,z,heading,short,long,voice,key, with\n"
    "       that header row) onto the X clipboard HZ times a second (default 10) until the\n"
    "       last row's time; --loop starts again from the first row then.\n";

// A null problem prints the usage text alone. The exit code is returned so that callers can end
// with a single return statement.
int usage(const char* problem) {
    if (problem != nullptr) {
        std::fprintf(stderr, "valdra-record: %s\n", problem);
    }
    std::fputs(kUsageText, stderr);
    return kUsage;
}

int report(const QString& text) {
    const RecordReport result(text);
    std::fputs(result.text().toUtf8().constData(), stdout);
    return result.hasRecord() ? 0 : 1;
}

// The X clipboard through Qt's own platform plugin, as the voice client reads it.
bool openDisplay() {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fputs("valdra-record: no X display (DISPLAY is not set)\n", stderr);
        return false;
    }
    // Qt picks its platform plugin while QGuiApplication is constructed, so this has to run first.
    // It replaces any value the caller's environment had.
    qputenv("QT_QPA_PLATFORM", "xcb");
    return true;
}

int check(int argc, char** argv) {
    // The program name and the command count too, so 3 means one text.
    if (argc > 3) {
        return usage("check takes one text");
    }
    // Without a text the argument becomes "-", which shares the standard input branch below.
    const QString argument = argc == 3 ? QString::fromLocal8Bit(argv[2]) : QString("-");
    if (argument == "--clipboard") {
        if (!openDisplay()) {
            return kNoDisplay;
        }
        QGuiApplication app(argc, argv);
        return report(QGuiApplication::clipboard()->text(QClipboard::Clipboard));
    }
    if (argument == "-") {
        QFile in;
        if (!in.open(stdin, QIODevice::ReadOnly)) {
            return usage("cannot read standard input");
        }
        // Reads until end of input and decodes as UTF-8, while a text on the command line is
        // decoded in the local 8-bit encoding.
        return report(QString::fromUtf8(in.readAll()));
    }
    return report(argument);
}

int feed(int argc, char** argv) {
    QString path;
    bool loop = false;
    double rate = kDefaultRateHz;
    for (int i = 2; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument == "--loop") {
            loop = true;
        } else if (argument == "--rate" && i + 1 < argc) {
            bool ok = false;
            // Steps past the value so the loop doesn't take it for the track. A trailing --rate
            // without a value falls through to the unexpected argument branch.
            rate = QString::fromLocal8Bit(argv[++i]).toDouble(&ok);
            // The range test is negated as a whole so that NaN, for which both comparisons are
            // false, is refused too.
            if (!ok || !(rate >= kLowestRateHz && rate <= kHighestRateHz)) {
                return usage("--rate takes a number of writes per second from 0.1 to 1000");
            }
        } else if (argument.startsWith("--") || !path.isEmpty()) {
            return usage(qPrintable("unexpected argument " + argument));
        } else {
            path = argument;
        }
    }
    if (path.isEmpty()) {
        return usage("feed needs a track file");
    }
    // The feeder keeps a reference to the track, so the track is declared first and outlives it.
    // Loading before the display check reports a bad file even without a display.
    TrackFile track;
    QString error;
    if (!track.load(path, &error)) {
        std::fprintf(stderr, "valdra-record: %s\n", qPrintable(error));
        return kUsage;
    }
    if (!openDisplay()) {
        return kNoDisplay;
    }
    QGuiApplication app(argc, argv);
    ClipboardFeeder feeder(track, loop, rate);
    // Connected before start(), which writes at once. The signal comes from a later timer tick,
    // inside exec(); with --loop it is never emitted and the program runs until stopped from
    // outside.
    QObject::connect(&feeder, SIGNAL(finished()), &app, SLOT(quit()));
    feeder.start();
    return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return usage(nullptr);
    }
    const QString command = QString::fromLocal8Bit(argv[1]);
    if (command == "check") {
        return check(argc, argv);
    }
    if (command == "feed") {
        return feed(argc, argv);
    }
    return usage(qPrintable("unknown command " + command));
}
