#pragma once
// The plugin's entries in the client's Plugins menu:
//   kSettingsId (1)      "Settings…": opens the settings window, as the client's Settings button
//                        does (ts3plugin_configure);
//   kStatusToChatId (2)  "Status to chat": prints the info panel's own lines into the current
//                        chat tab, for a bug report.

#include "api26/plugin_exports.h"

class PluginMenu {
public:
    static constexpr int kSettingsId = 1;
    static constexpr int kStatusToChatId = 2;

    // The NULL-terminated array of items for ts3plugin_initMenus; the array and each item are
    // handed out (handed_out_memory.h). Null when no memory is left.
    static api26::PluginMenuItem** makeItems();
    // A chosen entry of ours; others are none of ours.
    static void chosen(int type, int id);
    // Once the client gave the plugin its id: "Settings…" only where there is a window.
    static void enableItems();

private:
    static void printStatus();
};
