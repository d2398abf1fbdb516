#include "api26/plugin_exports.h"

#include "api26_host.h"
#include "beep_files.h"
#include "handed_out_memory.h"
#include "host/host.h"
#include "host/main_thread.h"
#include "info_data.h"
#include "info_panel.h"
#include "info_refresh.h"
#include "listener/channel_settings.h"
#include "platform_services.h"
#include "plugin/client_events.h"
#include "plugin/plugin.h"
#include "plugin/plugin_info.h"
#include "plugin/plugin_instance.h"
#include "plugin_menu.h"
#include "settings_window.h"

#include <string>

namespace {

const int kApiVersion = 26;
const size_t kConfigPathSize = 4096;

// The user's writable configuration folder, as the client tells it.
std::string configFolder() {
    if (api26::hostTable.getConfigPath == nullptr) {
        return std::string();
    }
    char path[kConfigPathSize] = {};
    api26::hostTable.getConfigPath(path, sizeof path);
    path[sizeof path - 1] = '\0';
    return path;  // UTF-8
}

void useConnection(ConnectionId connection) {
    host::currentConnection = connection;
    api26::mixer().setConnection(connection);
}

// What the client never gave back is the client's leak, or ours: the log says which blocks.
void reportUnreturnedMemory() {
    const size_t left = handedOutMemory().outstanding();
    if (left != 0) {
        logNotice("blocks handed to the client and never given back to freeMemory: " + std::to_string(left),
                  kLogWarning);
    }
}

}  // namespace

extern "C" {

const char* ts3plugin_name() {
    return plugin_info::kName;
}

const char* ts3plugin_version() {
    return plugin_info::kVersion;
}

int ts3plugin_apiVersion() {
    return kApiVersion;
}

const char* ts3plugin_author() {
    return plugin_info::kAuthor;
}

const char* ts3plugin_description() {
    return plugin_info::kDescription;
}

void ts3plugin_setFunctionPointers(const api26::HostTable functions) {
    api26::hostTable = functions;
}

int ts3plugin_init() {
    guarded(services::startServices);
    runOnMainThread(
        [] {
            const std::string folder = configFolder();
            loadChannelSettings(folder);
            installBeepFiles(folder);
            startInfoRefresh();
            useConnection(api26::hostTable.getCurrentServerConnectionHandlerID
                              ? api26::hostTable.getCurrentServerConnectionHandlerID()
                              : 0);
            restartPlugin();
        },
        true);
    return 0;
}

void ts3plugin_shutdown() {
    runOnMainThread(
        [] {
            services::closeSettingsWindow();  // before the core it edits goes
            stopInfoRefresh();
            destroyPlugin();
            api26::mixer().setConnection(0);
            releasePluginCommandId();
            forgetBeepFiles();
        },
        true);
    guarded(services::stopServices);
    reportUnreturnedMemory();
}

void ts3plugin_registerPluginID(const char* id) {
    deliverCommandId(id);
    runOnMainThread([] { PluginMenu::enableItems(); });
}

void ts3plugin_currentServerConnectionChanged(uint64_t connection) {
    deliverConnectionChange(connection, useConnection);
}

void ts3plugin_onConnectStatusChangeEvent(uint64_t /*connection*/, int status, unsigned int /*error*/) {
    deliverConnectStatus(status);
}

void ts3plugin_onTalkStatusChangeEvent(uint64_t connection, int status, int /*whisper*/, uint16_t client) {
    deliverTalkStatus(connection, status, client);
}

void ts3plugin_onPluginCommandEvent(uint64_t connection, const char* /*pluginName*/, const char* command,
                                    uint16_t invoker, const char* /*invokerName*/,
                                    const char* /*invokerUniqueIdentity*/) {
    // The text is UTF-8, and the client names its real sender: a command may speak only for it.
    deliverPeerCommand(connection, command, CommandEncoding::Utf8, invoker);
}

// The voice callbacks come on the client's audio thread: they reach the mixer and nothing
// else. Samples are taken as signed 16-bit at 48 kHz, interleaved, sampleCount frames of
// channels samples each; the mixer checks the sizes and touches nothing beyond them.
void ts3plugin_onEditPlaybackVoiceDataEvent(uint64_t connection, uint16_t client, short* samples, int sampleCount,
                                            int channels) {
    api26::mixer().processVoice(connection, client, samples, sampleCount, channels);
}

void ts3plugin_onEditMixedPlaybackVoiceDataEvent(uint64_t connection, short* samples, int sampleCount, int channels,
                                                 const unsigned int* channelSpeakerArray,
                                                 unsigned int* channelFillMask) {
    api26::mixer().processMix(connection, samples, sampleCount, channels, channelSpeakerArray, channelFillMask);
}

// ---- the info panel and the Plugins menu (info_data.h, plugin_menu.h)

const char* ts3plugin_infoTitle() {
    return InfoPanel::kTitle;
}

void ts3plugin_infoData(uint64_t connection, uint64_t id, int type, char** data) {
    if (data == nullptr) {
        return;
    }
    *data = nullptr;
    guarded([&] { *data = infoDataText(connection, id, type); });
}

void ts3plugin_freeMemory(void* data) {
    guarded([data] { handedOutMemory().release(data); });
}

void ts3plugin_initMenus(api26::PluginMenuItem*** menuItems, char** menuIcon) {
    if (menuIcon != nullptr) {
        *menuIcon = nullptr;
    }
    if (menuItems == nullptr) {
        return;
    }
    *menuItems = nullptr;
    guarded([menuItems] { *menuItems = PluginMenu::makeItems(); });
}

void ts3plugin_onMenuItemEvent(uint64_t /*connection*/, int type, int menuItemId, uint64_t /*selectedItemId*/) {
    guarded([=] { PluginMenu::chosen(type, menuItemId); });
}

}  // extern "C"
