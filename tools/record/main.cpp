// valdra-record: what the plugin reads from a clipboard text, and a game's records written
// onto the X clipboard from a track file.
//
//   valdra-record check [TEXT | -]                  what the plugin reads from TEXT (or standard input)
//   valdra-record check --clipboard                 the same for the X clipboard's current text
//   valdra-record feed TRACK [--loop] [--rate HZ]   writes TRACK's records onto the X clipboard
//   valdra-record [COMMAND] --help                  the usage of the tool or of one command
#include "clipboard_feeder.h"
#include "record_report.h"
#include "shown_text.h"
#include "track_file.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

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

const char kCheckUsage[] =
    "usage: valdra-record check [TEXT | -]\n"
    "       valdra-record check --clipboard\n"
    "       valdra-record check -- TEXT\n"
    "Prints what the plugin reads from TEXT: the record and what each of its values means, or where\n"
    "and why the first candidate is not a record. \"-\" or no TEXT reads standard input, --clipboard\n"
    "the X clipboard's current text (on the display in DISPLAY); after \"--\" TEXT is checked even\n"
    "when it starts with \"-\".\n"
    "exit status: 0 the text holds a record; 1 it holds none; 2 bad command line or standard input\n"
    "             not readable; 3 no X display to read the clipboard from (--clipboard).\n";

const char kFeedUsage[] =
    "usage: valdra-record feed TRACK [--loop] [--rate HZ]\n"
    "Writes the records of TRACK (CSV: time_ms,x,y,z,heading,short,long,voice,key, with that header\n"
    "row) onto the X clipboard of the display in DISPLAY, HZ times a second (default 10, from 0.1 to\n"
    "1000), until the last row's time; --loop starts again from the first row then, until stopped.\n"
    "exit status: 0 the track was written to its end; 2 bad command line or track file; 3 no X\n"
    "             display.\n";

const char kToolUsage[] =
    "usage: valdra-record check [TEXT | - | --clipboard]\n"
    "       valdra-record feed TRACK [--loop] [--rate HZ]\n"
    "       valdra-record [COMMAND] --help\n"
    "check: prints what the plugin reads from TEXT (standard input for \"-\" or no TEXT, the X\n"
    "       clipboard for --clipboard); exit 0 when it holds a record, 1 when not.\n"
    "feed:  writes the records of TRACK onto the X clipboard as a game does, until the track's end.\n"
    "exit status: 0 done (check: the text holds a record); 1 check: it holds none; 2 bad command\n"
    "             line or input file; 3 no X display. \"valdra-record COMMAND --help\" tells more.\n";

bool asksForHelp(const char* argument) {
    const QString text = QString::fromLocal8Bit(argument);
    return text == "--help" || text == "-h";
}

// The command's arguments, after its name, ask for its usage.
bool asksForHelp(int argc, char** argv) {
    for (int i = 2; i < argc && QString::fromLocal8Bit(argv[i]) != "--"; ++i) {
        if (asksForHelp(argv[i])) {
            return true;
        }
    }
    return false;
}

int help(const char* usageText) {
    std::fputs(usageText, stdout);
    return 0;
}

int usage(const QString& problem, const char* usageText) {
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "valdra-record: %s\n", problem.toLocal8Bit().constData());
    }
    std::fputs(usageText, stderr);
    return kUsage;
}

// Standard input that cannot be read: exit status 2, as a bad command line, without the usage.
int unreadableInput(const QString& why) {
    std::fprintf(stderr, "valdra-record: cannot read standard input%s\n",
                 why.isEmpty() ? "" : (": " + why).toLocal8Bit().constData());
    return kUsage;
}

int report(const QString& text) {
    const RecordReport result(text);
    std::fputs(result.text().toUtf8().constData(), stdout);
    return result.hasRecord() ? 0 : 1;
}

// The X clipboard through Qt's own platform plugin, as the voice client reads it. Qt aborts when
// the only platform it is given cannot start, so offscreen stands behind it and openedDisplay()
// tells which one started.
bool chooseDisplay() {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fputs("valdra-record: no X display (DISPLAY is not set)\n", stderr);
        return false;
    }
    qputenv("QT_QPA_PLATFORM", "xcb;offscreen");
    return true;
}

// Qt's own lines while it starts its platform ("could not connect to display", the platform
// plugin it could not load): the tool says in one line of its own what went wrong.
void dropMessage(QtMsgType, const QMessageLogContext&, const QString&) {}

class QuietStart {
public:
    QuietStart() : previous_(qInstallMessageHandler(dropMessage)) {}
    ~QuietStart() { qInstallMessageHandler(previous_); }
    QuietStart(const QuietStart&) = delete;
    QuietStart& operator=(const QuietStart&) = delete;

private:
    QtMessageHandler previous_;
};

// The application on the display chosen, started without Qt's lines.
class DisplayApplication {
public:
    DisplayApplication(int& argc, char** argv) : quiet_(std::make_unique<QuietStart>()), app_(argc, argv) {
        quiet_.reset();
    }
    QGuiApplication& app() { return app_; }

private:
    std::unique_ptr<QuietStart> quiet_;
    QGuiApplication app_;
};

bool openedDisplay() {
    if (QGuiApplication::platformName() == "xcb") {
        return true;
    }
    std::fprintf(stderr, "valdra-record: cannot open the X display \"%s\"\n", qgetenv("DISPLAY").constData());
    return false;
}

int checkClipboard(int argc, char** argv) {
    if (!chooseDisplay()) {
        return kNoDisplay;
    }
    DisplayApplication display(argc, argv);
    if (!openedDisplay()) {
        return kNoDisplay;
    }
    return report(QGuiApplication::clipboard()->text(QClipboard::Clipboard));
}

int checkStandardInput() {
    // A closed standard input (<&-) is no empty text: it is none at all.
    QFile in;
    if (fcntl(STDIN_FILENO, F_GETFD) == -1 || !in.open(stdin, QIODevice::ReadOnly)) {
        return unreadableInput(QString());
    }
    const QByteArray text = in.readAll();
    if (in.error() != QFileDevice::NoError) {
        return unreadableInput(in.errorString());
    }
    return report(QString::fromUtf8(text));
}

int check(int argc, char** argv) {
    if (asksForHelp(argc, argv)) {
        return help(kCheckUsage);
    }
    QStringList arguments;
    for (int i = 2; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    const bool literal = !arguments.isEmpty() && arguments.first() == "--";
    if (literal) {
        arguments.removeFirst();
    }
    if (arguments.size() > 1 || (literal && arguments.isEmpty())) {
        return usage("check takes one text", kCheckUsage);
    }
    const QString argument = arguments.isEmpty() ? QString("-") : arguments.first();
    if (literal) {
        return report(argument);
    }
    if (argument == "--clipboard") {
        return checkClipboard(argc, argv);
    }
    if (argument == "-") {
        return checkStandardInput();
    }
    if (argument.startsWith("-")) {
        return usage("unknown option " + shown_text::shown(argument) +
                         " (to check a text that starts with \"-\", give -- before it)",
                     kCheckUsage);
    }
    return report(argument);
}

int feed(int argc, char** argv) {
    if (asksForHelp(argc, argv)) {
        return help(kFeedUsage);
    }
    QString path;
    bool loop = false;
    double rate = kDefaultRateHz;
    for (int i = 2; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument == "--loop") {
            loop = true;
        } else if (argument == "--rate" && i + 1 < argc) {
            bool ok = false;
            rate = QString::fromLocal8Bit(argv[++i]).toDouble(&ok);
            if (!ok || !(rate >= kLowestRateHz && rate <= kHighestRateHz)) {
                return usage("--rate takes a number of writes per second from 0.1 to 1000", kFeedUsage);
            }
        } else if (argument.startsWith("--") || !path.isEmpty()) {
            return usage("unexpected argument " + shown_text::shown(argument), kFeedUsage);
        } else {
            path = argument;
        }
    }
    if (path.isEmpty()) {
        return usage("feed needs a track file", kFeedUsage);
    }
    TrackFile track;
    QString error;
    if (!track.load(path, &error)) {
        std::fprintf(stderr, "valdra-record: %s\n", error.toLocal8Bit().constData());
        return kUsage;
    }
    if (!chooseDisplay()) {
        return kNoDisplay;
    }
    DisplayApplication display(argc, argv);
    if (!openedDisplay()) {
        return kNoDisplay;
    }
    ClipboardFeeder feeder(track, loop, rate);
    QObject::connect(&feeder, SIGNAL(finished()), &display.app(), SLOT(quit()));
    feeder.start();
    return display.app().exec();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return usage(QString(), kToolUsage);
    }
    if (asksForHelp(argv[1])) {
        return help(kToolUsage);
    }
    const QString command = QString::fromLocal8Bit(argv[1]);
    if (command == "check") {
        return check(argc, argv);
    }
    if (command == "feed") {
        return feed(argc, argv);
    }
    return usage("unknown command " + shown_text::shown(command), kToolUsage);
}
