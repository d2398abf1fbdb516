/*
 * Carries one player's child process from its launch to its end. Standard error is cut into lines
 * as it arrives, while messages travel over a link handed in by attach once the process has
 * connected. Two events close a player, the process exiting and the link closing, in either order;
 * endIfDone waits for both before it emits ended. Once sendLast or kill has set closing_, nothing
 * more is sent.
 */
#include "session/player_process.h"

#include "common/message_link.h"
#include "session/x_display.h"

namespace sim {

PlayerProcess::PlayerProcess(int index, const PlayerSetup& setup, QObject* parent)
    : QObject(parent), index_(index), setup_(setup) {
    game.apply(setup.game);
    connect(&process_, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this, &PlayerProcess::onFinished);
    connect(&process_, &QProcess::readyReadStandardError, this, &PlayerProcess::onErrorOutput);
}

PlayerProcess::~PlayerProcess() {
    if (process_.state() != QProcess::NotRunning) {
        // kill only asks; the wait gives the process up to two seconds to go before its QProcess
        // member is destroyed.
        process_.kill();
        process_.waitForFinished(2000);
    }
}

void PlayerProcess::start(const QString& program, const QString& serverName, const QProcessEnvironment& environment,
                          const QString& displayName) {
    QProcessEnvironment playerEnvironment = environment;
    if (displayName.isEmpty()) {
        playerEnvironment.insert("QT_QPA_PLATFORM", "offscreen");
    } else {
        playerEnvironment.insert("QT_QPA_PLATFORM", "xcb");
        playerEnvironment.insert("DISPLAY", displayName);
    }
    process_.setProcessEnvironment(playerEnvironment);
    process_.setStandardOutputFile(QProcess::nullDevice());
    process_.start(program, {"--player", setup_.name, "--server", serverName});
}

void PlayerProcess::attach(MessageLink* link) {
    link_ = link;
    link_->setParent(this);
    // The flag starts out true, so a process that dies before it connects can still report its
    // end; from here on the link has to close first.
    linkClosed_ = false;
    connect(link_, &MessageLink::received, this,
            [this](const QJsonObject& message) { emit received(index_, message); });
    connect(link_, &MessageLink::closed, this, &PlayerProcess::onLinkClosed);
}

void PlayerProcess::send(const QJsonObject& message) {
    if (link_ != nullptr && !closing_) {
        link_->send(message);
    }
}

void PlayerProcess::sendEncoded(const QByteArray& line) {
    if (link_ != nullptr && !closing_) {
        link_->sendEncoded(line);
    }
}

void PlayerProcess::sendLast(const QJsonObject& message) {
    // The order matters: send drops messages once closing_ is set.
    send(message);
    closing_ = true;
}

void PlayerProcess::kill() {
    crashScripted = true;
    closing_ = true;
    process_.kill();
}

void PlayerProcess::waitForExit(int timeoutMs) {
    if (process_.state() != QProcess::NotRunning && !process_.waitForFinished(timeoutMs)) {
        process_.kill();
        process_.waitForFinished(2000);
    }
}

void PlayerProcess::onFinished(int exitCode, QProcess::ExitStatus status) {
    // Takes what is still unread; a last line without a newline is told below, before endIfDone
    // can emit ended.
    onErrorOutput();
    if (!errorBuffer_.isEmpty()) {
        emit errorOutput(index_, QString::fromLocal8Bit(errorBuffer_));
        errorBuffer_.clear();
    }
    exited_ = true;
    exitCode_ = exitCode;
    crashed_ = status == QProcess::CrashExit;
    endIfDone();
}

void PlayerProcess::onLinkClosed() {
    linkClosed_ = true;
    endIfDone();
}

void PlayerProcess::endIfDone() {
    if (exited_ && linkClosed_) {
        exited_ = false;  // told once
        emit ended(index_, exitCode_, crashed_);
    }
}

void PlayerProcess::onErrorOutput() {
    errorBuffer_ += process_.readAllStandardError();
    for (int end = errorBuffer_.indexOf('\n'); end >= 0; end = errorBuffer_.indexOf('\n')) {
        emit errorOutput(index_, QString::fromLocal8Bit(errorBuffer_.left(end)));
        errorBuffer_.remove(0, end + 1);
    }
}

}  // namespace sim
