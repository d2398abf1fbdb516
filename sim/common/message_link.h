#pragma once
// Messages between the simulator's processes: one compact JSON object per line over a
// local socket.

#include <QByteArray>
#include <QJsonObject>
#include <QObject>

class QLocalSocket;

namespace sim {

class MessageLink : public QObject {
    Q_OBJECT

public:
    // Takes the socket over.
    explicit MessageLink(QLocalSocket* socket, QObject* parent = nullptr);

    static QByteArray encode(const QJsonObject& message);
    void send(const QJsonObject& message);
    void sendEncoded(const QByteArray& line);  // a line made by encode()
    // Blocks until everything written has left, for the last message before the process ends.
    void drain();

signals:
    void received(const QJsonObject& message);
    void closed();

private slots:
    void readAvailable();
    void onDisconnected();

private:
    QLocalSocket* socket_;
    QByteArray pending_;
    bool reading_ = false;
};

}  // namespace sim
