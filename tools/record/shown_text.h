#pragma once
// How a text from the user appears inside one of the tool's messages: whole when short, or its
// start and its size when long, so that a megabyte field does not bury the message.

#include <QString>

namespace shown_text {

// Texts up to this many characters are shown whole.
constexpr int kLongestWhole = 80;
// Of a longer text, this many characters are shown, then its size.
constexpr int kShownStart = 40;

// "text" itself, or its first kShownStart characters followed by "… (N bytes)", N its UTF-8 size.
QString shown(const QString& text);

}  // namespace shown_text
