/*
 * Plays an input as a script of events. A step's first byte picks the kind of event by range, so
 * the width of a range sets how often that event comes up. The helpers then read further bytes for
 * its arguments, and the session raises the event and checks the plugin. All of them draw on the
 * same FuzzInput, so a helper that reads one byte more or less shifts the meaning of everything
 * after it, stored inputs included.
 */
#include "fuzz_script.h"

namespace {

std::string number(long value) {
    return std::to_string(value);
}

}  // namespace

void runFuzzScript(const uint8_t* data, size_t size, void (FuzzScript::*step)()) {
    FuzzInput input(data, size);
    // An empty input reads as 0 here: push-to-talk, with the game's channel and a playback system.
    // The loop then does not run, but the session still starts the plugin and shuts it down.
    FuzzSession session(FuzzSession::setupFrom(input.byte()));
    FuzzScript script(input, session);
    // Ends for any input, because both step methods read at least one byte.
    while (!input.empty()) {
        (script.*step)();
    }
}

void FuzzScript::clipboardStep() {
    const uint8_t step = input_.byte();
    if (step < 0xb0) {
        // The step byte also picks the encoding, by its remainder modulo 3: 0x10 is 16, which
        // leaves 1 and so means UTF-8.
        session_.writeClipboard(clipboardText(step));
    } else if (step < 0xc0) {
        session_.writeClipboard(QString::fromStdString(record()));
    } else if (step < 0xe0) {
        const ClientId peer = FuzzSession::kPeers[input_.byte() % FuzzSession::kPeers.size()];
        // The peer is its own invoker, so this target does not send commands that speak for
        // somebody else.
        session_.commandFrom(peer, peerPayload(), peer);
    } else if (step < 0xf0) {
        session_.talk(FuzzSession::kOwnId, input_.byte() & 1);
    } else if (step < 0xf8) {
        session_.idleTimeout();
    } else {
#if defined(VALDRA_API26)
        audioStep();
#else
        // Up to 510 ms a step, for the byte 255.
        session_.advanceAudio(input_.byte() * 2.0);
#endif
    }
}

void FuzzScript::commandStep() {
    const uint8_t step = input_.byte();
    // While disconnected, the 48 values from 0xd0 up all reconnect, so a script does not stay
    // offline for long. Lower values still raise their events, which shows the plugin commands and
    // records without a connection.
    if (!session_.connected() && step >= 0xd0) {
        session_.reconnect();
    } else if (step < 0x40) {
        // Sender and payload are read into locals so that their bytes are consumed in this order,
        // with the invoker's after them.
        const ClientId from = sender();
        const std::string payload = peerPayload();
        session_.commandFrom(from, payload, invoker(from));
    } else if (step < 0x80) {
        const ClientId from = sender();
        // Arbitrary bytes behind a proper sender prefix, which commandFrom adds; the next branch
        // leaves even the prefix to the input.
        const std::string payload = input_.text();
        session_.commandFrom(from, payload, invoker(from));
    } else if (step < 0x98) {
        const std::string text = input_.text();
        session_.command(text, FuzzSession::kConnection, input_.word());
    } else if (step < 0xa8) {
        // Statuses 0 to 3, so the plugin also meets values other than 0 and 1.
        session_.talk(talker(), input_.byte() % 4);
    } else if (step < 0xb8) {
#if defined(VALDRA_API26)
        audioStep();
#else
        session_.voiceChannelCreated(talker(), voiceChannel());
#endif
    } else if (step < 0xc4) {
        session_.writeClipboard(QString::fromStdString(record()));
    } else if (step < 0xc8) {
        session_.writeClipboard(clipboardText(0));
    } else if (step < 0xd0) {
        session_.idleTimeout();
    } else if (step < 0xd8) {
#if defined(VALDRA_API26)
        audioStep();
#else
        session_.advanceAudio(input_.byte() * 2.0);
#endif
    } else if (step < 0xe0) {
        const std::string text = input_.text();
        session_.command(text, FuzzSession::kOtherConnection, input_.word());
    } else if (step < 0xe8) {
        session_.talk(talker(), 1, FuzzSession::kOtherConnection);
    } else if (step < 0xf0) {
        session_.disconnect();
    } else {
        session_.talk(FuzzSession::kOwnId, input_.byte() & 1);
    }
}

QString FuzzScript::clipboardText(uint8_t encoding) {
    const std::string bytes = input_.text();
    switch (encoding % 3) {
        case 0:
            return QString::fromLatin1(bytes.data(), static_cast<int>(bytes.size()));
        case 1:
            return QString::fromUtf8(bytes.data(), static_cast<int>(bytes.size()));
        default: {
            // Two bytes make a unit, low byte first, and an odd last byte is dropped: 41 00 42
            // becomes the single unit 0x0041. The casts to uint8_t keep a byte of 0x80 or more
            // from being sign-extended over the other half.
            std::u16string units(bytes.size() / 2, u'\0');
            for (size_t i = 0; i < units.size(); ++i) {
                units[i] = static_cast<char16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                                 static_cast<uint8_t>(bytes[2 * i + 1]) << 8);
            }
            return QString::fromUtf16(units.data(), static_cast<int>(units.size()));
        }
    }
}

std::string FuzzScript::coordinate() {
    // Near, far, and at the edge of what a float holds, so that differences of positions overflow.
    static const char* const kExtremes[] = {"340282346638528859811704183484516925440",
                                            "100000000000000000000000000000000000000",
                                            "340282356779733661637539395458142568448", "16777217"};
    // The word is taken as signed: 0xfff4 becomes -12.
    const int16_t whole = static_cast<int16_t>(input_.word());
    const uint8_t form = input_.byte();
    if (form >= 0x80) {
        // An odd form writes a decimal comma, an even one a point, followed by 0 to 63 without
        // padding. With whole 12, the form 0x85 gives "12,5" and 0x8a gives "12.10".
        return number(whole) + ((form & 1) != 0 ? "," : ".") + number(form & 0x3f);
    }
    if (form >= 0x40) {
        // Only the sign of whole is used here. The last entry, 16777217, is 2^24 + 1, the first
        // whole number a float cannot hold exactly.
        return std::string(whole < 0 ? "-" : "") + kExtremes[form % 4];
    }
    return number(whole);
}

std::string FuzzScript::record() {
    const std::string x = coordinate();
    const std::string y = coordinate();
    const std::string z = coordinate();
    const std::string heading = number(input_.word());
    // Just four frequencies, the same 0 to 3 as in peerPayload, so that records and peers often
    // land on the same one.
    const std::string shortFrequency = number(input_.byte() % 4);
    const std::string longFrequency = number(input_.byte() % 4);
    const std::string voiceLevel = number(input_.byte() % 12);
    const std::string key = number(input_.byte() % 4);
    return "[brix_ts3](" + x + ";" + y + ";" + z + ";" + heading + "){" + shortFrequency + ";" + longFrequency + ";" +
           voiceLevel + ";" + key + "}[/brix_ts3]";
}

// The low three bits of kind choose the messages and bits 4 and 5 the range: 0x11 gives a
// position, then startTransmit and freq, both with range 10000. Kinds 0, 5 and 6 send the position
// alone.
std::string FuzzScript::peerPayload() {
    static const int kRanges[] = {2000, 10000, 0, 1};
    const uint8_t kind = input_.byte();
    if (kind % 8 == 7) {
        return "KX::stopTalk{}";
    }
    const std::string level = number(input_.byte() % 10);
    std::string payload = "KX::position{" + coordinate() + ";" + coordinate() + ";" + coordinate() + ";" + level + "}";
    const std::string frequency = number(input_.byte() % 4);
    const std::string range = number(kRanges[(kind >> 4) % 4]);
    switch (kind % 8) {
        case 1:
            payload += "|KX::startTransmit{" + frequency + "," + range + "}|KX::freq{" + frequency + "," + range + "}";
            break;
        case 2:
            payload += "|KX::freq{" + frequency + "," + range + "}";
            break;
        case 3:
            payload += "|KX::stopTransmit{}";
            break;
        case 4:
            // Stop and start in one text, so the plugin has to handle both within a single
            // command.
            payload += "|KX::stopTransmit{}|KX::startTransmit{" + frequency + "," + range + "}";
            break;
        default:
            break;
    }
    return payload;
}

// Five of eight values give a peer. The value 7 falls on index 3 of the four peers, as 3 does, so
// client 5 comes up twice as often as the others.
ClientId FuzzScript::sender() {
    const uint8_t choice = input_.byte();
    switch (choice % 8) {
        case 4:
            return FuzzSession::kStranger;
        case 5:
            return FuzzSession::kOwnId;
        case 6:
            return input_.word();
        default:
            return FuzzSession::kPeers[choice % FuzzSession::kPeers.size()];
    }
}

ClientId FuzzScript::invoker(ClientId sender) {
#if defined(VALDRA_API26)
    const uint8_t choice = input_.byte();
    switch (choice % 8) {
        case 6:
            // The upper bits pick the peer, which may turn out to be the sender itself: 0x0e
            // leaves 6 modulo 8, and 0x0e >> 3 is 1, client 3.
            return FuzzSession::kPeers[(choice >> 3) % FuzzSession::kPeers.size()];
        case 7:
            return input_.word();
        default:
            return sender;
    }
#else
    return sender;  // this client does not name the sender
#endif
}

// Does not pick the own id on purpose; the steps raise the own client's talk events themselves.
ClientId FuzzScript::talker() {
    const uint8_t choice = input_.byte();
    if (choice % 8 == 7) {
        return FuzzSession::kStranger;
    }
    return FuzzSession::kPeers[choice % FuzzSession::kPeers.size()];
}

#if defined(VALDRA_API26)
// Three of four kinds are a voice callback, the fourth a mix. For a mix, bit 4 withholds the fill
// mask and bit 5 passes speakers; bit 7 moves either callback to the other connection. So 0x33 is
// a mix on the own connection with speakers and no mask.
void FuzzScript::audioStep() {
    const uint8_t kind = input_.byte();
    const ConnectionId connection = (kind & 0x80) != 0 ? FuzzSession::kOtherConnection : FuzzSession::kConnection;
    if (kind % 4 == 3) {
        unsigned mask = 0;
        if (input_.byte() % 4 != 0) {
            mask = input_.word();
            mask |= static_cast<unsigned>(input_.word()) << 16;
        }
        const bool withMask = (kind & 0x10) == 0;
        // Read before the call, since arguments may be evaluated in any order and channels() reads
        // from the same input.
        const int count = frames();
        session_.mix(count, channels(), withMask ? &mask : nullptr, (kind & 0x20) != 0, connection);
        return;
    }
    // Mostly the peers, now and then anyone at all: clients unknown to the plugin too.
    const uint8_t choice = input_.byte();
    ClientId client = FuzzSession::kPeers[choice % FuzzSession::kPeers.size()];
    if (choice % 8 == 4) {
        client = FuzzSession::kStranger;
    } else if (choice % 8 == 5) {
        client = FuzzSession::kOwnId;
    } else if (choice % 8 == 6) {
        client = input_.word();
    }
    const int count = frames();
    session_.voice(client, count, channels(), connection);
}

int FuzzScript::frames() {
    static const int kUsual[] = {480, 960, 1024, 4096};
    const uint8_t form = input_.byte();
    const uint16_t value = input_.word();
    switch (form % 8) {
        case 0:
            return value % 9;
        case 1:
            return kUsual[value % 4];
        case 2:
            // With the most channels, 39, this makes 2,555,865 samples, the largest buffer a step
            // asks for.
            return value;  // up to 65535 frames
        case 3:
            return -static_cast<int>(value);
        case 4:
            return value % 2 == 0 ? INT32_MIN : -1;
        default:
            return value % 2048;
    }
}

int FuzzScript::channels() {
    const uint8_t form = input_.byte();
    if (form >= 0xf8) {
        // Even forms give INT32_MIN, odd ones -1, -3, -5 or -7: 0xfb gives -3.
        return form % 2 == 0 ? INT32_MIN : -static_cast<int>(form % 8);
    }
    if (form >= 0xc0) {
        return form % 40;  // beyond the 32 channels a fill mask has bits for
    }
    return form % 10;
}
#else
FMOD::Channel* FuzzScript::voiceChannel() {
    const uint8_t choice = input_.byte();
    // A first call has nothing to reuse, so it creates a channel whatever the choice. Without a
    // playback system the new channel is null and is kept in the list all the same.
    if (choice % 4 == 0 || voiceChannels_.empty()) {
        FMOD::Channel* channel = session_.newVoiceChannel();
        voiceChannels_.push_back(channel);
        return channel;
    }
    if (choice % 4 == 1) {
        return nullptr;
    }
    // Hands out an earlier channel again, possibly for another client than before.
    return voiceChannels_[choice % voiceChannels_.size()];
}
#endif
