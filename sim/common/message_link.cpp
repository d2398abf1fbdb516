#include "common/message_link.h"

#include <QJsonDocument>
#include <QLocalSocket>

namespace sim {

MessageLink::MessageLink(QLocalSocket* socket, QObject* parent) : QObject(parent), socket_(socket) {
    socket_->setParent(this);
    connect(socket_, &QLocalSocket::readyRead, this, &MessageLink::readAvailable);
    connect(socket_, &QLocalSocket::disconnected, this, &MessageLink::onDisconnected);
}

QByteArray MessageLink::encode(const QJsonObject& message) {
    QByteArray line = QJsonDocument(message).toJson(QJsonDocument::Compact);
    line.append('\n');
    return line;
}

void MessageLink::send(const QJsonObject& message) {
    sendEncoded(encode(message));
}

void MessageLink::sendEncoded(const QByteArray& line) {
    if (socket_->state() != QLocalSocket::ConnectedState) {
        return;
    }
    // Written when the event loop comes round, which is at once for a process that waits for
    // its next event, and in one piece for the many lines a burst of events sends to one peer.
    socket_->write(line);
}

void MessageLink::drain() {
    while (socket_->state() == QLocalSocket::ConnectedState && socket_->bytesToWrite() > 0) {
        socket_->waitForBytesWritten(1000);
    }
}

// The last lines may still wait in the buffer when the peer hangs up.
void MessageLink::onDisconnected() {
    readAvailable();
    emit closed();
}

void MessageLink::readAvailable() {
    if (socket_->isOpen()) {
        pending_.append(socket_->readAll());
    }
    // A handler may bring this back here (a write that finds the peer gone): the outer call
    // goes on with whatever lines the inner one added.
    if (reading_) {
        return;
    }
    reading_ = true;
    for (int end = pending_.indexOf('\n'); end >= 0; end = pending_.indexOf('\n')) {
        const QJsonDocument document = QJsonDocument::fromJson(pending_.left(end));
        pending_.remove(0, end + 1);
        if (document.isObject()) {
            emit received(document.object());
        }
    }
    reading_ = false;
}

}  // namespace sim
