/*
 * Composes input texts purely from an index and a variant, so the same arguments give the same
 * text and both sides of a comparison can be fed alike. peerPlace turns an index into a spot,
 * positionMessage formats it and peerCommand puts the sender's id in front; setupCommands repeats
 * that for a whole world. clipboardAround and commandOfMessages place one valid text behind many
 * that nearly match.
 */
#include "bench_inputs.h"

#include <cmath>
#include <cstdio>

namespace bench {

namespace {

// %g keeps six significant digits and drops trailing zeros: 100.0 becomes "100" and 140.25 stays
// "140.25".
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

std::string positionMessage(double x, double y, double z, int level) {
    return "KX::position{" + number(static_cast<float>(x)) + ";" + number(static_cast<float>(y)) + ";" +
           number(static_cast<float>(z)) + ";" + std::to_string(level) + "}";
}

struct Place {
    double x;
    double y;
    double z;
};

Place peerPlace(int index, int variant, bool farAway) {
    // Spread round the listener on a golden-angle spiral, within earshot unless far away.
    const double angle = index * 2.39996323;
    // Near radii run from 40 to 279: index 7 gives 40 + 259 % 240 = 59. The far radius of 12000
    // exceeds kLongRange.
    const double radius = farAway ? 12000.0 : 40.0 + (index * 37) % 240;
    return {100.0 + radius * std::cos(angle) + 0.25 * variant, 200.0 + radius * std::sin(angle), 10.0 + index % 7};
}

const char* const kNearMissMessages[] = {
    "KX::position{100.5;200.25;10;12}",  // a level of two digits
    "KX::startTransmit{32;10000}",
    "KX::freq{32}",
    "KX::stopTransmit{0}",
};

}  // namespace

std::string listenerRecord(int variant, int transmitState) {
    return "[brix_ts3](" + number(100.0 + 0.5 * variant) + ";200.25;10;45){" + std::to_string(kShortFrequency) + ";" +
           std::to_string(kLongFrequency) + ";" + std::to_string(kVoiceLevel) + ";" + std::to_string(transmitState) +
           "}[/brix_ts3]";
}

ClientId peerId(int index) {
    return static_cast<ClientId>(2 + index);
}

std::string peerCommand(int index, int variant, const std::string& extra, bool farAway) {
    const Place p = peerPlace(index, variant, farAway);
    return std::to_string(peerId(index)) + ":" + positionMessage(p.x, p.y, p.z, kVoiceLevel) + extra;
}

std::string startTransmitOnLongRadio() {
    return "|KX::startTransmit{" + std::to_string(kLongFrequency) + "," + std::to_string(kLongRange) + "}";
}

std::string frequencyReportOnLongRadio() {
    return "|KX::freq{" + std::to_string(kLongFrequency) + "," + std::to_string(kLongRange) + "}";
}

std::string clipboardAround(size_t bytes, const std::string& record) {
    const std::string nearMiss = "[brix_ts3](100.5;200.25;10;45){45;32;5;x}[/brix_ts3]\n";
    std::string text;
    text.reserve(bytes + record.size());
    // A near miss is added only if it fits whole, so none is cut short; below one length, the
    // record stands alone.
    while (text.size() + nearMiss.size() <= bytes) {
        text += nearMiss;
    }
    return text + record;
}

std::string commandOfMessages(int index, int messages, int variant) {
    const Place p = peerPlace(index, variant, false);
    std::string text = std::to_string(peerId(index)) + ":";
    // Ten messages mean nine near misses, then the position.
    for (int i = 0; i + 1 < messages; ++i) {
        text += kNearMissMessages[i % 4];
        text += "|";
    }
    return text + positionMessage(p.x, p.y, p.z, kVoiceLevel);
}

std::vector<std::string> setupCommands(const WorldSetup& setup) {
    std::vector<std::string> commands;
    for (int i = 0; i < setup.positionalPeers; ++i) {
        commands.push_back(peerCommand(i, 0));
    }
    for (int i = setup.positionalPeers; i < setup.positionalPeers + setup.radioPeers; ++i) {
        // The test uses the overall index: with 4 positional and 4 radio peers, only index 7 is
        // far away.
        commands.push_back(peerCommand(i, 0, startTransmitOnLongRadio(), i % 4 == 3));
    }
    return commands;
}

}  // namespace bench
