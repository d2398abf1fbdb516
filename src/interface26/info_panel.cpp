/*
 * Turns status records into the short lines a user reads, without keeping any state. The own
 * client's lines and another client's lines are built as separate vectors, so that a caller can
 * join them into one text for the panel or add and print them line by line. Helpers word the
 * record state, the channel state and each radio. The same status gives the same lines, and the
 * refresher relies on that when it compares texts to see whether anything changed.
 */
#include "info_panel.h"

#include "api26/host_table.h"
#include "listener/radio_settings.h"
#include "plugin/plugin.h"

#include <cmath>
#include <cstdio>

namespace {

std::string heardText(const RadioStatus& radio) {
    if (radio.heardCount == 0) {
        return "nobody";
    }
    std::string text;
    for (const ClientId client : radio.heard) {
        text += (text.empty() ? "client " : ", client ") + std::to_string(client);
    }
    // heardCount can be larger than the list of ids: with 3 ids listed and a count of 5 the text
    // ends in "and 2 more". Comparing first also keeps the unsigned subtraction from wrapping.
    if (radio.heardCount > radio.heard.size()) {
        text += " and " + std::to_string(radio.heardCount - radio.heard.size()) + " more";
    }
    return text;
}

// The client's error codes as its documentation writes them.
std::string errorText(unsigned int code) {
    // At least four hex digits, padded with zeros: 26 becomes "0x001a". A 32-bit code needs at
    // most 10 characters and the terminator, so 16 bytes hold it.
    char text[16];
    std::snprintf(text, sizeof text, "0x%04x", code);
    return text;
}

}  // namespace

// Gives ten lines while the game runs and seven otherwise, because one "off" line then stands for
// the two lines of each radio. Empty settings file and warning texts are replaced by words, so no
// label is left without a value.
std::vector<std::string> InfoPanel::ownLines(const OwnStatus& status) {
    std::vector<std::string> lines;
    lines.push_back("[b]" + std::string(kTitle) + " " + status.version + "[/b]");
    lines.push_back(recordLine(status));
    lines.push_back("channel path: " + status.channelPath);
    lines.push_back(channelLine(status));
    if (status.inGame) {
        for (const std::string& line : radioLines("short-range radio", status.shortRange)) {
            lines.push_back(line);
        }
        for (const std::string& line : radioLines("long-range radio", status.longRange)) {
            lines.push_back(line);
        }
    } else {
        lines.push_back("radios: off until the game runs");
    }
    lines.push_back("settings file: " +
                    (status.settingsFile.empty() ? std::string("none, the built-in values") : status.settingsFile));
    lines.push_back("last warning: " + (status.lastWarning.empty() ? std::string("none") : status.lastWarning));
    return lines;
}

std::string InfoPanel::recordLine(const OwnStatus& status) {
    switch (status.records) {
        case RecordState::NotConnected:
            return "the game: not connected to a server";
        case RecordState::NoneYet:
            return "the game: no record seen yet";
        case RecordState::Flowing:
            return "the game: the last record " + std::to_string(status.secondsSinceRecord) + " s ago";
        case RecordState::GoneIdle:
            // Leaves the switch for the return below it, which also serves a value outside the
            // enum, so each path returns a text. The idle time comes from the core's own constant,
            // cut to whole seconds.
            break;
    }
    return "the game: gone idle, no record for " + std::to_string(Plugin::kIdleTimeoutMs / 1000) + " s";
}

std::string InfoPanel::channelLine(const OwnStatus& status) {
    switch (status.channel) {
        case ChannelState::NoGame:
            return "the game channel: not in it, no game running";
        case ChannelState::NoSuchChannel:
            return "the game channel: no such channel on this server";
        case ChannelState::MoveRefused:
            // Only a wrong password gets words of its own, as the user can put that right; another
            // refusal shows the client's code.
            return status.moveError == api26::kErrorBadChannelPassword
                       ? "the game channel: not in it, wrong password"
                       : "the game channel: not in it, the move was refused (" + errorText(status.moveError) + ")";
        case ChannelState::NotInIt:
            return "the game channel: not in it yet";
        case ChannelState::InIt:
            break;
    }
    return "the game channel: in it";
}

// Two lines for each radio: its own setting, then whom it hears. The name starts both, so each
// line can be read alone in the chat.
std::vector<std::string> InfoPanel::radioLines(const char* name, const RadioStatus& radio) {
    const std::string set(name);
    return {
        set + ": " + std::to_string(radio.frequency) + ", " + earText(radio.output.ear) + " at " +
            std::to_string(radio.output.volumePercent) + " %" + (radio.transmitting ? ", sending" : ""),
        set + " hears: " + heardText(radio),
    };
}

std::vector<std::string> InfoPanel::peerLines(const PeerStatus& status) {
    std::vector<std::string> lines;
    lines.push_back("[b]" + std::string(kTitle) + "[/b]");
    // A position the game wrote far beyond any map still shows as a number.
    const bool shown = std::isfinite(status.distance) && std::fabs(status.distance) < 1e9f;
    lines.push_back("distance: " +
                    (shown ? std::to_string(std::lround(status.distance)) : std::string("beyond the map")));
    // There is no default: a new PeerHearing value needs a case here, or the text ends after the
    // distance.
    switch (status.hearing) {
        case PeerHearing::InThreeD:
            lines.push_back("heard in 3D");
            break;
        case PeerHearing::MutedByDistance:
            lines.push_back("muted by distance");
            break;
        case PeerHearing::OverShortRange:
            lines.push_back("heard over the short-range radio");
            break;
        case PeerHearing::OverLongRange:
            lines.push_back("heard over the long-range radio");
            break;
    }
    return lines;
}

std::string InfoPanel::text(const std::vector<std::string>& lines) {
    std::string joined;
    for (const std::string& line : lines) {
        // The break goes before a line and not after it, so the text has none at its end: "a" and
        // "b" give "a\nb", and no lines give an empty text.
        joined += (joined.empty() ? "" : "\n") + line;
    }
    return joined;
}
