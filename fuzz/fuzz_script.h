#pragma once
// Turns a fuzzer's bytes into the voice client's events for one session: clipboard texts,
// peer commands, talk and voice-channel events, idle timeouts and connection changes. For
// interface 26 the voice-channel events and the audio clock give way to the voice and mix
// callbacks, and every command names an invoker.

#include "fuzz_input.h"
#include "fuzz_session.h"

#include <string>
#include <vector>

class FuzzScript {
public:
    FuzzScript(FuzzInput& input, FuzzSession& session) : input_(input), session_(session) {}

    // One step of the clipboard target: mostly arbitrary clipboard texts, between peers
    // that come and go on the radios and the game stopping.
    void clipboardStep();
    // One step of the command target: arbitrary command texts from several senders,
    // between records, talk events, voice channels, idle timeouts and reconnects.
    void commandStep();

private:
    QString clipboardText(uint8_t encoding);
    std::string record();
    std::string peerPayload();
    std::string coordinate();
    ClientId sender();
    // The client the voice client names as the sender: mostly the sender, sometimes another.
    ClientId invoker(ClientId sender);
    ClientId talker();
#if defined(VALDRA_API26)
    // A voice or mix callback of any size: from none to large, down to zero and negative ones.
    void audioStep();
    int frames();
    int channels();
#else
    FMOD::Channel* voiceChannel();
#endif

    FuzzInput& input_;
    FuzzSession& session_;
#if !defined(VALDRA_API26)
    std::vector<FMOD::Channel*> voiceChannels_;
#endif
};

// One input, start to end: its first byte picks the session's setup, then step runs until
// the bytes run out.
void runFuzzScript(const uint8_t* data, size_t size, void (FuzzScript::*step)());
