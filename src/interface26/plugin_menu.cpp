/*
 * Builds the plugin's menu for the client and acts on the entry the user picks. One table of ids
 * and texts feeds the item array, and the same ids come back when an entry is chosen. The array
 * and its items are handed-out memory, which the client gives back later. Enabling the entries is
 * a separate step, because it needs the command id the client assigns to the plugin.
 */
#include "plugin_menu.h"

#include "api26_host.h"
#include "handed_out_memory.h"
#include "host/host.h"
#include "info_panel.h"
#include "plugin/plugin_status.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

const size_t kPluginPathSize = 4096;

struct Entry {
    int id;
    const char* text;
};

const Entry kEntries[] = {
    {PluginMenu::kSettingsId, "Settings\u2026"},
    {PluginMenu::kStatusToChatId, "Status to chat"},
};
const size_t kEntryCount = sizeof kEntries / sizeof kEntries[0];

// Taking the field by reference keeps its size of 128 known to sizeof. strncpy writes no
// terminator when the text fills its limit, so the last byte is set here; a longer text is cut to
// 127 bytes.
void copyInto(char (&field)[128], const char* text) {
    std::strncpy(field, text, sizeof field - 1);
    field[sizeof field - 1] = '\0';
}

// The folder the client loads its plugins from, for a report that asks which module ran.
std::string pluginFolder() {
    if (api26::hostTable.getPluginPath == nullptr || !hasPluginCommandId()) {
        return std::string();
    }
    char path[kPluginPathSize] = {};
    api26::hostTable.getPluginPath(path, sizeof path, pluginCommandIdText());
    // Ends the path even if the client filled the whole buffer.
    path[sizeof path - 1] = '\0';
    return path;
}

// Prefers the tab the user is looking at. Without that function the line goes to the server tab of
// the current connection, and with neither at hand it is dropped.
void printLine(const std::string& line) {
    if (api26::hostTable.printMessageToCurrentTab != nullptr) {
        api26::hostTable.printMessageToCurrentTab(line.c_str());
    } else if (api26::hostTable.printMessage != nullptr && host::currentConnection != 0) {
        api26::hostTable.printMessage(host::currentConnection, line.c_str(), api26::kMessageToServerTab);
    }
}

}  // namespace

api26::PluginMenuItem** PluginMenu::makeItems() {
    HandedOutMemory& memory = handedOutMemory();
    // One pointer more than there are entries, for the null that ends the array: two entries take
    // three pointers.
    auto** items = static_cast<api26::PluginMenuItem**>(memory.allocate((kEntryCount + 1) * sizeof(void*)));
    if (items == nullptr) {
        return nullptr;
    }
    for (size_t i = 0; i < kEntryCount; ++i) {
        auto* item = static_cast<api26::PluginMenuItem*>(memory.allocate(sizeof(api26::PluginMenuItem)));
        if (item == nullptr) {
            // All or nothing: if item i fails, items 0 to i - 1 and then the array go back, as the
            // client gets null and could not return them. The array goes last because it holds the
            // items' addresses.
            for (size_t made = 0; made < i; ++made) {
                memory.release(items[made]);
            }
            memory.release(items);
            return nullptr;
        }
        item->type = api26::kMenuGlobal;
        item->id = kEntries[i].id;
        copyInto(item->text, kEntries[i].text);
        copyInto(item->icon, "");
        items[i] = item;
    }
    items[kEntryCount] = nullptr;
    return items;
}

void PluginMenu::chosen(int type, int id) {
    if (type != api26::kMenuGlobal) {
        return;
    }
    if (id == kSettingsId) {
        ts3plugin_configure(nullptr, nullptr);
    } else if (id == kStatusToChatId) {
        printStatus();
    }
}

// Makes the lines afresh instead of using the panel's last text, so the report shows the status at
// the moment of the click. The folder is added only when the client can tell it.
void PluginMenu::printStatus() {
    std::vector<std::string> lines = InfoPanel::ownLines(ownStatus());
    const std::string folder = pluginFolder();
    if (!folder.empty()) {
        lines.push_back("plugin folder: " + folder);
    }
    for (const std::string& line : lines) {
        printLine(line);
    }
}

void PluginMenu::enableItems() {
    if (api26::hostTable.setPluginMenuEnabled == nullptr || !hasPluginCommandId()) {
        return;
    }
    // The offer is a number of which only zero means no window; the menu call gets a plain 1 or 0.
    api26::hostTable.setPluginMenuEnabled(pluginCommandIdText(), kSettingsId, ts3plugin_offersConfigure() != 0 ? 1 : 0);
    api26::hostTable.setPluginMenuEnabled(pluginCommandIdText(), kStatusToChatId, 1);
}
