#pragma once
// The local player as listener: its position and frame of reference, the positions of the
// peers who talk, 3D placement and muting by distance, its two radios, and the state it
// tells the other players.

#include "host_functions.h"
#include "listener/peer_position.h"
#include "listener/transform.h"
#include "radio/radio.h"

#include <QString>
#include <QVector3D>

#include <map>

class Self {
public:
    static constexpr double kEarshot = 80.0;

    Self();   // builds the radios and moves the user into the game's channel
    ~Self();  // tells the peers it stopped talking and moves the user back, while connected
    Self(const Self&) = delete;
    Self& operator=(const Self&) = delete;

    // For a Self that must go without a word to the client (the connection is gone).
    void leaveQuietly() { quiet = true; }

    void setPosition(const QVector3D& position, int heading);
    void setVoiceLevel(int level) { voiceLevel = level; }
    void setTalking(bool on);
    void updatePeer(ClientId client, const QVector3D& position, int level);
    void dropPeer(ClientId client);
    bool knowsPeer(ClientId client) const { return peerPositions.count(client) != 0; }

    void queueMessage(const QString& message);
    void broadcastState();

    Radio shortRadio;
    Radio longRadio;

private:
    friend class Radio;  // reads the frame and the peers' positions for signal strength

    Vector3 voiceVector(const PeerPosition& peer) const;
    bool heardOverRadio(ClientId client) const;
    void moveIntoGameChannel();
    void leaveGameChannel();
    void sendCommand(const QString& command);
    ClientId ownClientId();

    std::map<ClientId, PeerPosition> peerPositions;
    Transform worldToLocal;
    QVector3D position;
    bool talking = false;
    QString pendingMessages;
    int voiceLevel = 0;
    ChannelId homeChannel = 0;
    QString lastBroadcast;
    bool quiet = false;
};
