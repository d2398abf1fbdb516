/*
 * Plays a session into a PluginWorld as random walks of the local player and the peers. One
 * generator feeds every choice, so a seed repeats a session only while the draws keep their number
 * and order; an added pick shifts all that follow. The talking and transmitting flags remember
 * what the world was last told, and each new event is chosen from them.
 */
#include "soak_script.h"

#include <algorithm>
#include <cstdio>

namespace {

const int kFrequencies = 3;  // 1 to 3: the local radios sit on 1 and 2
const int kRanges[] = {2000, 10000};
const float kPeerArea = 4000.0f;
const float kOwnArea = 1000.0f;

}  // namespace

SoakScript::SoakScript(PluginWorld& world, unsigned int seed) : world_(world), random_(seed) {
    own_ = RecordFields{0, 0, 0, 0, 1, 2, 2, 0};
    for (int i = 0; i < kPeers; ++i) {
        // Ids run from 2 to 65. pick(8000) gives 0 to 7999, so a peer starts between -4000 and
        // 3999 on each axis, silent, on frequency 1 with range 2000.
        Peer peer{static_cast<ClientId>(2 + i), 0, 0, 0, 0, 1, 2000};
        peer.x = static_cast<float>(pick(8000) - 4000);
        peer.y = static_cast<float>(pick(8000) - 4000);
        peer.level = pick(10);
        peers_.push_back(peer);
    }
}

void SoakScript::addPeers() {
    for (const Peer& peer : peers_) {
        world_.addPeer(peer.id, world_.gameChannel);
    }
}

float SoakScript::step(float value, float limit) {
    // pick(201) - 100 lies between -100 and 100, so one step moves at most 25 units, in quarters;
    // the clamp then holds the walker inside its area.
    const float moved = value + static_cast<float>(pick(201) - 100) * 0.25f;
    return std::max(-limit, std::min(limit, moved));
}

void SoakScript::record() {
    own_.x = step(own_.x, kOwnArea);
    own_.y = step(own_.y, kOwnArea);
    // The heading only grows and wraps at 720: 710 plus 15 becomes 5.
    own_.heading = (own_.heading + pick(21)) % 720;
    own_.voiceLevel = pick(100) < 5 ? pick(12) : own_.voiceLevel;
    if (pick(100) < 2) {
        own_.shortFrequency = own_.shortFrequency == 1 ? 3 : 1;
    }
    // Mostly not keyed; now and then one radio for a while, sometimes straight to the other.
    if (pick(100) < 4) {
        own_.transmitState = pick(3);
    }
    world_.record(own_);
    const bool keyed = own_.transmitState == 1 || own_.transmitState == 2;
    // Only a change of keyed raises a talk event. Going straight from state 1 to 2 leaves it true,
    // so the client reports no new talking.
    if (keyed != ownTalking_) {
        ownTalking_ = keyed;
        world_.talk(PluginWorld::kOwnId, keyed);
    }
}

std::string SoakScript::position(const Peer& peer) const {
    char text[128];
    std::snprintf(text, sizeof text, "KX::position{%.2f;%.2f;%.2f;%d}", peer.x, peer.y, peer.z, peer.level);
    return text;
}

std::string SoakScript::radioMessage(const char* kind, const Peer& peer) const {
    // The leading bar separates this message from the one before it, so it can only follow
    // another, as in a position followed by |KX::freq{2,10000}.
    return std::string("|KX::") + kind + "{" + std::to_string(peer.frequency) + "," + std::to_string(peer.range) + "}";
}

void SoakScript::send(const Peer& peer, const std::string& messages) {
    world_.peerCommand(std::to_string(peer.id) + ":" + messages);
}

void SoakScript::startTalking(Peer& peer) {
    peer.talking = true;
    world_.talk(peer.id, true);
}

void SoakScript::stopTalking(Peer& peer) {
    peer.talking = false;
    peer.transmitting = false;
    // The client's talk event and the peer's stop message arrive in either order.
    if (pick(2) == 0) {
        send(peer, "KX::stopTalk{}");
        world_.talk(peer.id, false);
    } else {
        world_.talk(peer.id, false);
        send(peer, "KX::stopTalk{}");
    }
}

void SoakScript::voiceArrives(Peer& peer) {
    // A peer keeps one voice channel for all its later announcements, until forgetVoiceChannels
    // clears it.
    if (peer.voice == nullptr) {
        peer.voice = sim::audio().createVoiceChannel(world_.audioSystem);
    }
    world_.voiceChannelCreated(peer.id, peer.voice);
}

void SoakScript::command() {
    Peer& peer = peers_[pick(kPeers)];
    peer.x = step(peer.x, kPeerArea);
    peer.y = step(peer.y, kPeerArea);
    const int choice = pick(100);
    // A silent peer starts talking whatever was drawn; choice then only decides, 40 times in 100,
    // whether it also transmits.
    if (!peer.talking) {
        startTalking(peer);
        peer.transmitting = choice < 40;
        if (peer.transmitting) {
            peer.frequency = 1 + pick(kFrequencies);
            peer.range = kRanges[pick(2)];
            send(peer, position(peer) + radioMessage("startTransmit", peer) + radioMessage("freq", peer));
        } else {
            send(peer, position(peer));
        }
        voiceArrives(peer);
    } else if (choice < 70) {
        peer.level = pick(100) < 3 ? pick(10) : peer.level;
        send(peer, position(peer) + (peer.transmitting ? radioMessage("freq", peer) : ""));
    } else if (choice < 80) {
        // Turning the radio back on keeps the peer's last frequency and range.
        peer.transmitting = !peer.transmitting;
        send(peer,
             position(peer) + (peer.transmitting ? radioMessage("startTransmit", peer) + radioMessage("freq", peer)
                                                 : "|KX::stopTransmit{}"));
        if (peer.transmitting) {
            voiceArrives(peer);
        }
    } else if (choice < 92) {
        stopTalking(peer);
    } else {
        // A switch to another frequency within one command: stop before start for receivers.
        peer.frequency = 1 + (peer.frequency % kFrequencies);
        peer.transmitting = true;
        send(peer,
             position(peer) + radioMessage("startTransmit", peer) + "|KX::stopTransmit{}" + radioMessage("freq", peer));
        voiceArrives(peer);
    }
}

void SoakScript::stopGame() {
    world_.fireIdleTimer();
    // Own talking ends here because no further record comes to notice the released key. Peers keep
    // their talking state into the next game.
    if (ownTalking_) {
        ownTalking_ = false;
        world_.talk(PluginWorld::kOwnId, false);
    }
    own_.transmitState = 0;
}

void SoakScript::forgetVoiceChannels() {
    for (Peer& peer : peers_) {
        // The pointers are dropped without a release; the next voiceArrives creates a channel on
        // whatever audio system the world then holds.
        peer.voice = nullptr;
    }
}
