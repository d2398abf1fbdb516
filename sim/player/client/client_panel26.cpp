/*
 * Blocks from the module follow one sequence: count the block as received, copy what it holds,
 * then hand it back, so the strings and entries returned to callers never point into module
 * memory. The title is the exception: its text is copied but neither counted nor freed. An entry
 * point the module lacks gives an empty result, not a fault.
 */
#include "player/client/client_panel26.h"

#include <cstring>

namespace sim {

std::string ClientPanel26::title() const {
    const char* text = library_.infoTitle != nullptr ? library_.infoTitle() : nullptr;
    return text != nullptr ? text : "";
}

void ClientPanel26::received(const void* block) {
    if (block != nullptr) {
        ++ledger_.handedOut;
    }
}

void ClientPanel26::giveBack(void* block) {
    if (block == nullptr) {
        return;
    }
    // With no way to free it, the block stays allocated and givenBack remains behind handedOut.
    if (library_.freeMemory == nullptr) {
        ledger_.faults.push_back("a block handed out by a module without freeMemory");
        return;
    }
    library_.freeMemory(block);
    ++ledger_.givenBack;
}

std::optional<std::string> ClientPanel26::infoData(ConnectionId connection, uint64_t id, int type) {
    if (library_.infoData == nullptr) {
        return std::nullopt;
    }
    char* data = nullptr;
    library_.infoData(connection, id, type, &data);
    if (data == nullptr) {
        return std::nullopt;
    }
    received(data);
    std::string text(data);
    giveBack(data);
    return text;
}

std::string ClientPanel26::fieldText(const char (&field)[kTextBytes], const char* what) {
    // The search stops at the field's end, because building a string from an unterminated array
    // would read beyond it. At most 127 characters fit beside the NUL; a full 128 are returned
    // whole, with a fault noted.
    const void* end = std::memchr(field, '\0', kTextBytes);
    if (end == nullptr) {
        ledger_.faults.push_back(std::string("a menu item's ") + what + " without its NUL in 128 bytes");
        return std::string(field, kTextBytes);
    }
    return std::string(field);
}

std::vector<MenuEntry> ClientPanel26::initMenus(std::string* icon) {
    std::vector<MenuEntry> entries;
    icon->clear();
    if (library_.initMenus == nullptr) {
        return entries;
    }
    api26::PluginMenuItem** items = nullptr;
    char* iconName = nullptr;
    library_.initMenus(&items, &iconName);
    if (iconName != nullptr) {
        received(iconName);
        *icon = iconName;
        giveBack(iconName);
    }
    if (items == nullptr) {
        return entries;
    }
    received(items);
    size_t count = 0;
    // The limit is tested before the slot is read, so an array without a null end is not followed
    // past kMaxMenuItems.
    while (count < kMaxMenuItems && items[count] != nullptr) {
        api26::PluginMenuItem* item = items[count++];
        received(item);
        if (item->type < 0 || item->type > 2) {
            ledger_.faults.push_back("a menu item of type " + std::to_string(item->type));
        }
        // Both texts must be copied before giveBack frees the item that holds them.
        entries.push_back(
            MenuEntry{item->type, item->id, fieldText(item->text, "text"), fieldText(item->icon, "icon")});
        giveBack(item);
    }
    if (count == kMaxMenuItems) {
        ledger_.faults.push_back("a menu array that does not end within " + std::to_string(kMaxMenuItems) + " items");
    }
    // The array goes back last because the loop reads the item pointers from it. An icon and two
    // items make four blocks in all.
    giveBack(items);
    return entries;
}

void ClientPanel26::chooseMenuItem(ConnectionId connection, int type, int id, uint64_t selected) {
    if (library_.onMenuItemEvent != nullptr) {
        library_.onMenuItemEvent(connection, type, id, selected);
    }
}

std::vector<std::string> panelLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    bool inTag = false;
    // "[b]Hi[/b]\nx" gives "Hi" and "x". A tag left open continues across a line break, and a "]"
    // outside a tag is kept as text.
    for (const char c : text) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else if (c == '[') {
            inTag = true;
        } else if (c == ']' && inTag) {
            inTag = false;
        } else if (!inTag) {
            line += c;
        }
    }
    // The last line has no newline to push it, so empty text still gives one empty line.
    lines.push_back(line);
    return lines;
}

}  // namespace sim
