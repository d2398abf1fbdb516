// The info panel, the Plugins menu and the blocks handed to the client, on the shipped Linux
// module of interface 26: loaded with dlopen into a Qt GUI application (offscreen), records
// on the real application clipboard, the module's real timers on the real event loop.

#include "info_panel_cases.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Supplies what the shared cases need from the platform: the module's path, files on disk, the
// clipboard and a running event loop. The cases themselves hold the steps and checks.
class LinuxDriver : public info_panel_cases::Driver {
public:
    std::string modulePath() override { return VALDRA_MODULE26_PATH; }

    std::string freshConfigFolder() override {
        // QTemporaryDir deletes its directory when destroyed, so the driver keeps each one until
        // the test ends; the pointers let the vector grow without copying them.
        folders.push_back(std::make_unique<QTemporaryDir>());
        return folders.back()->path().toStdString();
    }

    bool writeFile(const std::string& folder, const std::string& relative, const std::string& bytes) override {
        const QString path = QString::fromStdString(folder) + "/" + QString::fromStdString(relative);
        // Creates missing parents, so "a/b.ini" gets its folder "a" first. A failure here surfaces
        // as a failed open, and a short write also returns false.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        return file.open(QIODevice::WriteOnly) &&
               file.write(bytes.data(), static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size());
    }

    bool writeRecord(const std::string& text) override {
        QGuiApplication::clipboard()->setText(QString::fromStdString(text));
        // setText reports no result, so there is no failure to pass on.
        return true;
    }

    bool serveUntil(const std::function<bool()>& condition, int timeoutMs) override {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            // Tested after the events and before the deadline, so a zero timeout still gets one
            // pass, and a condition met in the last pass counts as success.
            if (condition()) {
                return true;
            }
            if (clock.elapsed() >= timeoutMs) {
                return false;
            }
            // Yields the processor between passes; events wait about a millisecond at most.
            QThread::msleep(1);
        }
    }

private:
    std::vector<std::unique_ptr<QTemporaryDir>> folders;
};

// Every test here builds its own driver, so config folders are not shared between cases and go
// away with the test.
TEST(InfoPanel26, OwnAndPeerLines) {
    LinuxDriver driver;
    info_panel_cases::ownAndPeerLines(driver);
}

TEST(InfoPanel26, ChannelRefusalsAndSettings) {
    LinuxDriver driver;
    info_panel_cases::channelRefusalsAndSettings(driver);
}

TEST(InfoPanel26, PluginsMenu) {
    LinuxDriver driver;
    info_panel_cases::pluginsMenu(driver);
}

TEST(InfoPanel26, BlocksCountedOnBothSides) {
    LinuxDriver driver;
    info_panel_cases::blocksCountedOnBothSides(driver);
}

TEST(InfoPanel26, RefreshWithinItsBoundThenIdle) {
    LinuxDriver driver;
    info_panel_cases::refreshWithinItsBoundThenIdle(driver);
}

}  // namespace
