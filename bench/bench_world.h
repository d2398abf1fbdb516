#pragma once
// The plugin started in a voice client that does nothing (the null host), driven through
// its real entry points: records through the application clipboard and the Plugin's
// clipboard slot, commands through ts3plugin_onPluginCommandEvent.

#include "bench_inputs.h"
#include "null_host.h"

#include <QString>

#include <string>

class Self;

namespace bench {

class BenchWorld {
public:
    static BenchWorld& instance();

    // A fresh local player (the plugin goes idle and the first record starts it again),
    // talking, with the peers of the setup known.
    void reset(const WorldSetup& setup);

    // Puts text on the clipboard without waking the plugin; applyClipboard() then runs the
    // plugin's clipboard slot on it, as the clipboard's change signal would.
    void writeClipboard(const QString& text);
    void applyClipboard();
    void receive(const std::string& command);
    void receive(const char* command);
    void talkStatus(ClientId client, bool talks);
    void voiceChannelCreated(ClientId client, FMOD::Channel* channel);
    // What the idle timer's timeout runs.
    void goIdle();

    // The local player, for the operations that no entry point reaches alone.
    Self& self();

private:
    BenchWorld();
};

}  // namespace bench
