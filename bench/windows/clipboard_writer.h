#pragma once
// The Windows clipboard, written as a game writes it, outside the timed part of an event.

#include <string>

namespace bench {

// Puts the UTF-8 text on the clipboard as CF_UNICODETEXT, then takes the change notices
// (WM_CLIPBOARDUPDATE) off this thread's queue unserved: the benchmarks run the plugin's
// clipboard handler themselves, so that message timing stays out of the figures.
void writeClipboard(const std::string& utf8);

}  // namespace bench
