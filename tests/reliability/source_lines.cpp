/*
 * Finds the line on which a call stands in one of the plugin's sources and builds the failure log
 * line from it. The bare name is mapped to a path under VALDRA_SOURCE_DIR, then the file is read
 * until the wanted match. A file that can't be opened, or too few matches, fails the running test
 * and gives an empty string.
 */
#include "source_lines.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

namespace {

std::string sourcePath(const std::string& source) {
    static const std::map<std::string, std::string> paths = {
        {"ts3plugin", "src/interface8/entry_points.cpp"},
        {"client_events", "src/core/plugin/client_events.cpp"},
        {"fmod_radio_audio", "src/interface8/fmod_radio_audio.cpp"},
        {"plugin", "src/core/plugin/plugin.cpp"},
        {"self", "src/core/listener/self.cpp"},
        {"radio", "src/core/radio/radio.cpp"},
    };
    const auto found = paths.find(source);
    // An unknown name gives an empty path, which fails to open, so the caller reports both cases
    // in one branch.
    return found == paths.end() ? std::string() : std::string(VALDRA_SOURCE_DIR) + "/" + found->second;
}

}  // namespace

std::string failureLogLine(const std::string& source, const std::string& snippet, unsigned int code, int occurrence,
                           const std::string& where) {
    std::ifstream file(sourcePath(where.empty() ? source : where));
    if (!file) {
        ADD_FAILURE() << "no plugin source named " << source;
        return "";
    }
    int found = 0;
    int matches = 0;
    std::string text;
    for (int line = 1; found == 0 && std::getline(file, text); ++line) {
        // Counts matching lines, so two appearances on one line count once.
        if (text.find(snippet) != std::string::npos && ++matches == occurrence) {
            found = line;
        }
    }
    if (found == 0) {
        ADD_FAILURE() << "the call \"" << snippet << "\" stands " << matches << " times in " << source << ", not "
                      << occurrence;
        return "";
    }
    return source + ":" + std::to_string(found) + " TS3 function return " + std::to_string(code);
}
