#pragma once
// The texts of the plugin's block in the client's info panel, made from the core's status:
// a few short lines, BBCode, for the own client and for another one. The same own lines go
// to the chat with the Plugins menu's "Status to chat".

#include "plugin/plugin_status.h"

#include <string>
#include <vector>

class InfoPanel {
public:
    static constexpr const char* kTitle = "Valdra radio";

    static std::vector<std::string> ownLines(const OwnStatus& status);
    static std::vector<std::string> peerLines(const PeerStatus& status);
    // The lines as one text, one line after the other.
    static std::string text(const std::vector<std::string>& lines);

private:
    static std::string recordLine(const OwnStatus& status);
    static std::string channelLine(const OwnStatus& status);
    static std::vector<std::string> radioLines(const char* name, const RadioStatus& radio);
};
