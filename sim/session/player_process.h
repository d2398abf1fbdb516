#pragma once
// The coordinator's handle on one player process: starts it, carries its messages, and
// tells when it ends.

#include "player/game_state.h"
#include "scenario/scenario.h"

#include <QJsonObject>
#include <QObject>
#include <QProcess>
#include <QString>

#include <memory>

namespace sim {

class MessageLink;
class XDisplay;

class PlayerProcess : public QObject {
    Q_OBJECT

public:
    enum class State { Starting, Ready, Gone };

    PlayerProcess(int index, const PlayerSetup& setup, QObject* parent = nullptr);
    ~PlayerProcess() override;

    // display: empty for the offscreen platform, else the X display to run on.
    void start(const QString& program, const QString& serverName, const QProcessEnvironment& environment,
               const QString& display);
    void attach(MessageLink* link);
    void send(const QJsonObject& message);
    void sendEncoded(const QByteArray& line);
    // The last message: the process shuts down on it. Nothing is sent after it, since writing
    // to a process that has gone would throw away what it sent last.
    void sendLast(const QJsonObject& message);
    void kill();  // the scripted crash
    void waitForExit(int timeoutMs);

    int index() const { return index_; }
    const PlayerSetup& setup() const { return setup_; }
    State state = State::Starting;
    bool onServer = false;  // connected to the voice server
    int connection = 0;     // counts the connections, so that a new one gets nothing sent to an old one
    bool crashScripted = false;
    bool summarised = false;
    GameState game;
    std::unique_ptr<XDisplay> display;

signals:
    void received(int index, const QJsonObject& message);
    void ended(int index, int exitCode, bool crashed);
    void errorOutput(int index, const QString& line);

private slots:
    void onFinished(int exitCode, QProcess::ExitStatus status);
    void onLinkClosed();
    void onErrorOutput();

private:
    int index_;
    PlayerSetup setup_;
    QProcess process_;
    MessageLink* link_ = nullptr;
    bool closing_ = false;
    QByteArray errorBuffer_;
    // The process has ended once it exited and everything it sent was read.
    bool exited_ = false;
    bool linkClosed_ = true;
    int exitCode_ = 0;
    bool crashed_ = false;
    void endIfDone();
};

}  // namespace sim
