// valdra-sim: runs a scripted game session of several players, each in a process of its own
// with the built plugin loaded as the voice client loads it, on a simulated voice server,
// and reports what every player heard. The same program, started with --player, is one
// player's process (PlayerProgram): its voice client, its game and its speech.

#include "common/exit_status.h"
#include "player/player_program.h"
#include "scenario/scenario_loader.h"
#include "session/interrupt_watch.h"
#include "session/session.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {

// Looks at the raw arguments before there is any Qt application, because the two roles construct
// theirs with different arguments. Only the bare word counts, so the player's name has to follow
// as an argument of its own.
bool isPlayer(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--player") == 0) {
            return true;
        }
    }
    return false;
}

// Unlike the coordinator, a player hands Qt the real command line. process ends the program by
// itself on an option it does not know.
int runPlayer(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    QCommandLineParser parser;
    parser.addOption({"player", "", "name"});
    parser.addOption({"server", "", "name"});
    parser.process(application);
    sim::PlayerProgram player(parser.value("player"), parser.value("server"));
    // Connecting comes before exec, so a player that finds no server leaves with a status instead
    // of idling in an event loop.
    if (!player.connectToServer()) {
        std::fprintf(stderr, "cannot reach the simulator's server %s\n", qPrintable(parser.value("server")));
        return sim::exitCode(sim::ExitStatus::CouldNotRun);
    }
    return application.exec();
}

void complain(const QString& text) {
    std::fprintf(stderr, "valdra-sim: %s\n", qPrintable(text));
}

// The coordinator draws the rendered report's pictures, which needs a GUI application for its
// fonts, but never a display. It gets none of the command line: Qt's own options (-plugin
// among them) must not take ours.
std::vector<char*> offscreenArguments(char* program) {
    // Static because Qt goes on using the argument strings after this function has returned, and
    // arrays rather than literals because argv takes char pointers that are not const.
    static char platform[] = "-platform";
    static char offscreen[] = "offscreen";
    // The closing null takes the place of argv[argc]; the count handed to Qt is 3 and leaves it
    // out.
    return {program, platform, offscreen, nullptr};
}

// The application object is given only the offscreen arguments, so the parser gets the real ones
// from this list. The program's name stays in front, because QCommandLineParser skips the first
// entry.
QStringList commandLine(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    return arguments;
}

// --platform NAME for the players that name none, --platform PLAYER=NAME for one player.
bool applyPlatforms(const QStringList& values, sim::Scenario* scenario, sim::Session::Options* options) {
    static const QStringList kPlatforms{"linux", "win64", "win32"};
    for (const QString& value : values) {
        // Without an equals sign this is -1 and mid(0) takes the whole value; for "anna=win32" it
        // is 4, and mid(5) gives "win32". The platform's name is thus checked the same way in both
        // forms.
        const int equals = value.indexOf('=');
        const QString name = value.mid(equals + 1);
        if (!kPlatforms.contains(name)) {
            complain("--platform takes one of linux, win64, win32, not \"" + name + "\"");
            return false;
        }
        // A bare name sets the session's default and leaves the players alone; when several are
        // given, the last one stays.
        if (equals < 0) {
            options->platform = name;
            continue;
        }
        const int player = scenario->playerIndex(value.left(equals));
        if (player < 0) {
            complain("--platform " + value + ": \"" + value.left(equals) + "\" is not one of the scenario's players");
            return false;
        }
        scenario->players[static_cast<size_t>(player)].platform = name;
    }
    return true;
}

// The report is written only once the whole session is over: a folder it cannot go into is
// told before the session starts, not after.
bool renderFolderWritable(const QString& dir) {
    std::error_code made;
    // Missing parent folders are made too, and a folder that is already there is no error. The
    // form with an error code reports a failure through made instead of throwing.
    std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(dir).toStdString()), made);
    if (made || !QFileInfo(dir).isDir()) {
        const QString why = made ? QString::fromLocal8Bit(made.message().c_str()) : QString("not a directory");
        complain("cannot make the directory " + dir + " for --render: " + why);
        return false;
    }
    // Permissions alone do not tell whether a write succeeds, for instance on a full or read-only
    // disk, so a file is really created. The X's are replaced to give it a name not yet in use.
    QTemporaryFile probe(QDir(dir).filePath(".valdra-sim-write-check-XXXXXX"));
    // The byte may still sit in Qt's buffer after write; only the flush hands it to the system and
    // brings a failure to light.
    if (!probe.open() || probe.write("x", 1) != 1 || !probe.flush()) {
        complain("cannot write into the directory " + dir + " for --render: " + probe.errorString());
        return false;
    }
    return true;  // the probe removes itself
}

// The command line goes before the environment variable, and that before the fallback. The result
// is absolute, so it no longer depends on the current directory.
QString windowsBuild(const QString& given, const char* variable, const QString& fallback) {
    const QString dir = !given.isEmpty() ? given : qEnvironmentVariable(variable, fallback);
    return QFileInfo(dir).absoluteFilePath();
}

// Every Windows player needs its platform's module and bridge, and Wine.
bool windowsReady(const sim::Scenario& scenario, const sim::Session::Options& options) {
    for (const sim::PlayerSetup& player : scenario.players) {
        const QString platform = sim::Session::platformOf(player, options);
        if (platform == "linux") {
            continue;
        }
        // Anything but linux and win64 is looked for in the 32-bit build.
        const QString dir = platform == "win64" ? options.win64Dir : options.win32Dir;
        for (const QString& file :
             {dir + "/valdra_radio_" + platform + ".dll", dir + "/valdra_bridge_" + platform + ".exe"}) {
            if (!QFileInfo(file).isFile()) {
                complain(player.name + " runs on " + platform + ", but there is no " + file +
                         " (cross-build with cmake/toolchains/, or give --" + platform + "-build)");
                return false;
            }
        }
        // Asked only after Linux players have been passed over, so a scenario without Windows
        // players runs on a machine that has no Wine.
        if (QStandardPaths::findExecutable("wine").isEmpty()) {
            complain(player.name + " runs on " + platform + ", which needs Wine (tools/setup.sh installs it)");
            return false;
        }
    }
    return true;
}

// Works in a fixed order: command line, scenario, options, then the files and tools they need, and
// last the session. Errors in what the user gave return BadInput, and things the machine lacks
// return CouldNotRun, all before session.start(). The locals are destroyed in reverse order, so
// the session goes before the application, and the application before its runtime folder.
int runSession(int argc, char** argv) {
    // A GUI application wants a runtime folder of the user's own; give it a private one rather
    // than a warning when the session has none.
    QTemporaryDir runtime;
    // Has to happen before the application is constructed, which is when Qt looks for the folder;
    // processes started later inherit the variable. If the temporary folder could not be made, the
    // variable stays unset.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtime.isValid()) {
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    }
    // Qt keeps a reference to the count and the array, so both are locals that outlive the
    // application below.
    std::vector<char*> arguments = offscreenArguments(argv[0]);
    int count = 3;
    QGuiApplication application(count, arguments.data());
    QCoreApplication::setApplicationName("valdra-sim");
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Runs a scripted game session: every player in a process of its own with the built plugin loaded, on a "
        "simulated voice server, and reports what every player heard.\n\n"
        "Exit status:\n"
        "  0  every expectation met and no plugin left a fault\n"
        "  1  an expectation failed, a voice client died unscripted, or a plugin left a fault\n"
        "  2  a bad command line or scenario file; nothing runs\n"
        "  3  the session could not run (no plugin, no Xvfb or Wine, a player that did not start, a --render\n"
        "     folder that cannot be made or written), or its report could not be written\n"
        "  4  expectations failed while the session could not keep up: the machine was too busy, the\n"
        "     report's lag line tells by how much\n"
        "  128+N  stopped by signal N (SIGINT, SIGTERM)");
    parser.addHelpOption();
    parser.addPositionalArgument("scenario", "The scenario file (JSON), for example scenarios/default.json.");
    const QCommandLineOption json("json", "Write the report as one JSON document on standard output.");
    const QCommandLineOption x11("x11",
                                 "Give every player an X server of its own (Xvfb) and write the game's "
                                 "records onto its clipboard with xclip.");
    const QCommandLineOption quiet("quiet", "Leave out the timeline; report failed checks and the summary only.");
    const QCommandLineOption commands("commands", "Show every plugin command the players send in the timeline.");
    const QCommandLineOption plugin(
        "plugin", "The plugin to load, of interface 8 or 26 (default: the interface-26 module next to this program).",
        "file");
    const QCommandLineOption api8("api8",
                                  "Load the interface-8 module built next to this program "
                                  "(valdra_radio_linux_amd64.so), the one for the early 3.0 clients.");
    const QCommandLineOption api26("api26",
                                   "Load the interface-26 module built next to this program "
                                   "(api26/valdra_radio_linux_amd64.so); the default.");
    const QCommandLineOption seed("seed",
                                  "Draw the network's delays from this seed (a whole number) to repeat a run; "
                                  "default: a new seed every run, shown in the report.",
                                  "number");
    const QCommandLineOption render("render",
                                    "After the session, write a report into this directory: what every player "
                                    "heard (<player>.wav, 48 kHz stereo), the map (map.png), the timeline "
                                    "(timeline.png) and the page that shows them (index.html).",
                                    "dir");
    const QCommandLineOption at("at", "The rendered map's moment in ms of scenario time (default: the middle).", "ms");
    const QCommandLineOption platform("platform",
                                      "Where the players whose scenario names no platform run their module: linux "
                                      "(the default), win64 or win32 (the Windows module under Wine, behind the "
                                      "bridge); PLAYER=NAME sets one player's, over the scenario's. Repeatable.",
                                      "name");
    const QCommandLineOption win64("win64-build",
                                   "The 64-bit Windows build holding valdra_radio_win64.dll and "
                                   "valdra_bridge_win64.exe (default: $VALDRA_WIN64_BUILD, else win64/ next to "
                                   "this program).",
                                   "dir");
    const QCommandLineOption win32("win32-build",
                                   "The 32-bit Windows build holding valdra_radio_win32.dll and "
                                   "valdra_bridge_win32.exe (default: $VALDRA_WIN32_BUILD, else win32/ next to "
                                   "this program).",
                                   "dir");
    parser.addOptions({json, x11, quiet, commands, plugin, api8, api26, seed, render, at, platform, win64, win32});
    // parse hands an error back, where process would end the program with status 1, which here
    // means a failed expectation.
    if (!parser.parse(commandLine(argc, argv))) {
        complain(parser.errorText());
        return sim::exitCode(sim::ExitStatus::BadInput);
    }
    // Comes before the scenario is asked for, so --help works alone. showHelp ends the program and
    // does not return.
    if (parser.isSet("help")) {
        parser.showHelp(0);
    }
    if (parser.positionalArguments().size() != 1) {
        complain("give one scenario file; see --help");
        return sim::exitCode(sim::ExitStatus::BadInput);
    }
    bool seedRead = true;
    // Base 10 refuses forms such as 0x10, and letters, a negative number or one beyond 64 bits
    // clear seedRead. Without the option the seed is drawn from 0 to 999999999, so it has nine
    // digits at most.
    const quint64 seedValue = parser.isSet(seed) ? parser.value(seed).toULongLong(&seedRead, 10)
                                                 : QRandomGenerator::system()->bounded(1000000000u);
    if (!seedRead) {
        complain("--seed needs a whole number from 0 on, not \"" + parser.value(seed) + "\"");
        return sim::exitCode(sim::ExitStatus::BadInput);
    }
    bool atRead = true;
    // -1 stands for no --at; it cannot be mistaken for a given moment, as those start at 0.
    const double atMs = parser.isSet(at) ? parser.value(at).toDouble(&atRead) : -1;
    // Written as a negated comparison because a NaN is neither below 0 nor at least 0: atMs < 0
    // would let "nan" through.
    if (!atRead || (parser.isSet(at) && !(atMs >= 0))) {
        complain("--at needs a time in ms from 0 on, not \"" + parser.value(at) + "\"");
        return sim::exitCode(sim::ExitStatus::BadInput);
    }
    if (parser.isSet(at) && !parser.isSet(render)) {
        complain("--at is the rendered map's moment: give --render DIR with it");
        return sim::exitCode(sim::ExitStatus::BadInput);
    }
    sim::Scenario scenario;
    QString error;
    if (!sim::ScenarioLoader::load(parser.positionalArguments().first(), &scenario, &error)) {
        // The loader's error can span several lines; each gets the program's name in front.
        for (const QString& line : error.split('\n')) {
            complain(line);
        }
        return sim::exitCode(sim::ExitStatus::BadInput);
    }
    // Waits until the scenario is loaded, as its duration is not known earlier. The very end is
    // allowed: with 60000 ms, 60000 passes and 60001 does not. An infinite moment is turned down
    // here as well.
    if (parser.isSet(at) && atMs > scenario.durationMs) {
        complain(QString("--at %1 is after the end of the session at %2 ms: give a moment from 0 to %2")
                     .arg(parser.value(at))
                     .arg(scenario.durationMs));
        return sim::exitCode(sim::ExitStatus::BadInput);
    }
    sim::Session::Options options;
    options.program = QCoreApplication::applicationFilePath();
    // Gives 1 or 0 so that the sum counts the options used: --api8 together with --api26 makes 2
    // and is refused.
    const auto given = [&parser](const QCommandLineOption& option) { return parser.isSet(option) ? 1 : 0; };
    if (given(plugin) + given(api8) + given(api26) > 1) {
        complain("give one of --plugin, --api8 and --api26");
        return sim::exitCode(sim::ExitStatus::BadInput);
    }
    // The interface-26 module unless another is asked for: it is the one every current client installs.
    const QString builtDir = QCoreApplication::applicationDirPath();
    // A path given with --plugin is relative to the current directory, the built-in ones to the
    // program's own folder, so the default is found wherever the program is started from.
    options.pluginPath = parser.isSet(plugin) ? QFileInfo(parser.value(plugin)).absoluteFilePath()
                         : parser.isSet(api8) ? builtDir + "/valdra_radio_linux_amd64.so"
                                              : builtDir + "/api26/valdra_radio_linux_amd64.so";
    options.x11 = parser.isSet(x11);
    options.quiet = parser.isSet(quiet);
    options.json = parser.isSet(json);
    options.commands = parser.isSet(commands);
    options.seed = seedValue;
    // Empty without --render, which the folder check below takes as no report wanted.
    options.renderDir = parser.value(render);
    options.renderAtMs = atMs;
    // Changes the scenario's players in place, so it has to run before windowsReady, which decides
    // by their platforms what must be installed.
    if (!applyPlatforms(parser.values(platform), &scenario, &options)) {
        return sim::exitCode(sim::ExitStatus::BadInput);
    }
    options.win64Dir = windowsBuild(parser.value(win64), "VALDRA_WIN64_BUILD", builtDir + "/win64");
    options.win32Dir = windowsBuild(parser.value(win32), "VALDRA_WIN32_BUILD", builtDir + "/win32");
    options.wineRun = VALDRA_WINE_RUN;
    if (!windowsReady(scenario, options)) {
        return sim::exitCode(sim::ExitStatus::CouldNotRun);
    }
    // Tests only that a file is there; whether it loads as a plugin is not known yet.
    if (!QFileInfo(options.pluginPath).isFile()) {
        complain("no plugin at " + options.pluginPath +
                 " (build the target valdra_radio or valdra_radio26, or give --plugin)");
        return sim::exitCode(sim::ExitStatus::CouldNotRun);
    }
    if (options.x11) {
        // Both tools are searched for on the PATH, and only with --x11, so other runs do without
        // them.
        for (const char* tool : {"Xvfb", "xclip"}) {
            if (QStandardPaths::findExecutable(tool).isEmpty()) {
                complain(QString("--x11 needs %1, which is not installed (tools/setup.sh installs it)").arg(tool));
                return sim::exitCode(sim::ExitStatus::CouldNotRun);
            }
        }
    }
    // The last of the checks, because it can leave something behind: a run refused for another
    // reason has not created the folder.
    if (!options.renderDir.isEmpty() && !renderFolderWritable(options.renderDir)) {
        return sim::exitCode(sim::ExitStatus::CouldNotRun);
    }
    sim::Session session(scenario, options);
    // Queued, so that a finish emitted before exec is running waits for the event loop. A direct
    // call to exit at that point would have no effect, and the loop would then run on.
    QObject::connect(&session, &sim::Session::finished, &application, &QCoreApplication::exit, Qt::QueuedConnection);
    sim::InterruptWatch interrupts;
    QObject::connect(&interrupts, &sim::InterruptWatch::interrupted, &application, [](int signal) {
        complain("interrupted; stopping the players");
        // Ends the event loop with this value, which exec below returns: SIGINT is signal 2 and
        // gives 130, SIGTERM is 15 and gives 143.
        QCoreApplication::exit(128 + signal);
    });
    // Starts only once both connections stand, so an early finish or interrupt already has its
    // handler.
    if (!session.start()) {
        return sim::exitCode(sim::ExitStatus::CouldNotRun);
    }
    // Returns what ended the loop: the status the session finished with, or 128 plus the signal.
    return application.exec();
}

}  // namespace

int main(int argc, char** argv) {
    // The role is settled before either branch makes its QGuiApplication, since a process can have
    // only one at a time.
    return isPlayer(argc, argv) ? runPlayer(argc, argv) : runSession(argc, argv);
}
