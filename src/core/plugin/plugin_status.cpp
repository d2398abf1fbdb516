/*
 * Gathers what a status display needs into plain values: ownStatus() for the user, peerStatus()
 * for one peer. Both read the running controller and its player afresh on each call, so a result
 * is a snapshot. The only state kept here is the watcher, which statusMayHaveChanged() calls
 * without saying what changed.
 */
#include "plugin/plugin_status.h"

#include "host/host.h"
#include "listener/channel_settings.h"
#include "listener/self.h"
#include "plugin/plugin.h"
#include "plugin/plugin_info.h"
#include "plugin/plugin_instance.h"

namespace {

const char kSource[] = "status";

// A single slot: null until watchStatus() fills it, and a later call replaces the watcher.
StatusWatcher theWatcher = nullptr;

std::string joinedChannelPath() {
    std::string joined;
    for (const std::string& name : channelPath()) {
        // The names A and B give A/B; with no names the text stays empty.
        joined += (joined.empty() ? "" : "/") + name;
    }
    return joined;
}

RadioStatus radioStatus(const Radio& radio) {
    RadioStatus status;
    status.frequency = radio.frequency();
    status.output = radio.output();
    status.transmitting = radio.transmitting();
    radio.forEachHeard([&status](ClientId peer) {
        if (status.heard.size() < RadioStatus::kMaxNamed) {
            status.heard.push_back(peer);
        }
        // Counts on past the kMaxNamed ids that are kept, so the total stays right when the list
        // is cut short.
        ++status.heardCount;
    });
    return status;
}

// Writes moveError only when the move was refused.
ChannelState channelState(const Self& player, unsigned int* moveError) {
    if (player.gameChannelId() == 0) {
        return ChannelState::NoSuchChannel;
    }
    if (player.gameChannelMoveError() != 0) {
        *moveError = player.gameChannelMoveError();
        return ChannelState::MoveRefused;
    }
    // The user may have changed channels since the move, so the present one is asked for. The
    // starting 0 matches no game channel, as that id was ruled out above.
    ChannelId current = 0;
    checkHost(host::getChannelOfClient(ownClientId(kSource), &current), kSource);
    return current == player.gameChannelId() ? ChannelState::InIt : ChannelState::NotInIt;
}

RecordState recordState(const Plugin* plugin) {
    if (plugin == nullptr) {
        return RecordState::NotConnected;
    }
    if (!plugin->isIdle()) {
        return RecordState::Flowing;
    }
    // A new controller starts at NoneYet again, since the flag lives in the Plugin.
    return plugin->sawRecord() ? RecordState::GoneIdle : RecordState::NoneYet;
}

}  // namespace

OwnStatus ownStatus() {
    OwnStatus status;
    status.version = plugin_info::kVersion;
    status.channelPath = joinedChannelPath();
    status.settingsFile = settingsFileInUse();
    status.lastWarning = lastSettingsWarning();
    const Plugin* plugin = activePlugin();
    status.records = recordState(plugin);
    const Self* player = plugin != nullptr ? plugin->localPlayer() : nullptr;
    if (player == nullptr) {
        return status;
    }
    // Whole seconds, rounded down: 2999 ms gives 2.
    status.secondsSinceRecord = plugin->msSinceRecord() / 1000;
    status.channel = channelState(*player, &status.moveError);
    status.inGame = true;
    status.shortRange = radioStatus(player->shortRange());
    status.longRange = radioStatus(player->longRange());
    return status;
}

std::optional<PeerStatus> peerStatus(ClientId peer) {
    const Plugin* plugin = activePlugin();
    const Self* player = plugin != nullptr ? plugin->localPlayer() : nullptr;
    PeerStatus status;
    // peerDistance() also fills in status.distance while it is being tested.
    if (player == nullptr || !player->knowsPeer(peer) || !player->peerDistance(peer, &status.distance)) {
        return std::nullopt;
    }
    // The radios come first, so a peer heard over a set is not reported as muted, however far away
    // it is.
    if (const Radio* radio = player->radioHearingPeer(peer)) {
        status.hearing = radio == &player->shortRange() ? PeerHearing::OverShortRange : PeerHearing::OverLongRange;
    } else if (player->beyondEarshot(peer)) {
        status.hearing = PeerHearing::MutedByDistance;
    }
    return status;
}

void watchStatus(StatusWatcher watcher) {
    theWatcher = watcher;
}

void statusMayHaveChanged() {
    if (theWatcher != nullptr) {
        theWatcher();
    }
}
