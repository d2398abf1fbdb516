#pragma once
// One voice client with the plugin running in it, for a fuzz target: connection
// established, peers in the own channel, a stranger in another. Every step is followed by
// a check of the plugin's invariants; a violation aborts with what was seen. Built for
// interface 26 (VALDRA_API26) the commands carry the invoker the client names, and the
// client hands the plugin its audio through the voice callbacks instead of voice channels.

#include "fmod_audio.h"
#include "player/client/sim_client.h"
#include "plugin_invariants.h"

#include <QString>

#include <string>
#include <vector>

struct SessionSetup {
    MicrophoneMode microphone = MicrophoneMode::PushToTalk;
    bool gameChannel = true;     // the server has the game's channel
    bool playbackSystem = true;  // the client hands out an audio system
};

class FuzzSession {
public:
    static constexpr ConnectionId kConnection = 1;
    static constexpr ConnectionId kOtherConnection = 2;
    static constexpr ClientId kOwnId = 1;
    static constexpr ClientId kStranger = 90;  // a client of the server outside the own channel
    static const std::vector<ClientId> kPeers;

    explicit FuzzSession(const SessionSetup& setup);
    ~FuzzSession();  // shuts the plugin down and checks that nothing is left behind
    FuzzSession(const FuzzSession&) = delete;
    FuzzSession& operator=(const FuzzSession&) = delete;

    // Decodes the setup from the first byte of an input.
    static SessionSetup setupFrom(uint8_t flags);

    void writeClipboard(const QString& text);
    // invoker: the client the voice client names as the command's sender (interface 26 only).
    void command(const std::string& text, ConnectionId connection = kConnection, ClientId invoker = 0);
    // A command framed as sender "<id>:" + payload, with the checks the sender's place allows.
    void commandFrom(ClientId sender, const std::string& payload, ClientId invoker);
    void talk(ClientId client, int status, ConnectionId connection = kConnection);
#if defined(VALDRA_API26)
    // A speaker's voice of that size through the voice callback, between guard samples: nothing
    // outside the frames is written, and a voice no radio hears is left bit for bit.
    void voice(ClientId client, int frames, int channels, ConnectionId connection = kConnection);
    // The final mix through its callback: nothing outside the frames is written, and without a
    // hissing radio nothing at all, the fill mask included.
    void mix(int frames, int channels, const unsigned* fillMask, bool speakers, ConnectionId connection = kConnection);
#else
    void voiceChannelCreated(ClientId client, FMOD::Channel* channel, ConnectionId connection = kConnection);
    FMOD::Channel* newVoiceChannel();
#endif
    void idleTimeout();
    void disconnect();  // status 0; the client forgets the connection's capture settings
    void reconnect();   // statuses 1 to 4, when disconnected
    void advanceAudio(double ms);

    bool connected() const {
        return connected_;
    }

private:
    void setUserMicrophone();
    // Aborts, naming the step, when an invariant does not hold; then forgets the step's records.
    void check(const char* step);
    void checkOnlyCalled(const char* step, const std::vector<std::string>& allowedSlots);
#if defined(VALDRA_API26)
    // Fills the audio buffer: guards, then a tone in the frames; returns where the frames start.
    short* prepareAudio(int frames, int channels);
    // The frames and guards as they must be when nothing was written.
    bool audioUntouched() const;
    bool guardsIntact() const;
    void checkAudioAfterShutdown();

    std::vector<short> audio_;
    std::vector<short> audioBefore_;
    size_t audioSamples_ = 0;
#endif

    SessionSetup setup_;
    sim::SimClient client_;
    FMOD::System* audioSystem_;
    bool connected_ = true;
};
