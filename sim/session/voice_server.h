#pragma once
// The simulated voice server: its channels, which client sits where, who talks, and so
// whose voice reaches whom. Plugin commands go to everybody in the sender's channel, the
// sender included.

#include "host_functions.h"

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
