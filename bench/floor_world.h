#pragma once
// The floor of every event: the same state as the plugin's local player and radios, kept in
// flat arrays indexed by client id, and the same host and audio calls, with one pass over
// each input text, no Qt and no allocation once built. What it cannot avoid, the plugin
// cannot either; the benchmarks set the two side by side.

#include "bench_inputs.h"
#include "floor_text.h"
#include "fmod_audio.h"
#include "host_functions.h"
#include "text_buffer.h"

#include <vector>

namespace bench {

class FloorWorld {
public:
    static constexpr int kMaxPeers = 4096;

    FloorWorld();
    // The state of a new local player: no peers, radios untuned and not keyed, not talking.
    void reset();
    // A new local player, talking, with the peers of the setup known, reached through the same
    // events as the plugin's; false when a peer was not taken.
    bool start(const WorldSetup& setup);

    // The events, as the plugin receives them.
    void applyClipboard(const char* text, size_t size);
    void receiveCommand(const char* text, size_t size);
    void setTalking(bool on);
    void talkStatus(ClientId client, bool talks);
    void voiceChannelCreated(ClientId client, FMOD::Channel* channel);
    // The idle timeout: the local player leaves, and every client's voice is set back.
    void goIdle();

    // The two operations the benchmarks also call on the plugin's player directly.
    void setVoiceLevel(int level) { voiceLevel = level; }
    void broadcast();
    void refreshLongRadioMix() { refreshMix(longRadio); }

    int knownPeers() const { return peerCount; }

private:
    struct Peer {
        ClientId id;
        float x, y, z;
        float voiceScale;
    };
    struct Receiver {
        ClientId id;
        float volume;
        FMOD::Channel* channel = nullptr;  // the voice that carries the effect
        FMOD::DSP* distortion = nullptr;
    };
    struct RadioSet {
        int frequency = 0;
        int range = 0;
        bool transmitting = false;
        FMOD::Sound* startBeep = nullptr;
        FMOD::Sound* endBeep = nullptr;
        FMOD::Channel* beepChannel = nullptr;
        FMOD::Channel* noiseChannel = nullptr;
        FMOD::DSP* noiseDsp = nullptr;
        std::vector<Receiver> receivers;  // the first receiverCount are in use
        int receiverCount = 0;
        std::vector<int> slotOf;  // client id -> index into receivers, -1 when none
    };

    void setUpRadio(RadioSet& radio, int range, bool withStartBeep);
    void setPosition(float x, float y, float z, int heading);
    void updatePeer(ClientId id, float x, float y, float z, int level);
    void dropPeer(ClientId id);
    bool heardOverRadio(ClientId id) const;
    Vector3 voiceVector(const Peer& peer) const;
    void localPoint(float x, float y, float z, double* lx, double* ly, double* lz) const;

    void setFrequency(RadioSet& radio, int frequency);
    void startTransmit(RadioSet& radio);
    void stopTransmit(RadioSet& radio);
    RadioSet* radioTunedTo(int frequency);
    float signalVolume(ClientId id, int peerRange) const;
    void peerStartTransmit(RadioSet& radio, ClientId id, int peerRange);
    void peerStopTransmit(RadioSet& radio, ClientId id);
    void setVoiceVolume(RadioSet& radio, ClientId id, float volume);
    void takePeer(RadioSet& radio, ClientId id, float volume);
    void attachChannel(Receiver& receiver, FMOD::Channel* channel);
    void releaseEffect(Receiver& receiver);
    void releaseRadio(RadioSet& radio);
    void playBeep(RadioSet& radio, const Receiver& receiver, bool end);
    void refreshMix(RadioSet& radio);
    void stopNoise(RadioSet& radio);

    HostFunctions host;
    FMOD::System* audio = nullptr;
    RadioSet shortRadio;
    RadioSet longRadio;
    std::vector<Peer> peers;  // the first peerCount are in use
    int peerCount = 0;
    std::vector<int> peerSlot;                  // client id -> index into peers, -1 when none
    std::vector<FMOD::Channel*> voiceChannels;  // client id -> the voice the client created
    ChannelId homeChannel = 0;
    bool idle = false;
    double frame[3][4] = {};  // world to listener
    float position[3] = {};
    bool talking = false;
    int voiceLevel = 0;
    TextBuffer pending;
    TextBuffer lastBroadcast;
    TextBuffer command;
    long long idleDeadlineNs = 0;
};

}  // namespace bench
