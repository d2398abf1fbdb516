// Test programs run inside a Qt GUI application on the offscreen platform, as the plugin
// runs inside the voice client's application.
#include <QFile>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The user's own settings file must not reach the tests, nor one test's file another's:
    // CTest runs the tests as processes side by side, and Qt's test mode keeps its files
    // under the home folder, so each process has a home of its own.
    QTemporaryDir home;
    if (home.isValid()) {
        qputenv("HOME", QFile::encodeName(home.path()));
    }
    QStandardPaths::setTestModeEnabled(true);
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
