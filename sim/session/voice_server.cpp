/*
 * Keeps the server's picture of which client sits in which channel and who is talking, and works
 * out from it who must be told what. Joining, leaving, moving and talking only update the
 * membership. Voices are then derived as listener and speaker pairs and compared with the pairs
 * last handed out, so a caller has to collect the voice changes after an update. Commands depend
 * on the current membership alone. Nothing is sent here: callers get encoded lines with their
 * receivers.
 */
#include "session/voice_server.h"

#include "common/message_link.h"

#include <QJsonObject>

#include <algorithm>

namespace sim {

// Ids are positions counted from 1, which leaves 0 to mean no channel. pathOf relies on this, so
// channels must not be removed or reordered.
ChannelId VoiceServer::addChannel(const QString& path, const QString& password) {
    const ChannelId id = channels_.size() + 1;
    channels_.push_back({id, path, password});
    return id;
}

ChannelId VoiceServer::channelByPath(const QString& path) const {
    for (const ChannelInfo& channel : channels_) {
        if (channel.path == path) {
            return channel.id;
        }
    }
    return 0;
}

QString VoiceServer::pathOf(ChannelId channel) const {
    return channel >= 1 && channel <= channels_.size() ? channels_[channel - 1].path : QString();
}

// Joining again replaces the entry, which also resets talking to false.
void VoiceServer::join(ClientId client, ChannelId channel) {
    members_[client] = Member{channel, false};
}

void VoiceServer::leave(ClientId client) {
    members_.erase(client);
}

// Talking survives a move, so the next takeVoiceChanges ends the voice for the old channel's peers
// and starts it for the new ones.
void VoiceServer::move(ClientId client, ChannelId channel) {
    const auto member = members_.find(client);
    if (member != members_.end()) {
        member->second.channel = channel;
    }
}

void VoiceServer::setTalking(ClientId client, bool talking) {
    const auto member = members_.find(client);
    if (member != members_.end()) {
        member->second.talking = talking;
    }
}

ChannelId VoiceServer::channelOf(ClientId client) const {
    const auto member = members_.find(client);
    return member == members_.end() ? 0 : member->second.channel;
}

std::vector<ClientId> VoiceServer::clients() const {
    std::vector<ClientId> ids;
    for (const auto& member : members_) {
        ids.push_back(member.first);
    }
    return ids;
}

std::vector<ClientId> VoiceServer::channelPeers(ClientId client) const {
    std::vector<ClientId> peers;
    const ChannelId channel = channelOf(client);
    if (channel == 0) {
        return peers;
    }
    for (const auto& member : members_) {
        if (member.first != client && member.second.channel == channel) {
            peers.push_back(member.first);
        }
    }
    return peers;
}

std::vector<ClientId> VoiceServer::commandReceivers(ClientId client) const {
    std::vector<ClientId> receivers = channelPeers(client);
    if (channelOf(client) != 0) {
        // Inserting at the upper bound keeps the ids ascending, provided the peers already are:
        // peers 2 and 5 with client 3 give 2, 3, 5.
        receivers.insert(std::upper_bound(receivers.begin(), receivers.end(), client), client);
    }
    return receivers;
}

std::set<std::pair<ClientId, ClientId>> VoiceServer::flows() const {
    std::set<std::pair<ClientId, ClientId>> result;
    for (const auto& speaker : members_) {
        if (!speaker.second.talking) {
            continue;
        }
        for (ClientId listener : channelPeers(speaker.first)) {
            result.insert({listener, speaker.first});
        }
    }
    return result;
}

// Consumes the difference: a second call with no update between returns nothing, and a voice that
// went on and off between two calls is never reported. Ends come before starts. If talking client
// 3 moves from client 1's channel to client 2's, the result is (1, 3, false), then (2, 3, true). A
// listener that has left still gets its end entry.
std::vector<VoiceServer::VoiceChange> VoiceServer::takeVoiceChanges() {
    const std::set<std::pair<ClientId, ClientId>> now = flows();
    std::vector<VoiceChange> changes;
    for (const auto& flow : flowing_) {
        if (now.count(flow) == 0) {
            changes.push_back({flow.first, flow.second, false});
        }
    }
    for (const auto& flow : now) {
        if (flowing_.count(flow) == 0) {
            changes.push_back({flow.first, flow.second, true});
        }
    }
    flowing_ = now;
    return changes;
}

// The server does not tell a client's own commands apart: they come back to it as well.
std::vector<VoiceServer::Relayed> VoiceServer::relayCommand(ClientId sender, const QString& text,
                                                            const QJsonValue& commandId,
                                                            ConnectionId connection) const {
    const QByteArray encoded = MessageLink::encode(QJsonObject{{"type", "command"},
                                                               {"from", sender},
                                                               {"text", text},
                                                               {"commandId", commandId},
                                                               {"connection", static_cast<qint64>(connection)}});
    std::vector<Relayed> relayed;
    for (ClientId receiver : commandReceivers(sender)) {
        relayed.push_back({receiver, sender, encoded});
    }
    return relayed;
}

std::vector<VoiceServer::Relayed> VoiceServer::relayVoiceChanges() {
    // One voice starting or ending is the same message for every listener: made once.
    std::map<std::pair<ClientId, bool>, QByteArray> encoded;
    std::vector<Relayed> relayed;
    for (const VoiceChange& change : takeVoiceChanges()) {
        // The lookup creates an empty array for a new speaker and state, so emptiness means not
        // encoded yet.
        QByteArray& line = encoded[{change.speaker, change.flowing}];
        if (line.isEmpty()) {
            line =
                MessageLink::encode(QJsonObject{{"type", "talk"}, {"client", change.speaker}, {"on", change.flowing}});
        }
        relayed.push_back({change.listener, change.speaker, line});
    }
    return relayed;
}

QByteArray VoiceServer::clientMovedLine(ClientId client, ChannelId channel) {
    return MessageLink::encode(
        QJsonObject{{"type", "clientMoved"}, {"client", client}, {"channel", static_cast<qint64>(channel)}});
}

}  // namespace sim
