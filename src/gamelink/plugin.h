#pragma once
// The game link: exists while the user is connected, decides whether game data flows,
// owns the local player while it does, and routes the client's events to it.

#include "voice_types.h"

#include <QObject>
#include <QString>
#include <QTimer>

class Self;

class Plugin : public QObject {
    Q_OBJECT

public:
    static constexpr int kIdleTimeoutMs = 10000;

    Plugin();
    ~Plugin() override;

    void onPeerCommand(ClientId sender, const QString& payload);
    void onTalkStarted(ClientId client);
    void onTalkStopped(ClientId client);
    void onVoiceChannelCreated(ClientId client, VoiceChannelHandle channel);

    bool isIdle() const { return idle; }
    const Self* localPlayer() const { return player; }
    int idleRemainingMs() const { return idleTimer.isActive() ? idleTimer.remainingTime() : -1; }

public slots:
    void parseClipboard();
    void setIdle();

private:
    void applyRecord(const struct GameRecord& record);
    class Radio* radioTunedTo(int frequency);
    void endReception(ClientId peer);

    Self* player = nullptr;
    bool idle = true;
    QTimer idleTimer;
};
