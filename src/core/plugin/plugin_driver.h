#pragma once
// What tests, benchmarks and fuzz targets do to the controller beyond the client's events: what
// the clipboard watch and the idle timer would do, at a moment of their choosing, and the
// idle timer read.

#include "plugin/plugin.h"

class PluginDriver {
public:
    // The clipboard changed.
    static void readClipboard(Plugin& plugin) { plugin.parseClipboard(); }
    // Records stopped: the idle timer fired.
    static void endSession(Plugin& plugin) { plugin.setIdle(); }
    // What is left of the idle timer; -1 while it does not run.
    static int idleRemainingMs(const Plugin& plugin) { return plugin.idleTimer->remainingMs(); }
};
