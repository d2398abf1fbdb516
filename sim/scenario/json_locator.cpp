/*
 * Walks the text once, byte by byte, in the constructor, tracking nesting depth and whether it is
 * inside a string, and fills two tables of line numbers that the lookups then only read. Depth 1
 * is the inside of the top-level value, where keys are read; depth 2 is the inside of one of its
 * fields, where array elements are counted. Nothing is validated here.
 */
#include "scenario/json_locator.h"

namespace sim {

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

JsonLocator::JsonLocator(const QByteArray& text) {
    int depth = 0;
    int line = 1;
    bool inString = false;
    bool escaped = false;
    bool readingKey = false;
    bool expectKey = false;
    bool expectElement = false;
    QByteArray key;
    QString lastKey;
    QString array;  // the top-level array being walked
    for (char c : text) {
        if (c == '\n') {
            ++line;
        }
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
                if (readingKey) {
                    readingKey = false;
                    // Bytes are gathered first and decoded together, so a multi-byte character is
                    // not split.
                    lastKey = QString::fromUtf8(key);
                    keyLines_.insert(lastKey, line);
                }
            } else if (readingKey) {
                key.append(c);
            }
            // Brackets and commas inside a string must not reach the switch, or they would change
            // the depth.
            continue;
        }
        if (isSpace(c)) {
            continue;
        }
        // Runs before the switch so that an element opening with a brace or bracket is seen while
        // depth is still 2. The test for ']' keeps an empty array without entries.
        if (depth == 2 && expectElement && !array.isEmpty() && c != ']') {
            lines_[array].push_back(line);
            expectElement = false;
        }
        switch (c) {
            case '"':
                inString = true;
                if (depth == 1 && expectKey) {
                    readingKey = true;
                    expectKey = false;
                    key.clear();
                }
                break;
            case '{':
            case '[':
                ++depth;
                if (depth == 1) {
                    expectKey = true;
                } else if (depth == 2) {
                    // An object gets an empty name, so its fields are not recorded as elements.
                    array = c == '[' ? lastKey : QString();
                    expectElement = true;
                }
                break;
            case '}':
            case ']':
                --depth;
                break;
            case ',':
                if (depth == 1) {
                    expectKey = true;
                } else if (depth == 2) {
                    expectElement = true;
                }
                break;
            default:
                break;
        }
    }
}

int JsonLocator::line(const QString& key, int index) const {
    const auto found = lines_.find(key);
    if (found == lines_.end() || index < 0 || index >= static_cast<int>(found->size())) {
        return 0;
    }
    return (*found)[static_cast<size_t>(index)];
}

void JsonLocator::position(const QByteArray& text, int offset, int* line, int* column) {
    *line = 1;
    *column = 1;
    for (int i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++*line;
            *column = 1;
        } else {
            ++*column;
        }
    }
}

}  // namespace sim
