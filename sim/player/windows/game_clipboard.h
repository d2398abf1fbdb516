#pragma once
// The game's side of the Windows clipboard: writes a record as the game does, as Unicode text
// owned by a message-only window of the bridge's own (a clipboard opened without an owner
// takes no data).

#include <string>

class GameClipboard {
public:
    // On the main thread; false when the clipboard could not be opened or written.
    static bool write(const std::string& utf8);
};
