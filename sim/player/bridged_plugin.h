#pragma once
// A Windows player's interface-26 module: the Windows build of the plugin, run under Wine by
// the bridge (sim/player/windows) and held through it as the voice client holds a module. Entry
// points travel to the bridge's main thread, voice callbacks to its audio thread; every slot the
// module calls is served by this player's SimClient exactly as for a Linux module, with its
// paths turned into Windows ones and back.

#include "player/bridge_process.h"
#include "player/loaded_plugin.h"

#include <memory>
#include <string>

namespace sim {

class BridgedPlugin : public LoadedPlugin {
public:
    struct Setup {
        std::string wineRun;  // tools/wine_run.sh
        std::string bridge;   // valdra_bridge_<platform>.exe
        std::string module;   // valdra_radio_<platform>.dll
        std::string wineDir;  // the Wine prefix's folder (VALDRA_WINE_DIR); empty: the inherited one
    };

    static std::unique_ptr<LoadedPlugin> open(const Setup& setup, std::string* error);
    ~BridgedPlugin() override;

    int api() const override { return api_; }
    std::string name() const override { return name_; }
    std::string version() const override { return version_; }
    void start(SimClient& client, const std::string& commandId) override;
    void shutdown() override;
    void connectStatus(ConnectionId connection, int status) override;
    void talkStatus(ConnectionId connection, bool talking, ClientId client) override;
    void voiceChannelCreated(ConnectionId connection, ClientId client, FMOD::Channel* channel) override;
    void command(ConnectionId connection, const std::string& pluginName, const std::string& text,
                 ClientId invoker) override;
    VoiceCallbacks voiceCallbacks() override;
    bool writeRecord(const std::string& text) override;
    void setActivityHook(std::function<void()> hook) override { activity_ = std::move(hook); }
    std::optional<std::string> infoData(ConnectionId connection, uint64_t id, int type) override;
    std::vector<MenuEntry> initMenus(std::string* icon) override;
    void menuItem(ConnectionId connection, int type, int id, uint64_t selected) override;
    PanelLedger panelLedger() override;

private:
    BridgedPlugin();
    bool begin(const Setup& setup, std::string* error);
    void call(const bridge::FrameWriter& request);
    // The answer's frame; false when the bridge is gone.
    bool callFor(const bridge::FrameWriter& request, BridgeProcess::Frame* done);
    void answerPanelSlot(uint16_t slot, bridge::FrameReader& call, bridge::FrameWriter& answer);
    void voice(uint64_t connection, uint16_t client, short* samples, int frames, int channels);
    void mix(uint64_t connection, short* samples, int frames, int channels, const unsigned int* speakers,
             unsigned int* fill);
    void serveOnMainThread();
    void serveSlot(bridge::Channel channel, const BridgeProcess::Frame& call);
    void answerSlot(bridge::FrameReader& call, bridge::FrameWriter& answer);
    void answerListSlot(uint16_t slot, bridge::FrameReader& call, bridge::FrameWriter& answer);
    void answerOutSlot(uint16_t slot, bridge::FrameReader& call, bridge::FrameWriter& answer);

    std::shared_ptr<bool> alive_;  // the bridge's wake-ups reach this object while it lives
    std::shared_ptr<BridgeProcess> process_;
    SimClient* client_ = nullptr;
    int api_ = 0;
    std::string name_;
    std::string version_;
    std::function<void()> activity_;
    bool goneTold_ = false;
};

}  // namespace sim
