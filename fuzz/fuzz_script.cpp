#include "fuzz_script.h"

namespace {

std::string number(long value) {
    return std::to_string(value);
}

}  // namespace

void runFuzzScript(const uint8_t* data, size_t size, void (FuzzScript::*step)()) {
    FuzzInput input(data, size);
    FuzzSession session(FuzzSession::setupFrom(input.byte()));
    FuzzScript script(input, session);
    while (!input.empty()) {
        (script.*step)();
    }
}

void FuzzScript::clipboardStep() {
    const uint8_t step = input_.byte();
    if (step < 0xb0) {
        session_.writeClipboard(clipboardText(step));
    } else if (step < 0xc0) {
        session_.writeClipboard(QString::fromStdString(record()));
    } else if (step < 0xe0) {
        session_.commandFrom(FuzzSession::kPeers[input_.byte() % FuzzSession::kPeers.size()], peerPayload());
    } else if (step < 0xf0) {
        session_.talk(FuzzSession::kOwnId, input_.byte() & 1);
    } else if (step < 0xf8) {
        session_.idleTimeout();
    } else {
        session_.advanceAudio(input_.byte() * 2.0);
    }
}

void FuzzScript::commandStep() {
    const uint8_t step = input_.byte();
    if (!session_.connected() && step >= 0xd0) {
        session_.reconnect();
    } else if (step < 0x40) {
        session_.commandFrom(sender(), peerPayload());
    } else if (step < 0x80) {
        session_.commandFrom(sender(), input_.text());
    } else if (step < 0x98) {
        session_.command(input_.text());
    } else if (step < 0xa8) {
        session_.talk(talker(), input_.byte() % 4);
    } else if (step < 0xb8) {
        session_.voiceChannelCreated(talker(), voiceChannel());
    } else if (step < 0xc4) {
        session_.writeClipboard(QString::fromStdString(record()));
    } else if (step < 0xc8) {
        session_.writeClipboard(clipboardText(0));
    } else if (step < 0xd0) {
        session_.idleTimeout();
    } else if (step < 0xd8) {
        session_.advanceAudio(input_.byte() * 2.0);
    } else if (step < 0xe0) {
        session_.command(input_.text(), FuzzSession::kOtherConnection);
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
    const int16_t whole = static_cast<int16_t>(input_.word());
    const uint8_t form = input_.byte();
    if (form >= 0x80) {
        return number(whole) + ((form & 1) != 0 ? "," : ".") + number(form & 0x3f);
    }
    if (form >= 0x40) {
        return std::string(whole < 0 ? "-" : "") + kExtremes[form % 4];
    }
    return number(whole);
}

std::string FuzzScript::record() {
    const std::string x = coordinate();
    const std::string y = coordinate();
    const std::string z = coordinate();
    const std::string heading = number(input_.word());
    const std::string shortFrequency = number(input_.byte() % 4);
    const std::string longFrequency = number(input_.byte() % 4);
    const std::string voiceLevel = number(input_.byte() % 12);
    const std::string key = number(input_.byte() % 4);
    return "[brix_ts3](" + x + ";" + y + ";" + z + ";" + heading + "){" + shortFrequency + ";" + longFrequency + ";" +
           voiceLevel + ";" + key + "}[/brix_ts3]";
}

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
            payload += "|KX::stopTransmit{}|KX::startTransmit{" + frequency + "," + range + "}";
            break;
        default:
            break;
    }
    return payload;
}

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

ClientId FuzzScript::talker() {
    const uint8_t choice = input_.byte();
    if (choice % 8 == 7) {
        return FuzzSession::kStranger;
    }
    return FuzzSession::kPeers[choice % FuzzSession::kPeers.size()];
}

FMOD::Channel* FuzzScript::voiceChannel() {
    const uint8_t choice = input_.byte();
    if (choice % 4 == 0 || voiceChannels_.empty()) {
        FMOD::Channel* channel = session_.newVoiceChannel();
        voiceChannels_.push_back(channel);
        return channel;
    }
    if (choice % 4 == 1) {
        return nullptr;
    }
    return voiceChannels_[choice % voiceChannels_.size()];
}
