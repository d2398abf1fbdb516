// The library as shipped: its dynamic symbol table, and the built module loaded with dlopen
// and driven as the voice client drives it.

#include "first_record_calls.h"
#include "loaded_plugin.h"
#include "player/client/sim_audio.h"
#include "valdra_version.h"  // the version this build carries

#include <QClipboard>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QRegularExpression>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

// Two views of the built module are checked here. The symbol tests run nm through dynamicSymbols
// and compare names with fixed lists, without loading the module. The others load a fresh copy
// through LoadedPlugin, call its entry points and compare the recorded client calls, the audio
// counts and the log with what is expected. takeCalls hands over the calls made since it was last
// asked, so a check covers one step and the order of steps matters. Clipboard records are the
// probe for the controller, and writeClipboard pumps the event loop so that their effect can be
// checked at once.
struct Symbol {
    char type;
    std::string name;  // with its version, "strlen@GLIBC_2.2.5", when it has one
};

// The module's dynamic symbols as nm lists them; the options select which.
std::vector<Symbol> dynamicSymbols(const std::string& options) {
    // popen passes the command to a shell, so the module's path is quoted to survive blanks in it.
    const std::string command = std::string(VALDRA_NM) + " -D " + options + " '" + VALDRA_MODULE_PATH + "'";
    std::vector<Symbol> symbols;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        ADD_FAILURE() << "cannot run " << command;
        return symbols;
    }
    std::string output;
    char buffer[4096];
    // Collects the whole output before it is split, so a line that straddles two 4096-byte blocks
    // stays in one piece.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        output.append(buffer, n);
    }
    // A failing nm fails the test here; otherwise its empty output would look like a module
    // without symbols.
    EXPECT_EQ(pclose(pipe), 0) << command;
    std::istringstream lines(output);
    // "0000000000004540 T ts3plugin_apiVersion" or "                 U strlen@GLIBC_2.2.5";
    // demangled names contain blanks, so the name is the rest of the line.
    static const QRegularExpression line(QStringLiteral("^(?:[0-9a-f]+)? +([A-Za-z]) (.+)$"));
    for (std::string text; std::getline(lines, text);) {
        const QRegularExpressionMatch match = line.match(QString::fromStdString(text));
        if (match.hasMatch()) {
            symbols.push_back(Symbol{match.captured(1).at(0).toLatin1(), match.captured(2).toStdString()});
        } else if (!text.empty()) {
            // A line the pattern does not know is reported instead of dropped, since a dropped
            // symbol could hide an unexpected export or dependency.
            ADD_FAILURE() << "unreadable nm line: " << text;
        }
    }
    return symbols;
}

bool hasVersion(const std::string& name, const std::vector<std::string>& versionPrefixes) {
    const size_t at = name.rfind('@');
    if (at == std::string::npos) {
        return false;
    }
    const std::string version = name.substr(at + 1);
    return std::any_of(versionPrefixes.begin(), versionPrefixes.end(), [&version](const std::string& prefix) {
        // compare stops at the end of a version shorter than the prefix and then reports a
        // difference, so short names need no length check.
        return version.compare(0, prefix.size(), prefix) == 0;
    });
}

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

void writeClipboard(const std::string& text) {
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
    // Work that the change has queued runs here, before the caller takes the calls.
    QCoreApplication::processEvents();
}

// A controller destroyed while connected asks for the status, then goes idle.
const Calls kTeardownCalls = [] {
    // The order counts, because the tests compare the whole list: the status question comes first,
    // then the calls for going idle.
    Calls calls = {"hostConnectionStatus(1)"};
    calls.insert(calls.end(), kGoingIdleCalls.begin(), kGoingIdleCalls.end());
    return calls;
}();

TEST(ShippedLibrary, ExportsExactlyTheFourteenEntryPoints) {
    std::vector<std::string> names;
    for (const Symbol& symbol : dynamicSymbols("--defined-only")) {
        // 'T' is a global symbol in the code section, so an exported variable or a weak function
        // fails even if its name is on the list.
        EXPECT_EQ(symbol.type, 'T') << symbol.name;
        names.push_back(symbol.name);
    }
    // Sorting makes nm's order irrelevant. The names stay in a vector, so a name listed twice
    // would still show as a difference.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{
                         "ts3plugin_apiVersion",
                         "ts3plugin_author",
                         "ts3plugin_currentServerConnectionChanged",
                         "ts3plugin_description",
                         "ts3plugin_init",
                         "ts3plugin_name",
                         "ts3plugin_onConnectStatusChangeEvent",
                         "ts3plugin_onFMODChannelCreatedEvent",
                         "ts3plugin_onPluginCommandEvent",
                         "ts3plugin_onTalkStatusChangeEvent",
                         "ts3plugin_registerPluginCommandID",
                         "ts3plugin_setFunctionPointers",
                         "ts3plugin_shutdown",
                         "ts3plugin_version",
                     }));
}

// Everything the module needs comes from Qt, the C and C++ runtime, or the voice client's
// audio library.
TEST(ShippedLibrary, NeedsOnlyQtTheRuntimeAndTheAudioOperations) {
    const std::vector<std::string> runtimeVersions = {"Qt_5", "GLIBC_", "GLIBCXX_", "CXXABI_", "GCC_"};
    // Weak references the C runtime's start files leave in every shared object.
    const std::set<std::string> startFileReferences = {"__gmon_start__", "_ITM_deregisterTMCloneTable",
                                                       "_ITM_registerTMCloneTable"};
    std::set<std::string> audioOperations;
    for (const Symbol& symbol : dynamicSymbols("--undefined-only --demangle")) {
        if (startsWith(symbol.name, "FMOD::")) {
            audioOperations.insert(symbol.name);
            continue;
        }
#ifdef VALDRA_SANITIZE
        // The sanitizer runtime stands in for much of the C and C++ runtime, unversioned.
        if (symbol.name.find('@') == std::string::npos) {
            continue;
        }
#endif
        // The C++ runtime linked into the module leaves weak references to the transactional
        // memory library, which only its transaction clones call: none where that library is
        // not loaded.
        const bool transactional =
            startsWith(symbol.name, "_ITM_") || startsWith(symbol.name, "transaction clone for ");
        const bool allowed = hasVersion(symbol.name, runtimeVersions) ||
                             (symbol.type == 'w' && (startFileReferences.count(symbol.name) != 0 || transactional));
        EXPECT_TRUE(allowed) << "unexpected undefined symbol: " << symbol.type << " " << symbol.name;
    }
    EXPECT_EQ(audioOperations, (std::set<std::string>{
                                   "FMOD::Channel::addDSP(FMOD::DSP*, FMOD::DSPConnection**)",
                                   "FMOD::Channel::setPaused(bool)",
                                   "FMOD::Channel::setVolume(float)",
                                   "FMOD::Channel::stop()",
                                   "FMOD::DSP::release()",
                                   "FMOD::DSP::remove()",
                                   "FMOD::DSP::setParameter(int, float)",
                                   "FMOD::Sound::release()",
                                   "FMOD::System::createDSPByType(FMOD_DSP_TYPE, FMOD::DSP**)",
                                   "FMOD::System::createSound(char const*, unsigned int, FMOD_CREATESOUNDEXINFO*, "
                                   "FMOD::Sound**)",
                                   "FMOD::System::playDSP(FMOD_CHANNELINDEX, FMOD::DSP*, bool, FMOD::Channel**)",
                                   "FMOD::System::playSound(FMOD_CHANNELINDEX, FMOD::Sound*, bool, FMOD::Channel**)",
                               }));
}

TEST(ShippedLibrary, AnswersItsNameAndBuildVersion) {
    LoadedPlugin plugin("information");
    ASSERT_TRUE(plugin.library.loaded()) << plugin.library.error();
    sim::PluginLibrary& library = plugin.library;

    // The client asks before it hands over its table, and again afterwards.
    for (bool tableGiven : {false, true}) {
        SCOPED_TRACE(tableGiven ? "after the table" : "before the table");
        if (tableGiven) {
            library.setFunctionPointers(plugin.client.functions());
        }
        EXPECT_STREQ(library.name(), "Valdra radio TS plugin");
        EXPECT_STREQ(library.description(), "Valdra radio");
        EXPECT_EQ(library.apiVersion(), 8);
        const std::string author = library.author();
        EXPECT_FALSE(author.empty());
        EXPECT_EQ(library.author(), author);

        // The commit's version and nothing of the build's time or place: two builds of one commit are alike.
        EXPECT_STREQ(library.version(), VALDRA_VERSION);
    }
    EXPECT_EQ(plugin.client.calls(), Calls{}) << "the information entry points ask the client nothing";
}

// The controller cannot be seen from outside the module; what shows it is the clipboard:
// a record is read only while a controller exists.
TEST(ShippedLibrary, ControllerLivesFromStatus4ToStatus0) {
    LoadedPlugin plugin("lifecycle");
    ASSERT_TRUE(plugin.library.loaded()) << plugin.library.error();
    sim::PluginLibrary& library = plugin.library;

    plugin.start(0);
    EXPECT_EQ(plugin.takeCalls(), (Calls{"hostCurrentConnection()", "hostConnectionStatus(1)"}));
    // The first number differs from record to record in this test, so no step depends on the same
    // text being noticed twice.
    writeClipboard("[brix_ts3](0;0;0;0){0;0;0;0}[/brix_ts3]");
    EXPECT_EQ(plugin.takeCalls(), Calls{});

    for (int status : {1, 2, 3}) {
        SCOPED_TRACE(status);
        // The simulated client's status and the event are kept in step, so the module finds the
        // same value whether it uses the event or asks.
        plugin.client.setStatus(1, status);
        library.onConnectStatusChangeEvent(1, status, 0);
        writeClipboard("[brix_ts3](" + std::to_string(status) + ";0;0;0){0;0;0;0}[/brix_ts3]");
        EXPECT_EQ(plugin.takeCalls(), Calls{});
    }

    plugin.client.setStatus(1, 4);
    library.onConnectStatusChangeEvent(1, 4, 0);
    // Creating the controller makes no client calls by itself; the calls come with the first
    // record.
    EXPECT_EQ(plugin.takeCalls(), Calls{});
    writeClipboard("[brix_ts3](4;0;0;0){0;0;0;0}[/brix_ts3]");
    EXPECT_EQ(plugin.takeCalls(), kFirstRecordCalls);
    EXPECT_EQ(plugin.client.channelOf(1), plugin.gameChannel);

    // A repeated status 4 leaves the running controller alone. A replacement would show here as
    // teardown calls.
    library.onConnectStatusChangeEvent(1, 4, 0);
    EXPECT_EQ(plugin.takeCalls(), Calls{});

    library.onConnectStatusChangeEvent(2, 0, 0);  // any connection's status 0 ends it
    EXPECT_EQ(plugin.takeCalls(), kTeardownCalls);
    // Teardown undoes what the first record did: the own client returns from the game's channel to
    // the lobby, and the sounds and DSPs are released.
    EXPECT_EQ(plugin.client.channelOf(1), plugin.lobby);
    EXPECT_EQ(sim::audio().liveSounds(), 0);
    EXPECT_EQ(sim::audio().liveDsps(), 0);
    writeClipboard("[brix_ts3](5;0;0;0){0;0;0;0}[/brix_ts3]");
    // The simulated status of connection 1 is still 4 here, so it is the missing controller, not
    // the status, that leaves the record unread.
    EXPECT_EQ(plugin.takeCalls(), Calls{});

    library.onConnectStatusChangeEvent(1, 4, 0);
    writeClipboard("[brix_ts3](6;0;0;0){0;0;0;0}[/brix_ts3]");
    // The full list of first-record calls comes again, so nothing is carried over from the
    // controller that was destroyed.
    EXPECT_EQ(plugin.takeCalls(), kFirstRecordCalls) << "a fresh controller";

    library.shutdown();
    EXPECT_EQ(plugin.takeCalls(), kTeardownCalls);
    writeClipboard("[brix_ts3](7;0;0;0){0;0;0;0}[/brix_ts3]");
    EXPECT_EQ(plugin.takeCalls(), Calls{});
    // Counted after shutdown but before the module is unloaded, so memory the client handed out
    // must have been given back by then.
    EXPECT_EQ(plugin.client.liveAllocations(), 0u);
    EXPECT_TRUE(plugin.client.faults().empty());
    EXPECT_TRUE(sim::audio().faults().empty());
}

// "FILE:LINE TS3 function return CODE", where LINE holds the call that failed.
TEST(ShippedLibrary, WritesTheFailureLogLine) {
    LoadedPlugin plugin("log");
    ASSERT_TRUE(plugin.library.loaded()) << plugin.library.error();
    plugin.start(4);
    plugin.client.addClient(12, plugin.lobby);

    std::ifstream source(std::string(VALDRA_SOURCE_DIR) + "/src/core/plugin/client_events.cpp");
    std::vector<std::string> sourceLines;
    for (std::string line; std::getline(source, line);) {
        sourceLines.push_back(line);
    }
    ASSERT_FALSE(sourceLines.empty());

    for (unsigned int code : {5u, 1792u}) {
        SCOPED_TRACE(code);
        plugin.client.clearLog();
        plugin.client.failSlot("hostOwnClientId", code, 1);
        plugin.library.onPluginCommandEvent(1, "valdra_radio", "12:abc");
        ASSERT_EQ(plugin.client.log().size(), 1u);
        const sim::LogLine& line = plugin.client.log().front();
        const QRegularExpression form(QStringLiteral("^ts3plugin:([1-9][0-9]*) TS3 function return %1$").arg(code));
        const QRegularExpressionMatch match = form.match(QString::fromStdString(line.message));
        ASSERT_TRUE(match.hasMatch()) << line.message;
        EXPECT_EQ(line.severity, 1);
        EXPECT_EQ(line.channel, "");
        EXPECT_EQ(line.logId, 0u);
        const size_t number = match.captured(1).toULong();
        ASSERT_LE(number, sourceLines.size());
        EXPECT_NE(sourceLines[number - 1].find("ownClientId("), std::string::npos)
            << "line " << number << ": " << sourceLines[number - 1];
    }
}

}  // namespace
