// The plain readers against the Qt readers on the same bytes, taken each way a text reaches
// the plugin: as UTF-8 (interface 26's commands, or any bytes), as Latin-1 (interface 8's
// commands), as the clipboard's text decoded from UTF-8, and as a UTF-16 clipboard text of
// any units, lone surrogates too. Any disagreement aborts, naming the reading and both results.
#include "reader_comparison.h"

#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

void abortOnDisagreement(const char* way, const std::vector<std::string>& disagreements, std::string_view bytes) {
    if (disagreements.empty()) {
        return;
    }
    std::fprintf(stderr, "readers disagree on %s text %s\n", way, reader_comparison::escaped(bytes).c_str());
    for (const std::string& line : disagreements) {
        std::fprintf(stderr, "  %s\n", line.c_str());
    }
    std::abort();
}

QString utf16Units(const uint8_t* data, size_t size) {
    QString text(static_cast<int>(size / 2), Qt::Uninitialized);
    std::memcpy(text.data(), data, size / 2 * 2);
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    abortOnDisagreement("UTF-8", reader_comparison::compareOnUtf8(bytes), bytes);
    abortOnDisagreement("Latin-1", reader_comparison::compareOnLatin1(bytes), bytes);
    const QString decoded = QString::fromUtf8(bytes.data(), static_cast<int>(size));
    abortOnDisagreement("clipboard (UTF-8)", reader_comparison::compareOnClipboard(decoded), bytes);
    abortOnDisagreement("clipboard (UTF-16)", reader_comparison::compareOnClipboard(utf16Units(data, size)), bytes);
    return 0;
}
