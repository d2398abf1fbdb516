#pragma once
// A long game session, generated from a seed: 64 peers who talk, walk, key and retune their
// radios and stop talking, each as its own commands and the client's talk and voice-channel
// events; and the game's records of the local player walking, turning, retuning and keying.

#include "plugin_world.h"

#include <random>
#include <string>
#include <vector>

class SoakScript {
public:
    static constexpr int kPeers = 64;

    SoakScript(PluginWorld& world, unsigned int seed);

    void addPeers();  // into the game's channel
    void record();    // the game's next record; the first one after an idle time starts the game
    void command();   // the next command of a peer, with the client's events that go with it
    void stopGame();  // the records stop: the idle timeout
    // The peers' voice channels belong to the audio system; a new one needs new channels.
    void forgetVoiceChannels();

private:
    struct Peer {
        ClientId id;
        float x, y, z;
        int level;
        int frequency;
        int range;
        bool talking = false;
        bool transmitting = false;
        FMOD::Channel* voice = nullptr;
    };

    int pick(int below) { return std::uniform_int_distribution<int>(0, below - 1)(random_); }
    float step(float value, float limit);
    std::string position(const Peer& peer) const;
    std::string radioMessage(const char* kind, const Peer& peer) const;
    void send(const Peer& peer, const std::string& messages);
    void startTalking(Peer& peer);
    void stopTalking(Peer& peer);
    void voiceArrives(Peer& peer);

    PluginWorld& world_;
    std::mt19937 random_;
    std::vector<Peer> peers_;
    RecordFields own_;
    bool ownTalking_ = false;
};
