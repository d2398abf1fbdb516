#pragma once
// What a voice client reads of a module's menus, and its ledger of the blocks the module
// handed it for the info panel and the menus: alike for a module held in this process and
// one held through the bridge, and free of either interface's declarations.

#include <cstddef>
#include <string>
#include <vector>

namespace sim {

// The most menu entries a client reads from a module's array: one that has not ended by then
// is unterminated.
constexpr size_t kMaxMenuItems = 64;

struct MenuEntry {
    int type;  // 0 the Plugins menu, 1 a channel's, 2 a client's context menu
    int id;
    std::string text;
    std::string icon;
};

struct PanelLedger {
    size_t handedOut = 0;  // blocks the module gave the client
    size_t givenBack = 0;  // and the client gave back to the module's freeMemory
    std::vector<std::string> faults;

    size_t neverFreed() const { return handedOut - givenBack; }
};

// The panel's lines without their BBCode tags ("[b]...[/b]", "[color=red]"), as a reader
// sees them.
std::vector<std::string> panelLines(const std::string& text);

}  // namespace sim
