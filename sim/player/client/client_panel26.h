#pragma once
// The voice client's info panel and Plugins menu around an interface-26 module: it asks the
// module for an item's text and for its menus as the client does, copies what it is handed,
// and hands every block back to the module's own freeMemory at once. The ledger counts what
// the module handed out and what went back, and names what the client found wrong.

#include "player/client/panel_ledger.h"
#include "player/client/plugin_library26.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace sim {

class ClientPanel26 {
public:
    static constexpr size_t kTextBytes = 128;

    explicit ClientPanel26(PluginLibrary26& library) : library_(library) {}

    // infoTitle's text; "" where the module has none.
    std::string title() const;
    // The item's text as the module gives it; nothing when it shows nothing (a null text,
    // or a module without infoData).
    std::optional<std::string> infoData(ConnectionId connection, uint64_t id, int type);
    // The module's menus, read as the client reads them once after init; *icon is the menu's
    // icon name ("" for none).
    std::vector<MenuEntry> initMenus(std::string* icon);
    void chooseMenuItem(ConnectionId connection, int type, int id, uint64_t selected);

    const PanelLedger& ledger() const { return ledger_; }

private:
    void received(const void* block);
    void giveBack(void* block);
    std::string fieldText(const char (&field)[kTextBytes], const char* what);

    PluginLibrary26& library_;
    PanelLedger ledger_;
};

}  // namespace sim
