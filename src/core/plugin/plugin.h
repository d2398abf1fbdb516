#pragma once
// The game link: exists while the user is connected, decides whether game data flows,
// owns the local player while it does, and routes the client's events to it.

#include "host/voice_types.h"
#include "platform_services.h"

#include <memory>
#include <string_view>

class Self;

namespace readers {
struct GameRecord;
}

class Plugin {
public:
    static constexpr int kIdleTimeoutMs = 10000;

    Plugin();
    ~Plugin();
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    void onPeerCommand(ClientId sender, std::string_view payload);
    void onTalkStarted(ClientId client);
    void onTalkStopped(ClientId client);
    void onVoiceChannelCreated(ClientId client, VoiceChannelHandle channel);

    bool isIdle() const { return idle; }
    // Whether a game record came since the controller started, and how long ago the last one
    // came while the game runs.
    bool sawRecord() const { return recordSeen; }
    int msSinceRecord() const { return idle ? -1 : kIdleTimeoutMs - idleTimer->remainingMs(); }
    const Self* localPlayer() const { return player.get(); }
    // The radios' ear and volume as now set, for the game running (none: nothing to do).
    void applyRadioSettings();

private:
    friend class PluginDriver;  // drives the clipboard and the idle timer for tests and tools

    // Reads the clipboard for a game record; the clipboard watch calls it on each change.
    void parseClipboard();
    // Ends the game's session; the idle timer calls it when records stop.
    void setIdle();
    void applyRecord(const readers::GameRecord& record);

    std::unique_ptr<Self> player;
    bool idle = true;
    bool recordSeen = false;
    std::unique_ptr<services::Timer> idleTimer;
    std::unique_ptr<services::ClipboardWatch> clipboardWatch;
};
