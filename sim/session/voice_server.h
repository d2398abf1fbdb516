#pragma once
// The simulated voice server: its channels, which client sits where, who talks, and so
// whose voice reaches whom; and what it relays to each client, as the lines the session hands
// on through the network. Plugin commands go to everybody in the sender's channel, the sender
// included.

#include "host/voice_types.h"

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include <map>
#include <set>
#include <utility>
#include <vector>

namespace sim {

class VoiceServer {
public:
    struct ChannelInfo {
        ChannelId id;
        QString path;
        QString password;
    };
    // A voice that started or stopped reaching a listener.
    struct VoiceChange {
        ClientId listener;
        ClientId speaker;
        bool flowing;
    };
    // A message the server relays: to whom, about whose doing, as its line to the client.
    struct Relayed {
        ClientId to;
        ClientId from;
        QByteArray line;
    };

    ChannelId addChannel(const QString& path, const QString& password);  // ids from 1 in order
    const std::vector<ChannelInfo>& channels() const { return channels_; }
    ChannelId channelByPath(const QString& path) const;  // 0: none
    QString pathOf(ChannelId channel) const;

    void join(ClientId client, ChannelId channel);
    void leave(ClientId client);
    void move(ClientId client, ChannelId channel);
    void setTalking(ClientId client, bool talking);

    ChannelId channelOf(ClientId client) const;  // 0: not on the server
    std::vector<ClientId> clients() const;       // present ones, by id
    // Who receives a plugin command the client sends to its channel: everyone there, the
    // sender too, as the server does not tell its own commands apart.
    std::vector<ClientId> commandReceivers(ClientId client) const;
    // Whose voice the client's voice reaches: the others in its channel.
    std::vector<ClientId> channelPeers(ClientId client) const;

    // The voices that started or stopped reaching someone since the last call.
    std::vector<VoiceChange> takeVoiceChanges();

    // A plugin command the client sent to its channel (on the given connection of the
    // receivers' clients), as it goes out to each of its receivers.
    std::vector<Relayed> relayCommand(ClientId sender, const QString& text, const QJsonValue& commandId,
                                      ConnectionId connection) const;
    // The voices that started or stopped reaching someone since the last call, as the server
    // tells each listener.
    std::vector<Relayed> relayVoiceChanges();
    // The line that tells a client that one moved to the channel (0: left the server).
    static QByteArray clientMovedLine(ClientId client, ChannelId channel);

private:
    struct Member {
        ChannelId channel = 0;
        bool talking = false;
    };

    std::set<std::pair<ClientId, ClientId>> flows() const;  // (listener, speaker)

    std::vector<ChannelInfo> channels_;
    std::map<ClientId, Member> members_;
    std::set<std::pair<ClientId, ClientId>> flowing_;
};

}  // namespace sim
