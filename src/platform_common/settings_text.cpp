// Qt 5.15's QSettings ini reader (qsettings.cpp: readIniFile, readIniLine, readIniSection,
// iniUnescapedKey, iniUnescapedStringList, stringToVariant), reduced to what a key of the
// General section needs. Keys and values are read from bytes into UTF-16, as Qt does, and the
// answer goes back to UTF-8 the way QString::toUtf8 does.

#include "settings_text.h"

#include <cctype>
#include <cstdint>
#include <vector>

namespace settings_text {

namespace {

using Text = std::u16string;  // a QString
constexpr std::size_t npos = std::string_view::npos;
constexpr char16_t replacementCharacter = 0xFFFD;

// ---- Bytes to UTF-16 -------------------------------------------------------------------

bool startsWithBom(std::string_view bytes) {
    return bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF";
}

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

void appendCodePoint(Text& out, std::uint32_t codePoint) {
    if (codePoint < 0x10000) {
        out += static_cast<char16_t>(codePoint);
        return;
    }
    codePoint -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (codePoint >> 10));
    out += static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF));
}

// Qt's UTF-8 decoder: a BOM at the start is dropped, and each byte that does not begin a
// valid sequence (overlong, surrogate, beyond U+10FFFF, cut short) becomes U+FFFD.
void appendUtf8(Text& out, std::string_view bytes) {
    std::size_t i = startsWithBom(bytes) ? 3 : 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i++]);
        if (lead < 0x80) {
            out += lead;
            continue;
        }
        const std::size_t length = lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
        const std::uint32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
        std::uint32_t codePoint = lead & (0x7F >> length);
        std::size_t k = 0;
        while (k + 1 < length && i + k < bytes.size() && isContinuation(static_cast<unsigned char>(bytes[i + k]))) {
            codePoint = (codePoint << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
            ++k;
        }
        const bool whole = length != 0 && k + 1 == length;
        if (!whole || codePoint < least || (codePoint >= 0xD800 && codePoint < 0xE000) || codePoint > 0x10FFFF) {
            out += replacementCharacter;  // the continuation bytes come next, one U+FFFD each
            continue;
        }
        appendCodePoint(out, codePoint);
        i += length - 1;
    }
}

// Without a BOM the file has no codec: each byte is a Latin-1 character.
void appendLatin1(Text& out, std::string_view bytes) {
    for (const char byte : bytes) {
        out += static_cast<unsigned char>(byte);
    }
}

Text fromUtf8(std::string_view bytes) {
    Text text;
    appendUtf8(text, bytes);
    return text;
}

// QString::toUtf8: a surrogate without its pair becomes '?'.
std::string toUtf8(const Text& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t c = text[i];
        if (c >= 0xD800 && c < 0xE000) {
            const bool paired = c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000;
            if (!paired) {
                out += '?';
                continue;
            }
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// ---- Lines and sections ------------------------------------------------------------------

bool isLineSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isSpecial(char c) {
    return c == '\n' || c == '\r' || c == '"' || c == ';' || c == '=' || c == '\\';
}

struct Line {
    std::size_t start = 0;
    std::size_t end = 0;
    std::size_t equals = npos;  // the first '=' outside quotes
};

// readIniLine: a line ends at a line break or a ';' outside double quotes; a backslash takes
// the next byte (a line break too, so a line goes on), a ';' starting a line comments it out.
bool readLine(std::string_view data, std::size_t& pos, Line& line) {
    const std::size_t size = data.size();
    bool inQuotes = false;
    line.equals = npos;
    std::size_t start = pos;
    while (start < size && isLineSpace(data[start])) {
        ++start;
    }
    std::size_t i = start;
    while (i < size) {
        while (i < size && !isSpecial(data[i])) {
            ++i;
        }
        if (i == size) {
            break;
        }
        const char ch = data[i++];
        if (ch == '=') {
            if (!inQuotes && line.equals == npos) {
                line.equals = i - 1;
            }
        } else if (ch == '\n' || ch == '\r') {
            if (i == start + 1) {
                ++start;
            } else if (!inQuotes) {
                --i;
                break;
            }
        } else if (ch == '\\') {
            if (i < size) {
                const char next = data[i++];
                if (i < size && ((next == '\n' && data[i] == '\r') || (next == '\r' && data[i] == '\n'))) {
                    ++i;
                }
            }
        } else if (ch == '"') {
            inQuotes = !inQuotes;
        } else if (i == start + 1) {  // ';' starting the line
            while (i < size && data[i] != '\n' && data[i] != '\r') {
                ++i;
            }
            while (i < size && isLineSpace(data[i])) {
                ++i;
            }
            start = i;
        } else if (!inQuotes) {
            --i;
            break;
        }
    }
    pos = i;
    line.start = start;
    line.end = i;
    return i > start;
}

bool isByteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isGeneral(std::string_view name) {
    constexpr std::string_view general = "general";
    if (name.size() != general.size()) {
        return false;
    }
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i] >= 'A' && name[i] <= 'Z' ? static_cast<char>(name[i] - 'A' + 'a') : name[i];
        if (c != general[i]) {
            return false;
        }
    }
    return true;
}

// A header line "[name]" (a missing ']' takes the rest of the line): is it [General]?
bool isGeneralHeader(std::string_view data, const Line& line) {
    const std::size_t close = data.find(']', line.start);
    const std::size_t nameEnd = close == npos || close >= line.end ? line.end : close;
    std::string_view name = data.substr(line.start + 1, nameEnd - line.start - 1);
    while (!name.empty() && isByteSpace(name.front())) {
        name.remove_prefix(1);
    }
    while (!name.empty() && isByteSpace(name.back())) {
        name.remove_suffix(1);
    }
    return isGeneral(name);
}

// readIniFile: the General section's parts, in the file's order, '\n' between them. The
// first part starts at the file's first byte: a BOM stays in it, as in Qt.
std::string generalSection(std::string_view data) {
    std::string general;
    bool inGeneral = true;
    std::size_t partStart = 0;
    const auto endPart = [&](std::size_t end) {
        if (inGeneral) {
            if (!general.empty()) {
                general += '\n';
            }
            general.append(data.substr(partStart, end - partStart));
        }
    };
    std::size_t pos = startsWithBom(data) ? 3 : 0;
    Line line;
    while (readLine(data, pos, line)) {
        if (data[line.start] == '[') {
            endPart(line.start);
            inGeneral = isGeneralHeader(data, line);
            partStart = pos;
        }
    }
    endPart(data.size());
    return general;
}

// ---- Keys ----------------------------------------------------------------------------------

// QByteArray::toInt(&ok, 16) on the digits of a %-escape: strtoll's rules (spaces, a sign,
// "0x"), spaces after, and the bytes read as a C string.
std::optional<long long> hexNumber(std::string_view digits) {
    digits = digits.substr(0, digits.find('\0'));
    std::size_t i = 0;
    while (i < digits.size() && isByteSpace(digits[i])) {
        ++i;
    }
    const bool negative = i < digits.size() && digits[i] == '-';
    if (i < digits.size() && (digits[i] == '-' || digits[i] == '+')) {
        ++i;
    }
    const auto isHex = [&](std::size_t at) {
        return at < digits.size() && std::isxdigit(static_cast<unsigned char>(digits[at])) != 0;
    };
    if (isHex(i + 2) && digits[i] == '0' && (digits[i + 1] | 0x20) == 'x') {
        i += 2;
    }
    const std::size_t first = i;
    long long value = 0;
    while (isHex(i)) {
        const char c = static_cast<char>(digits[i] | 0x20);
        value = value * 16 + (c <= '9' ? c - '0' : c - 'a' + 10);
        ++i;
    }
    if (i == first) {
        return std::nullopt;
    }
    while (i < digits.size() && isByteSpace(digits[i])) {
        ++i;
    }
    if (i != digits.size()) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

// iniUnescapedKey: bytes are Latin-1, '\' is '/', %XX and %UXXXX are escapes.
Text unescapedKey(std::string_view key) {
    Text out;
    std::size_t i = 0;
    while (i < key.size()) {
        const char ch = key[i];
        if (ch == '\\') {
            out += u'/';
            ++i;
            continue;
        }
        if (ch != '%' || i + 1 == key.size()) {
            out += static_cast<unsigned char>(ch);
            ++i;
            continue;
        }
        const bool wide = key[i + 1] == 'U';
        const std::size_t first = i + (wide ? 2 : 1);
        const std::size_t count = wide ? 4 : 2;
        const std::optional<long long> number =
            first + count <= key.size() ? hexNumber(key.substr(first, count)) : std::nullopt;
        if (!number) {
            out += u'%';
            ++i;
            continue;
        }
        out += static_cast<char16_t>(static_cast<unsigned long long>(*number) & 0xFFFF);
        i = first + count;
    }
    return out;
}

// readIniSection: the raw value of the key's last line in the General section.
std::optional<std::string_view> rawValue(std::string_view general, const Text& key) {
    std::optional<std::string_view> found;
    std::size_t pos = 0;
    Line line;
    while (readLine(general, pos, line)) {
        if (line.equals == npos) {
            continue;
        }
        std::size_t keyEnd = line.equals;
        while (keyEnd > line.start && (general[keyEnd - 1] == ' ' || general[keyEnd - 1] == '\t')) {
            --keyEnd;
        }
        if (unescapedKey(general.substr(line.start, keyEnd - line.start)) == key) {
            found = general.substr(line.equals + 1, line.end - line.equals - 1);
        }
    }
    return found;
}

// ---- Values ----------------------------------------------------------------------------------

// iniUnescapedStringList: quotes, escapes, commas (a list) and the spaces trimmed around.
class ValueReader {
public:
    ValueReader(std::string_view bytes, bool utf8) : bytes_(bytes), utf8_(utf8) {}

    // The string, or the list when an unquoted comma made one.
    bool read(Text& text, std::vector<Text>& list) {
        bool skipSpaces = true;
        for (;;) {
            if (skipSpaces) {
                skipSpacesAndTabs();
            }
            chopLimit_ = text_.size();
            const Stop stop = readRun();
            if (stop == Stop::Exhausted && !quoted_) {
                chopTrailingSpaces();
            }
            if (stop == Stop::Exhausted || stop == Stop::End) {
                break;
            }
            skipSpaces = stop == Stop::AfterSpaces;
        }
        if (isList_) {
            list_.push_back(text_);
        }
        text = text_;
        list = list_;
        return isList_;
    }

private:
    enum class Stop { Continue, Again, AfterSpaces, Exhausted, End };

    bool atEnd() const { return i_ >= bytes_.size(); }

    void skipSpacesAndTabs() {
        while (!atEnd() && (bytes_[i_] == ' ' || bytes_[i_] == '\t')) {
            ++i_;
        }
    }

    void chopTrailingSpaces() {
        while (text_.size() > chopLimit_ && (text_.back() == u' ' || text_.back() == u'\t')) {
            text_.pop_back();
        }
    }

    Stop readRun() {
        while (!atEnd()) {
            const char ch = bytes_[i_];
            Stop stop = Stop::Continue;
            if (ch == '\\') {
                stop = escape();
            } else if (ch == '"') {
                stop = quote();
            } else if (ch == ',' && !inQuotes_) {
                stop = comma();
            } else {
                plain();
            }
            if (stop != Stop::Continue) {
                return stop;
            }
        }
        return Stop::Exhausted;
    }

    Stop quote() {
        ++i_;
        quoted_ = true;
        inQuotes_ = !inQuotes_;
        return inQuotes_ ? Stop::Continue : Stop::AfterSpaces;
    }

    Stop comma() {
        if (!quoted_) {
            chopTrailingSpaces();
        }
        if (!isList_) {
            isList_ = true;
            list_.clear();
        }
        list_.push_back(text_);
        text_.clear();
        quoted_ = false;
        ++i_;
        return Stop::AfterSpaces;
    }

    void plain() {
        std::size_t end = i_ + 1;
        while (end < bytes_.size() && bytes_[end] != '\\' && bytes_[end] != '"' && bytes_[end] != ',') {
            ++end;
        }
        const std::string_view run = bytes_.substr(i_, end - i_);
        utf8_ ? appendUtf8(text_, run) : appendLatin1(text_, run);
        i_ = end;
    }

    static char16_t simpleEscape(char c) {
        switch (c) {
            case 'a':
                return u'\a';
            case 'b':
                return u'\b';
            case 'f':
                return u'\f';
            case 'n':
                return u'\n';
            case 'r':
                return u'\r';
            case 't':
                return u'\t';
            case 'v':
                return u'\v';
            case '"':
                return u'"';
            case '?':
                return u'?';
            case '\'':
                return u'\'';
            case '\\':
                return u'\\';
            default:
                return 0;
        }
    }

    static int digitValue(char c, unsigned base) {
        if (c >= '0' && c <= '9' && static_cast<unsigned>(c - '0') < base) {
            return c - '0';
        }
        const char lower = static_cast<char>(c | 0x20);
        if (base == 16 && lower >= 'a' && lower <= 'f') {
            return lower - 'a' + 10;
        }
        return -1;
    }

    // \x.. and \0..: digits as long as they come, the number cut to 16 bits.
    Stop number(unsigned base, std::uint32_t value) {
        while (!atEnd() && digitValue(bytes_[i_], base) >= 0) {
            value = value * base + static_cast<std::uint32_t>(digitValue(bytes_[i_], base));
            ++i_;
        }
        text_ += static_cast<char16_t>(value & 0xFFFF);
        return atEnd() ? Stop::End : Stop::Again;
    }

    Stop escape() {
        ++i_;
        if (atEnd()) {
            return Stop::End;
        }
        const char ch = bytes_[i_++];
        if (const char16_t c = simpleEscape(ch)) {
            text_ += c;
            return Stop::Again;
        }
        if (ch == 'x') {
            if (atEnd()) {
                return Stop::End;
            }
            if (digitValue(bytes_[i_], 16) >= 0) {
                return number(16, 0);
            }
            chopLimit_ = text_.size();
            return Stop::Continue;
        }
        if (ch >= '0' && ch <= '7') {
            return number(8, static_cast<std::uint32_t>(ch - '0'));
        }
        if ((ch == '\n' || ch == '\r') && !atEnd()) {  // a line break continues the value
            const char next = bytes_[i_];
            if ((next == '\n' || next == '\r') && next != ch) {
                ++i_;
            }
        }
        chopLimit_ = text_.size();  // what came before an escape is not trimmed
        return Stop::Continue;      // any other escaped byte is dropped
    }

    std::string_view bytes_;
    bool utf8_;
    std::size_t i_ = 0;
    std::size_t chopLimit_ = 0;
    bool inQuotes_ = false;
    bool quoted_ = false;
    bool isList_ = false;
    Text text_;
    std::vector<Text> list_;
};

bool startsWith(const Text& text, std::u16string_view prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// @Rect(...), @Size(...), @Point(...): splitArgs counts one argument for each ' ' or ')'.
bool isGeometry(const Text& text) {
    const auto arguments = [&](std::size_t open) {
        std::size_t count = 0;
        for (std::size_t i = open + 1; i < text.size(); ++i) {
            count += text[i] == u' ' || text[i] == u')';
        }
        return count;
    };
    return (startsWith(text, u"@Rect(") && arguments(5) == 4) || (startsWith(text, u"@Size(") && arguments(5) == 2) ||
           (startsWith(text, u"@Point(") && arguments(6) == 2);
}

// @ByteArray(...): the characters as Latin-1 bytes, up to a NUL, read back as UTF-8.
Text byteArrayText(const Text& inside) {
    std::string bytes;
    for (const char16_t c : inside) {
        if (c == 0) {
            break;
        }
        bytes += c > 0xFF ? '?' : static_cast<char>(c);
    }
    return fromUtf8(bytes);
}

// stringToVariant, then QVariant::toString. What is not a string (a rectangle, a size, a
// point, @Invalid(), and a @Variant(...) or @DateTime(...) payload) reads as "".
Text stringValue(const Text& text) {
    if (!startsWith(text, u"@")) {
        return text;
    }
    if (text.back() == u')') {
        if (startsWith(text, u"@ByteArray(")) {
            return byteArrayText(text.substr(11, text.size() - 12));
        }
        if (startsWith(text, u"@String(")) {
            return text.substr(8, text.size() - 9);
        }
        if (startsWith(text, u"@Variant(") || startsWith(text, u"@DateTime(") || isGeometry(text) ||
            text == u"@Invalid()") {
            return Text();
        }
    }
    return startsWith(text, u"@@") ? text.substr(1) : text;
}

// stringListToVariantList, then joined again with ',' (the value was a list because it had
// commas; a password may hold some): "@@" loses an '@'; an element
// starting with a single '@' makes it a QVariantList, whose toString() is "".
Text listValue(const std::vector<Text>& list) {
    Text joined;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Text& item = list[i];
        if (startsWith(item, u"@") && !startsWith(item, u"@@")) {
            return Text();
        }
        joined += startsWith(item, u"@@") ? item.substr(1) : item;
        if (i + 1 < list.size()) {
            joined += u',';
        }
    }
    return joined;
}

// ---- Writing ---------------------------------------------------------------------------------

const char kHexDigits[] = "0123456789abcdef";

void appendHex(std::string& out, std::uint32_t value) {
    std::string digits;
    do {
        digits.insert(digits.begin(), kHexDigits[value % 16]);
        value /= 16;
    } while (value != 0);
    out += "\\x" + digits;
}

bool isHexDigit(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Qt's iniEscapedString without a codec (and variantToString's '@' before a text that begins
// with one): every character beyond ASCII as a \x escape of its UTF-16 unit, which reads the
// same in a file with or without a byte order mark; a hex digit right after such an escape is
// escaped too, so that it does not lengthen the number.
std::string escapedValue(std::string_view utf8Value) {
    Text text = fromUtf8(utf8Value);
    if (startsWith(text, u"@")) {
        text.insert(text.begin(), u'@');
    }
    std::string out;
    bool needsQuotes = false;
    bool escapeNextIfDigit = false;
    for (const char16_t ch : text) {
        needsQuotes = needsQuotes || ch == u';' || ch == u',' || ch == u'=';
        if (escapeNextIfDigit && isHexDigit(ch)) {
            appendHex(out, ch);
            continue;
        }
        escapeNextIfDigit = false;
        switch (ch) {
            case u'\0':
                out += "\\0";
                escapeNextIfDigit = true;
                break;
            case u'\a':
                out += "\\a";
                break;
            case u'\b':
                out += "\\b";
                break;
            case u'\f':
                out += "\\f";
                break;
            case u'\n':
                out += "\\n";
                break;
            case u'\r':
                out += "\\r";
                break;
            case u'\t':
                out += "\\t";
                break;
            case u'\v':
                out += "\\v";
                break;
            case u'"':
            case u'\\':
                out += '\\';
                out += static_cast<char>(ch);
                break;
            default:
                if (ch <= 0x1F || ch >= 0x7F) {
                    appendHex(out, ch);
                    escapeNextIfDigit = true;
                } else {
                    out += static_cast<char>(ch);
                }
        }
    }
    if (needsQuotes || (!out.empty() && (out.front() == ' ' || out.back() == ' '))) {
        out = '"' + out + '"';
    }
    return out;
}

// The line break a hand-written file uses: "\r\n" when its first line ends so.
std::string_view lineBreakOf(std::string_view data) {
    const std::size_t end = data.find('\n');
    return end != npos && end > 0 && data[end - 1] == '\r' ? "\r\n" : "\n";
}

struct ValueSpan {
    std::size_t start = 0;  // the value's first byte after the spaces that follow '='
    std::size_t end = 0;    // after its last byte before the spaces ahead of a line end
};

// Where the key's last line of the General section holds its value, as readIniSection
// finds it; and where the first section header begins (npos: none).
std::optional<ValueSpan> lastValueOf(std::string_view data, const Text& key, std::size_t& firstHeader) {
    std::optional<ValueSpan> found;
    firstHeader = npos;
    bool inGeneral = true;
    std::size_t pos = startsWithBom(data) ? 3 : 0;
    Line line;
    while (readLine(data, pos, line)) {
        if (data[line.start] == '[') {
            firstHeader = firstHeader == npos ? line.start : firstHeader;
            inGeneral = isGeneralHeader(data, line);
            continue;
        }
        if (!inGeneral || line.equals == npos) {
            continue;
        }
        std::size_t keyEnd = line.equals;
        while (keyEnd > line.start && (data[keyEnd - 1] == ' ' || data[keyEnd - 1] == '\t')) {
            --keyEnd;
        }
        if (unescapedKey(data.substr(line.start, keyEnd - line.start)) != key) {
            continue;
        }
        ValueSpan span{line.equals + 1, line.end};
        while (span.start < span.end && (data[span.start] == ' ' || data[span.start] == '\t')) {
            ++span.start;
        }
        while (span.end > span.start && isByteSpace(data[span.end - 1])) {
            --span.end;
        }
        found = span;
    }
    return found;
}

}  // namespace

std::string withValue(std::string_view iniText, std::string_view key, std::string_view value) {
    std::size_t firstHeader = npos;
    const std::string escaped = escapedValue(value);
    std::string text(iniText);
    if (const std::optional<ValueSpan> span = lastValueOf(iniText, fromUtf8(key), firstHeader)) {
        return text.replace(span->start, span->end - span->start, escaped);
    }
    const std::string_view lineBreak = lineBreakOf(iniText);
    const std::string line = std::string(key) + "=" + escaped + std::string(lineBreak);
    if (firstHeader != npos) {
        return text.insert(firstHeader, line);
    }
    if (!text.empty() && text.back() != '\n' && text.back() != '\r') {
        text += lineBreak;
    }
    return text + line;
}

std::optional<std::string> valueOf(std::string_view iniText, std::string_view key) {
    const std::string general = generalSection(iniText);
    const std::optional<std::string_view> raw = rawValue(general, fromUtf8(key));
    if (!raw) {
        return std::nullopt;
    }
    Text text;
    std::vector<Text> list;
    const bool isList = ValueReader(*raw, startsWithBom(iniText)).read(text, list);
    return toUtf8(isList ? listValue(list) : stringValue(text));
}

}  // namespace settings_text
