#pragma once
// The plugin's readers (readers/record_reader.h, readers/command_reader.h and
// readers/number_reader.h) against the Qt readers it read with before (qt_readers.h), which
// are the reference: one text, taken the way it reaches the plugin, read by both.
//
// Each compare function reads the text as a record, as a command (its sender, its payload and
// the messages in it and in the whole text) and as each kind of number, and returns one line
// per reading on which the two disagree; empty when they agree on all of them. Floats are
// compared bit for bit, so 0 and -0 differ.

#include <QString>

#include <string>
#include <string_view>
#include <vector>

namespace reader_comparison {

// The clipboard's text: the Qt readers get the QString, the plain ones its UTF-8 bytes.
std::vector<std::string> compareOnClipboard(const QString& text);

// UTF-8 bytes, as interface 26 receives commands, and any bytes the plain readers may be given:
// the Qt readers get QString::fromUtf8, which turns broken sequences into U+FFFD. Numbers are
// left out of this comparison when the bytes open with a byte order mark, which fromUtf8 drops
// (compareOnClipboard takes them: there the mark is read as the character U+FEFF).
std::vector<std::string> compareOnUtf8(std::string_view bytes);

// Latin-1 bytes, as interface 8 receives commands: the Qt readers get QString::fromLatin1,
// the plain ones the text as the module converts it to UTF-8.
std::vector<std::string> compareOnLatin1(std::string_view bytes);

// What the readers found, as text: "none", or every field (floats in hexadecimal).
struct Readings {
    std::string record;
    std::string command;  // sender and payload
    std::string payloadMessages;
    std::string messages;  // the whole text read as a message part
    std::string numbers;   // the whole text read as a coordinate, an int and a client id
};
Readings qtReadings(const QString& text);
Readings plainReadings(std::string_view utf8);

// The bytes with everything but printable ASCII escaped, cut short when long.
std::string escaped(std::string_view bytes);

}  // namespace reader_comparison
