// The settings window of the interface-26 module on Linux, driven as a player drives it: the
// shipped module loaded with dlopen into a Qt Widgets application on a real X display (Xvfb,
// tests/library/with_xvfb.sh), its window opened through ts3plugin_configure with the
// client's widget as parent, the fields filled with key presses, OK, Apply and Cancel clicked.
// What it wrote is read back with QSettings, the rest of a hand-written file compared line by
// line, and the running game's radio heard in its new ear in the mixer's output.

#include "api26/plugin_exports.h"
#include "player/client/plugin_library26.h"
#include "player/client/sim_client.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// settingsWindows() compares this exactly, so it must follow any change of the window's title.
const char kTitle[] = "Valdra radio settings";
// Position 0;0;0 and heading 0, then short frequency 45, long frequency 32, voice level 1 and key
// 0. The 32 is what kTransmit5 answers.
const char kFirstRecord[] = "[brix_ts3](0;0;0;0){45;32;1;0}[/brix_ts3]";
// Peer 5, 2500 units away, transmits on the long-range set's 32.
const char kTransmit5[] = "5:KX::position{2500;0;0;0}|KX::startTransmit{32,10000}";
// Each of these overrides its key in the settings file. SetUp and TearDown clear them all, so
// neither the shell that starts the tests nor an earlier test can change what a test sees; a new
// variable belongs in this list too.
const char* const kVariables[] = {"VALDRA_CHANNEL_PATH",       "VALDRA_CHANNEL_PASSWORD", "VALDRA_SHORT_RADIO_EAR",
                                  "VALDRA_SHORT_RADIO_VOLUME", "VALDRA_LONG_RADIO_EAR",   "VALDRA_LONG_RADIO_VOLUME"};

// Holds what a careless rewrite would lose: a comment line, a comment after a value, a blank line,
// an unknown key with a quoted comma, and a second section that repeats a key name. Both volumes
// and the top-level longRadioEar are left out on purpose, so tests see the defaults and where new
// keys are inserted.
const char kHandWritten[] =
    "; written by hand: the squad's net on the right\n"
    "channelPath=PvP_VYN/RT\n"
    "channelPassword=7086 ; the server's\n"
    "shortRadioEar=right\n"
    "\n"
    "favouriteColour=\"green, mostly\"\n"
    "[Other]\n"
    "longRadioEar=left\n";

// An unreadable file gives a marker instead of an empty string, so that it can't pass for a file
// that was emptied.
std::string readBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string("(unreadable)");
}

// Each line keeps its newline, so a lost or added one at the end of the file shows in a
// comparison: "a\nb" gives "a\n" and "b", and an empty text gives no lines.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        const size_t next = end == std::string::npos ? text.size() : end + 1;
        lines.push_back(text.substr(start, next - start));
        start = next;
    }
    return lines;
}

// The visible windows of that title.
std::vector<QWidget*> settingsWindows() {
    std::vector<QWidget*> found;
    // The module's window is found here because module and test share one Qt application. A window
    // opened with a parent is still listed as top level.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->windowTitle() == QLatin1String(kTitle)) {
            found.push_back(widget);
        }
    }
    return found;
}

// Linux keeps one directory per thread of the process under /proc/self/task, so the count includes
// threads that Qt or the module started.
int threadCount() {
    return static_cast<int>(
        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// Replaces a line edit's text as a player does: select all, type.
void type(QLineEdit* edit, const QString& text) {
    // A fatal check in a helper ends only the helper; the calling test goes on.
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    // The old text has to go first, since typed keys would otherwise be added to it.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
    // Shows that the field took every key. The tests of bad values rely on this: "loud" must get
    // into the field for Apply to refuse it.
    ASSERT_EQ(edit->text(), text);
}

// Picks an ear with the keyboard: Home is the first (left), End the last (both).
void chooseEar(QComboBox* ear, const char* which) {
    ASSERT_NE(ear, nullptr);
    ear->setFocus();
    // Home gives a known start whatever ear was chosen before, so a single Down is enough to reach
    // "right", the second entry.
    QTest::keyClick(ear, Qt::Key_Home);
    if (std::string(which) == "right") {
        QTest::keyClick(ear, Qt::Key_Down);
    } else if (std::string(which) == "both") {
        QTest::keyClick(ear, Qt::Key_End);
    }
    // Checks the entry's data, the value the settings file uses, and not the label a player reads.
    ASSERT_EQ(ear->currentData().toString().toStdString(), which);
}

// Peak level of each ear's channel in a stereo mix of the radios' hiss.
struct EarLevels {
    // Peaks are kept as int because the size of the lowest sample, -32768, doesn't fit in a short.
    // Zero means silence.
    int left = 0;
    int right = 0;
};

// Each test gets its own configuration folder, simulated client and freshly loaded module, started
// on the hand-written file. The usual path is open(), then field() with type() or chooseEar(),
// then click(); the outcome is read from the file, from problem() or from mixLevels(). Tests about
// the running radio call hearPeer5() first, as there is no hiss to measure without a transmission.
class SettingsWindow : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* variable : kVariables) {
            unsetenv(variable);
        }
        ASSERT_TRUE(config.isValid());
        client.configPath = config.path().toStdString();
        client.setStatus(1, 4);
        lobby = client.addChannel({"Lobby"});
        game = client.addChannel({"PvP_VYN", "RT"}, "7086");
        // A second channel with its own password, for the test that changes the target channel.
        ops = client.addChannel({"Ops", "Net"}, "sesame");
        client.addClient(1, lobby);
        client.addClient(5, lobby);
        client.setPreprocessor("vad", "false");
        // QFile doesn't create missing folders, so the module's own folder is made first. The file
        // is written and closed before init, as a player's existing file would be.
        ASSERT_TRUE(QDir(config.path()).mkpath(QStringLiteral("valdra_radio")));
        settingsPath = config.filePath(QStringLiteral("valdra_radio/settings.ini"));
        QFile file(settingsPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kHandWritten);
        file.close();
        module = std::make_unique<sim::PluginLibrary26>(VALDRA_MODULE26_PATH);
        ASSERT_TRUE(module->loaded()) << module->error();
        // RTLD_NOLOAD loads nothing: it gives a handle only if the module is already in the
        // process, so both functions come from the very instance that the fixture drives.
        void* handle = dlopen(VALDRA_MODULE26_PATH, RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(handle, nullptr);
        offersConfigure = reinterpret_cast<valdra26::OffersConfigureFn>(dlsym(handle, "ts3plugin_offersConfigure"));
        configure = reinterpret_cast<valdra26::ConfigureFn>(dlsym(handle, "ts3plugin_configure"));
        dlclose(handle);  // the module's own handle keeps it loaded
        ASSERT_NE(offersConfigure, nullptr);
        ASSERT_NE(configure, nullptr);
        module->setFunctionPointers(client.functions26());
        ASSERT_EQ(module->init(), 0);
        // Set only once init has succeeded. TearDown also runs after a fatal failure in SetUp, and
        // must not shut down a module that never started.
        started = true;
        module->registerPluginID("valdra-plugin-id");
    }

    void TearDown() override {
        if (started) {
            module->shutdown();
        }
        // Unloaded while the client and the parent window still exist; the events left over are
        // then handled before the next test begins.
        module.reset();
        QCoreApplication::processEvents();
        for (const char* variable : kVariables) {
            unsetenv(variable);
        }
    }

    // The game runs: the first record moved the player into the game's channel, and peer 5 is
    // heard on the long-range set.
    void hearPeer5() {
        QGuiApplication::clipboard()->setText(QString::fromLatin1(kFirstRecord));
        // The move follows from a clipboard change that comes through the event loop, so it is
        // waited for. Peer 5 joins the channel only after the player is there.
        QTRY_VERIFY_WITH_TIMEOUT(client.channelOf(1) == game, 5000);
        client.addClient(5, game);
        module->onPluginCommandEvent(1, "valdra_radio", kTransmit5, 5, "five", "uid-5");
        QCoreApplication::processEvents();
        ASSERT_FALSE(client.muted(5));
    }

    // The hiss of the mix on a silent front-left, front-right pair.
    EarLevels mixLevels() {
        const unsigned speakers[] = {0x1, 0x2};
        // 480 frames of two interleaved samples, left at even and right at odd positions, all
        // zero, so any level found was put there by the module.
        std::vector<short> mix(2 * 480, 0);
        // One bit per speaker: 0x3 is 0x1 and 0x2 together, marking both channels as filled.
        unsigned fill = 0x3;
        module->onEditMixedPlaybackVoiceDataEvent(1, mix.data(), 480, 2, speakers, &fill);
        EarLevels levels;
        for (size_t i = 0; i < mix.size(); i += 2) {
            levels.left = std::max(levels.left, std::abs(int(mix[i])));
            levels.right = std::max(levels.right, std::abs(int(mix[i + 1])));
        }
        return levels;
    }

    // Opens the window as the client does, on its GUI thread with its widget as parent.
    QWidget* open() {
        configure(nullptr, &clientWindow);
        QCoreApplication::processEvents();
        const std::vector<QWidget*> windows = settingsWindows();
        // A function that returns a value can't use the fatal checks, so a failure is recorded and
        // null returned; the tests stop on the null.
        EXPECT_EQ(windows.size(), 1u);
        if (windows.empty()) {
            return nullptr;
        }
        // A click reaches a window the X server shows, as a user's does: a loaded machine may
        // take a moment to map it.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(windows.front(), 10000));
        return windows.front();
    }

    template <typename Widget>
    Widget* field(QWidget* window, const char* name) {
        // Finds the widget by object name and type together. The names are the settings file's
        // keys, with "LockedBy" added for the label that names an overriding variable.
        Widget* found = window != nullptr ? window->findChild<Widget*>(QString::fromLatin1(name)) : nullptr;
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    QPushButton* button(QWidget* window, const char* text) {
        for (QPushButton* button : window->findChildren<QPushButton*>()) {
            // The label may carry an '&' that marks its shortcut key: "&Apply" is compared as
            // "Apply". text() returns a copy, so the button itself keeps its mark.
            if (button->text().remove(QLatin1Char('&')) == QLatin1String(text)) {
                return button;
            }
        }
        ADD_FAILURE() << "no button " << text;
        return nullptr;
    }

    void click(QWidget* window, const char* text) {
        QPushButton* pressed = button(window, text);
        ASSERT_NE(pressed, nullptr);
        // The button isn't touched after this click, because OK and Cancel close the window it
        // belongs to.
        QTest::mouseClick(pressed, Qt::LeftButton);
        QCoreApplication::processEvents();
    }

    // The same label reports success: it reads "Saved." after an Apply that was accepted.
    std::string problem(QWidget* window) { return field<QLabel>(window, "problem")->text().toStdString(); }

    QTemporaryDir config;
    QString settingsPath;
    QWidget clientWindow;  // the client's own window, the window's parent
    sim::SimClient client;
    ChannelId lobby = 0;
    ChannelId game = 0;
    ChannelId ops = 0;
    // Declared after the client and the parent window, so it is destroyed before them even without
    // TearDown's reset. The two function pointers below point into the module and are void once it
    // is unloaded.
    std::unique_ptr<sim::PluginLibrary26> module;
    valdra26::OffersConfigureFn offersConfigure = nullptr;
    valdra26::ConfigureFn configure = nullptr;
    bool started = false;
};

TEST_F(SettingsWindow, IsOfferedOnTheClientsGuiThread) {
    // 2 is the plugin interface's answer for a configuration window that must be opened on the
    // client's GUI thread.
    EXPECT_EQ(offersConfigure(), 2);
}

TEST_F(SettingsWindow, ShowsTheValuesInForceThePasswordMaskedAndWhatAVariableSets) {
    // Set after init, so the window has to look at the variable when it opens. 60 differs from the
    // default of 100, which shows where the value came from.
    setenv("VALDRA_LONG_RADIO_VOLUME", "60", 1);
    QWidget* window = open();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->parentWidget(), &clientWindow);
    EXPECT_EQ(field<QLineEdit>(window, "channelPath")->text(), QStringLiteral("PvP_VYN/RT"));
    QLineEdit* password = field<QLineEdit>(window, "channelPassword");
    EXPECT_EQ(password->text(), QStringLiteral("7086"));
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_EQ(field<QComboBox>(window, "shortRadioEar")->currentData().toString(), QStringLiteral("right"));
    // The file names no volume, so this is the default.
    EXPECT_EQ(field<QLineEdit>(window, "shortRadioVolume")->text(), QStringLiteral("100"));
    EXPECT_EQ(field<QComboBox>(window, "longRadioEar")->currentData().toString(), QStringLiteral("both"))
        << "a key of another section is none of ours";
    QLineEdit* longVolume = field<QLineEdit>(window, "longRadioVolume");
    EXPECT_EQ(longVolume->text(), QStringLiteral("60"));
    EXPECT_FALSE(longVolume->isEnabled()) << "the variable wins: not editable";
    EXPECT_TRUE(field<QLabel>(window, "longRadioVolumeLockedBy")->text().contains("VALDRA_LONG_RADIO_VOLUME"));
    EXPECT_TRUE(field<QLineEdit>(window, "shortRadioVolume")->isEnabled());
    click(window, "Cancel");
    EXPECT_TRUE(settingsWindows().empty());
    EXPECT_EQ(readBytes(settingsPath), kHandWritten) << "Cancel writes nothing";
}

TEST_F(SettingsWindow, OkWritesTheFileKeepsTheRestAndTheRunningRadioMovesToItsEar) {
    hearPeer5();
    // Measured before the change, as the baseline for the right ear falling silent and the left
    // growing louder.
    const EarLevels before = mixLevels();
    ASSERT_GT(before.left, 0) << "the long-range set's hiss, in both ears";
    ASSERT_GT(before.right, 0);
    ASSERT_EQ(client.position(5).x, 0.0f) << "its voice from the listener's own set";

    QWidget* window = open();
    ASSERT_NE(window, nullptr);
    chooseEar(field<QComboBox>(window, "longRadioEar"), "left");
    type(field<QLineEdit>(window, "longRadioVolume"), QStringLiteral("150"));
    type(field<QLineEdit>(window, "shortRadioVolume"), QStringLiteral("80"));
    // A comma, quotes and a semicolon each mean something in an INI file: unquoted, the comma
    // would make a list and the semicolon would start a comment.
    type(field<QLineEdit>(window, "channelPassword"), QStringLiteral("new, \"secret\"; pass"));
    click(window, "OK");
    EXPECT_TRUE(settingsWindows().empty()) << "OK closes it";

    // The peer hasn't transmitted anew since the first measurement, so the new ear and volume must
    // reach a transmission already being heard.
    const EarLevels after = mixLevels();
    EXPECT_EQ(after.right, 0) << "the long-range set's hiss left the right ear";
    EXPECT_GT(after.left, before.left) << "and plays louder in the left (150 %)";
    EXPECT_LT(client.position(5).x, 0.0f) << "the voice it carries placed at the left ear";

    // Read back with Qt's own parser, which checks the module's quoting independently. Keys of a
    // section are addressed with its name in front, as in "Other/longRadioEar".
    const QSettings settings(settingsPath, QSettings::IniFormat);
    EXPECT_EQ(settings.value("longRadioEar").toString(), QStringLiteral("left"));
    EXPECT_EQ(settings.value("longRadioVolume").toString(), QStringLiteral("150"));
    EXPECT_EQ(settings.value("shortRadioVolume").toString(), QStringLiteral("80"));
    EXPECT_EQ(settings.value("shortRadioEar").toString(), QStringLiteral("right"));
    EXPECT_EQ(settings.value("channelPassword").toString(), QStringLiteral("new, \"secret\"; pass"));
    EXPECT_EQ(settings.value("favouriteColour").toString(), QStringLiteral("green, mostly"));
    EXPECT_EQ(settings.value("Other/longRadioEar").toString(), QStringLiteral("left"));

    // Line by line: the comments, the blank line, the other keys and the other section as
    // they were; the changed values in their own lines, the new keys before the section.
    const std::vector<std::string> lines = linesOf(readBytes(settingsPath));
    // The new keys must stand above "[Other]", since below that header they would belong to its
    // section. The password changes in its own line and keeps the comment behind it.
    const std::vector<std::string> expected = {
        "; written by hand: the squad's net on the right\n",
        "channelPath=PvP_VYN/RT\n",
        "channelPassword=\"new, \\\"secret\\\"; pass\" ; the server's\n",
        "shortRadioEar=right\n",
        "\n",
        "favouriteColour=\"green, mostly\"\n",
        "shortRadioVolume=80\n",
        "longRadioEar=left\n",
        "longRadioVolume=150\n",
        "[Other]\n",
        "longRadioEar=left\n",
    };
    EXPECT_EQ(lines, expected);
    for (const sim::LogLine& line : client.log()) {
        // Looks for a piece of the password, so that a shortened or escaped form of it is caught
        // too.
        EXPECT_EQ(line.message.find("secret"), std::string::npos) << "the password in the log: " << line.message;
    }
}

TEST_F(SettingsWindow, RefusesABadValueSayingWhyAndWritesNothing) {
    QWidget* window = open();
    ASSERT_NE(window, nullptr);
    struct Case {
        const char* field;
        QString typed;
        const char* why;
    };
    // A whole number that is too high has a message of its own, while a word and a negative number
    // share one. "//" has nothing between its separators, so it names no channel.
    const Case cases[] = {
        {"shortRadioVolume", QStringLiteral("250"), "above 200"},
        {"longRadioVolume", QStringLiteral("loud"), "whole number from 0 to 200"},
        {"longRadioVolume", QStringLiteral("-5"), "whole number from 0 to 200"},
        {"channelPath", QStringLiteral("//"), "must name a channel"},
    };
    for (const Case& c : cases) {
        // All the fields are put back to good values first, so the bad one under test is the only
        // possible reason for the refusal.
        for (const char* name : {"shortRadioVolume", "longRadioVolume"}) {
            type(field<QLineEdit>(window, name), QStringLiteral("100"));
        }
        type(field<QLineEdit>(window, "channelPath"), QStringLiteral("PvP_VYN/RT"));
        type(field<QLineEdit>(window, c.field), c.typed);
        for (const char* pressed : {"Apply", "OK"}) {
            click(window, pressed);
            EXPECT_NE(problem(window).find(c.why), std::string::npos)
                << c.field << "=" << c.typed.toStdString() << ": " << problem(window);
            EXPECT_EQ(settingsWindows().size(), 1u) << "still open after " << pressed;
            EXPECT_EQ(readBytes(settingsPath), kHandWritten) << "nothing written";
        }
    }
    // The window that refused eight times must still save once its values are good. "100%" is
    // accepted and stored as plain 100.
    type(field<QLineEdit>(window, "channelPath"), QStringLiteral("PvP_VYN/RT"));
    type(field<QLineEdit>(window, "shortRadioVolume"), QStringLiteral("100%"));
    click(window, "Apply");
    EXPECT_EQ(problem(window), "Saved.");
    EXPECT_EQ(settingsWindows().size(), 1u) << "Apply keeps it open";
    EXPECT_EQ(QSettings(settingsPath, QSettings::IniFormat).value("shortRadioVolume").toString(),
              QStringLiteral("100"));
}

TEST_F(SettingsWindow, TheChannelHoldsFromTheNextMoveIntoIt) {
    QWidget* window = open();
    ASSERT_NE(window, nullptr);
    type(field<QLineEdit>(window, "channelPath"), QStringLiteral("Ops/Net"));
    type(field<QLineEdit>(window, "channelPassword"), QStringLiteral("sesame"));
    click(window, "OK");
    // Saving alone must not move the player. The next game record does, and it needs the new
    // password as well as the new path.
    EXPECT_EQ(client.channelOf(1), lobby) << "no move before the game";
    QGuiApplication::clipboard()->setText(QString::fromLatin1(kFirstRecord));
    QTRY_COMPARE_WITH_TIMEOUT(client.channelOf(1), ops, 5000);
}

TEST_F(SettingsWindow, AVariableWinsAndItsKeyIsLeftAsItWas) {
    // The file says right and the variable left, so the two sources can be told apart both in the
    // window and in the file afterwards.
    setenv("VALDRA_SHORT_RADIO_EAR", "left", 1);
    hearPeer5();
    QWidget* window = open();
    ASSERT_NE(window, nullptr);
    QComboBox* shortEar = field<QComboBox>(window, "shortRadioEar");
    EXPECT_FALSE(shortEar->isEnabled());
    EXPECT_EQ(shortEar->currentData().toString(), QStringLiteral("left")) << "the variable's value, in force";
    chooseEar(field<QComboBox>(window, "longRadioEar"), "right");
    click(window, "OK");
    const QSettings settings(settingsPath, QSettings::IniFormat);
    // Had OK written back what the locked field showed, this would now read left.
    EXPECT_EQ(settings.value("shortRadioEar").toString(), QStringLiteral("right")) << "the file's own, untouched";
    EXPECT_EQ(settings.value("longRadioEar").toString(), QStringLiteral("right"));
    const EarLevels levels = mixLevels();
    EXPECT_EQ(levels.left, 0) << "the long-range set now in the right ear";
    EXPECT_GT(levels.right, 0);
}

TEST_F(SettingsWindow, ASecondOpenBringsTheOneWindowToTheFront) {
    QWidget* first = open();
    ASSERT_NE(first, nullptr);
    // Opened without a parent this time. The same pointer afterwards shows that the first window
    // was kept and not replaced by a new one.
    configure(nullptr, nullptr);  // the Plugins menu's "Settings…"
    QCoreApplication::processEvents();
    const std::vector<QWidget*> windows = settingsWindows();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows.front(), first);
}

TEST_F(SettingsWindow, ShutdownWithTheWindowOpenClosesItAndLeavesNoThread) {
    // Counted with the module already running, so the count after unloading may be lower but not
    // higher.
    const int threadsBefore = threadCount();
    QWidget* window = open();
    ASSERT_NE(window, nullptr);
    type(field<QLineEdit>(window, "shortRadioVolume"), QStringLiteral("10"));
    // Turns null when the widget is destroyed, where a plain pointer would be left dangling.
    QPointer<QWidget> watched = window;
    module->shutdown();
    started = false;
    // Checked before any event is processed, so a deletion merely queued for later would fail
    // here. The window's code leaves memory with the module, so it can't outlive the shutdown.
    EXPECT_TRUE(watched.isNull()) << "deleted by the shutdown itself";
    module.reset();  // unloaded
    // Anything still queued or timed for the module would run now, after its code is gone; the
    // short wait gives such leftovers time to show.
    QCoreApplication::processEvents();
    QTest::qWait(50);
    EXPECT_TRUE(settingsWindows().empty());
    EXPECT_LE(threadCount(), threadsBefore);
    EXPECT_EQ(readBytes(settingsPath), kHandWritten) << "what was typed was never taken";
}

}  // namespace

int main(int argc, char** argv) {
    // The application object must exist before any widget, and the fixture itself has one as a
    // member. It lives until all the tests have run.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
