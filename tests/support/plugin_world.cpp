#include "plugin_world.h"

#include "gamelink/plugin.h"
#include "host/plugin_instance.h"
#include "plugin_exports.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>

#include <gtest/gtest.h>

#include <cstdio>

std::string recordText(const RecordFields& f) {
    char text[512];
    std::snprintf(text, sizeof text, "[brix_ts3](%g;%g;%g;%d){%d;%d;%d;%d}[/brix_ts3]", f.x, f.y, f.z, f.heading,
                  f.shortFrequency, f.longFrequency, f.voiceLevel, f.transmitState);
    return text;
}

PluginWorld::PluginWorld() : audioSystem(sim::audio().createSystem()) {
    client.currentConnection = kConnection;
    client.ownId = kOwnId;
    client.setStatus(kConnection, 4);
    lobby = client.addChannel({"Lobby"});
    gameChannel = client.addChannel({"PvP_VYN", "RT"}, "7086");
    client.addClient(kOwnId, lobby);
    client.playbackSystem = audioSystem;
    ts3plugin_setFunctionPointers(client.functions());
    ts3plugin_init();
    ts3plugin_registerPluginCommandID(kCommandId);
    client.clearCalls();
}

PluginWorld::~PluginWorld() {
    ts3plugin_shutdown();
    if (checkCleanShutdown) {
        EXPECT_EQ(client.liveAllocations(), 0u) << "client memory the plugin never released";
        EXPECT_EQ(sim::audio().liveSounds(audioSystem), 0) << "sounds the plugin never released";
        EXPECT_EQ(sim::audio().liveDsps(audioSystem), 0) << "effects the plugin never released";
        EXPECT_TRUE(client.faults().empty()) << client.faults().front();
        EXPECT_TRUE(sim::audio().faults().empty()) << sim::audio().faults().front();
    }
    sim::audio().reset();
}

Plugin* PluginWorld::plugin() const { return activePlugin(); }

void PluginWorld::addPeer(ClientId peer, ChannelId channel) {
    client.addClient(peer, channel != 0 ? channel : client.channelOf(kOwnId));
}

void PluginWorld::writeClipboard(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    QCoreApplication::processEvents();
}

void PluginWorld::record(const RecordFields& fields) { writeClipboard(QString::fromStdString(recordText(fields))); }

void PluginWorld::peerCommand(const std::string& text, ConnectionId connection) {
    ts3plugin_onPluginCommandEvent(connection, "valdra_radio", text.c_str());
}

void PluginWorld::talk(ClientId who, bool talking, ConnectionId connection) {
    ts3plugin_onTalkStatusChangeEvent(connection, talking ? 1 : 0, 0, who);
}

void PluginWorld::voiceChannelCreated(ClientId who, FMOD::Channel* channel, ConnectionId connection) {
    ts3plugin_onFMODChannelCreatedEvent(connection, who, channel);
}

void PluginWorld::connectStatus(int status, ConnectionId connection) {
    client.setStatus(connection, status);
    ts3plugin_onConnectStatusChangeEvent(connection, status, 0);
}

void PluginWorld::fireIdleTimer() {
    if (plugin() != nullptr) {
        QMetaObject::invokeMethod(plugin(), "setIdle");
    }
}

std::vector<std::string> PluginWorld::takeCalls() {
    std::vector<std::string> calls = client.calls();
    client.clearCalls();
    return calls;
}

std::vector<std::string> PluginWorld::sentTexts() const {
    std::vector<std::string> texts;
    for (const sim::SentCommand& command : client.sent()) {
        texts.push_back(command.text);
    }
    return texts;
}

std::vector<std::string> PluginWorld::logMessages() const {
    std::vector<std::string> messages;
    for (const sim::LogLine& line : client.log()) {
        messages.push_back(line.message);
    }
    return messages;
}
