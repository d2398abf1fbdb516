#pragma once
// The plugin of interface 26 started on the null host on this (the main) thread, driven
// through its real entry points; records through the Windows clipboard and the Plugin's
// clipboard handler, which the benchmarks run themselves, as the clipboard watch would.

#include "bench_inputs.h"

#include <string>

namespace bench {

class PluginWorld26 {
public:
    static PluginWorld26& instance();

    // A fresh local player (the plugin goes idle and the first record starts it again),
    // talking, with the peers of the setup known.
    void reset(const WorldSetup& setup);

    // Puts text on the clipboard without waking the plugin; applyClipboard() then runs the
    // plugin's clipboard handler, which reads it back through the Windows clipboard.
    void writeClipboard(const std::string& text);
    void applyClipboard();
    // A command as the client hands it over, from the sender its text names.
    void receive(const std::string& command);

private:
    PluginWorld26();
};

}  // namespace bench
