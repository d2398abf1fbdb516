#pragma once
// The local player as listener: its position and frame of reference, the positions of the
// peers who talk, 3D placement and muting by distance, its two radios, and the state it
// tells the other players.

#include "host/client_table.h"
#include "host/voice_types.h"
#include "listener/peer_position.h"
#include "listener/transform.h"
#include "platform_services.h"
#include "radio/radio.h"
#include "radio/radio_listener.h"
#include "readers/record_reader.h"

#include <memory>
#include <string>

class Self final : public RadioListener {
public:
    static constexpr double kEarshot = 80.0;
    // While the own client talks, its state goes out again after this long without a send.
    // Silent players never refresh: an unknown sender is muted and heard on no radio, which
    // is all a silent player's state says.
    static constexpr int kRefreshMs = 400;

    // Builds the radios, asks whether the own client talks already and moves the user into
    // the game's channel.
    Self();
    // Returns the microphone to the user's mode; while connected, also tells the peers it
    // stopped talking and moves the user back.
    ~Self();
    Self(const Self&) = delete;
    Self& operator=(const Self&) = delete;

    // For a Self that must go without a word to the server (the connection is gone).
    void leaveQuietly() { quiet = true; }

    void setPosition(const Vector3& position, int heading);
    void setVoiceLevel(int level) { voiceLevel = level; }
    void setTalking(bool on);
    void updatePeer(ClientId client, const Vector3& position, int level);
    void dropPeer(ClientId client);
    bool knowsPeer(ClientId client) const { return peerPositions.count(client) != 0; }
    // The client created a voice channel for a peer who talks; the latest one is kept, and
    // put on the radio that hears the peer. The voice may come before the announcement that
    // puts its speaker on a radio.
    void noteVoiceChannel(ClientId client, VoiceChannelHandle channel);

    // The radios as the game's record sets them: each set's frequency, and which one is keyed.
    void setRadios(int shortFrequency, int longFrequency, readers::TransmitState transmitState);
    // A peer's announcements, for the set tuned to the frequency they name.
    void peerStartTransmit(ClientId peer, int frequency, int range);
    void peerFrequency(ClientId peer, int frequency, int range);
    // The peer is heard on neither set any more.
    void peerStopTransmit(ClientId peer);

    void queueMessage(const std::string& message) override;
    // Sends the state when it differs from the last one sent.
    void broadcastState();

    bool peerDistance(ClientId peer, float* distance) const override;
    VoiceChannelHandle voiceChannelOf(ClientId peer) const override;

    // Each set's ear and volume as the environment and the settings file give them now, for
    // the voices heard over it from now on and those it carries already.
    void applyRadioSettings();

    const Radio& shortRange() const { return shortRadio; }
    const Radio& longRange() const { return longRadio; }

    // How the move into the game's channel went, for the info panel: the channel named by the
    // path (0: the server has none), and the client's answer to the move (0: taken).
    ChannelId gameChannelId() const { return gameChannel; }
    unsigned int gameChannelMoveError() const { return moveError; }
    // The set a known peer is heard over now, if any; and whether the peer is out of earshot.
    const Radio* radioHearingPeer(ClientId client) const { return radioHearing(client); }
    bool beyondEarshot(ClientId client) const;

private:
    // How far to the side of the listener a voice heard over a one-ear set is placed: near
    // enough that the client's distance takes nothing from it.
    static constexpr float kEarOffset = 0.01f;

    Radio* radioTunedTo(int frequency);
    const Radio* radioHearing(ClientId client) const;
    // Places a known peer's voice where it is heard now: at the ear of the set that hears it,
    // else in 3D, or muted beyond earshot. For a peer's own position message; a move of the
    // listener only moves the voices (setPosition).
    void placeVoice(ClientId client, const PeerPosition& peer);
    // Where a peer's voice sounds: at the ear of the set hearing it, or in 3D without one.
    Vector3 voicePosition(const PeerPosition& peer, const Radio* hearing) const;
    // After a change of who is heard over which set: the voices a one-ear set hears go to its
    // ear, and those no longer heard there go back.
    void placeRadioVoices();

    Vector3 voiceVector(const PeerPosition& peer) const;
    bool outOfEarshot(const PeerPosition& peer) const;
    void moveIntoGameChannel();
    void leaveGameChannel();
    void sendState(bool evenIfUnchanged);
    void refreshState();
    void sendCommand(const std::string& command);
    bool ownClientTalks();

    Radio shortRadio;
    Radio longRadio;
    // A peer who stops talking is dropped from these, and is back with its next position: each
    // keeps its place for it.
    ClientTable<PeerPosition, true> peerPositions;
    ClientTable<VoiceChannelHandle, true> voiceChannels;
    ClientTable<RadioEar, true> placedAtEar;  // the voices placed to one side now
    Transform worldToLocal;
    Vector3 position{0.0f, 0.0f, 0.0f};
    bool talking = false;
    std::string pendingMessages;
    int voiceLevel = 0;
    ChannelId homeChannel = 0;
    ChannelId gameChannel = 0;
    unsigned int moveError = 0;
    std::string lastBroadcast;
    bool quiet = false;
    std::unique_ptr<services::Timer> refreshTimer;
};
