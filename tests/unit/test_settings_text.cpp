// The settings file's reader, which every platform shares (src/platform_common), against its
// oracle, Qt 5's QSettings (IniFormat), read as a Qt program reads a key (a string list joined
// again with ','): settings_text::valueOf on every key the reader reads, over a table of ini
// texts, one for each rule of the format and for nasty inputs, and a few thousand random
// texts from ini-relevant pieces; and services::readSettingsFile on a real file.
//
// Not matched, and so kept out of the random inputs: a @Variant(...) or @DateTime(...) value
// whose payload is a real QDataStream-serialized QVariant (its first bytes NUL, written as \0
// or \x escapes); KnownDifferenceSerializedVariant shows it. The reader gives "" for every
// @Variant/@DateTime value, which is what Qt gives for any payload a person types (too short,
// or a first byte that is not NUL: no such type).
#include "platform_services.h"
#include "settings_keys.h"
#include "settings_text.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// Message handler that drops whatever Qt logs; qtValueOf installs it while QSettings works, so
// that warnings about malformed texts do not bury the test output.
void quietQt(QtMsgType, const QMessageLogContext&, const QString&) {}

// The text through QSettings, in a file of its own (QSettings caches files by name).
std::optional<std::string> qtValueOf(const std::string& text, const QString& key) {
    // Made on the first call and kept until the program ends, when the folder is deleted with
    // whatever is left in it.
    static QTemporaryDir dir;
    // Goes up on each call and is never reset, so a name is not used twice even though the file is
    // removed below; a reused name could be answered from the cached parse of an earlier text.
    static int files = 0;
    const QString path = dir.filePath(QStringLiteral("settings%1.ini").arg(files++));
    {
        // The block closes the file, and so flushes it, before QSettings opens the same path.
        // Without QIODevice::Text the bytes are written untranslated, which the CR and CRLF cases
        // depend on.
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.data(), static_cast<qint64>(text.size()));
    }
    // Stays empty when the key is absent, so that "no such key" and "key with an empty value"
    // remain different results for the comparison.
    std::optional<std::string> found;
    {
        // The handler is global to the process, so the previous one is kept and put back once the
        // value is read. The block also ends the QSettings object before the file under it is
        // removed.
        const QtMessageHandler previous = qInstallMessageHandler(quietQt);
        const QSettings settings(path, QSettings::IniFormat);
        if (settings.contains(key)) {
            const QVariant value = settings.value(key);
            // QSettings turns a value with unquoted commas into a string list, and toString() on a
            // list of several items gives an empty string. Joining restores the text: a,b is read
            // as the items a and b and becomes "a,b" again.
            found =
                (value.type() == QVariant::StringList ? value.toStringList().join(QLatin1Char(',')) : value.toString())
                    .toUtf8()
                    .toStdString();
        }
        qInstallMessageHandler(previous);
    }
    QFile::remove(path);
    return found;
}

// Printable form of a value for failure messages. A present value is put in quotes, so an empty
// one prints as "" and cannot be mistaken for (absent).
std::string shown(const std::optional<std::string>& value) {
    if (!value) {
        return "(absent)";
    }
    std::string out = "\"";
    for (const char c : *value) {
        // Plain char may be signed; without the cast a byte such as 0xE9 would be negative and
        // would give a wrong index into the hex digits.
        const auto byte = static_cast<unsigned char>(c);
        // Quotes and backslashes are escaped too, so each escape in the output stands for exactly
        // one byte of the value.
        if (byte < 0x20 || byte >= 0x7F || c == '"' || c == '\\') {
            static const char hex[] = "0123456789abcdef";
            out += "\\x";
            // High four bits first, then the low four: 0xE9 gives 14 and 9, printed as \xe9.
            out += hex[byte >> 4];
            out += hex[byte & 15];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Both readers on every key the settings file has; true when they agree.
bool agrees(const std::string& text) {
    // A mismatch does not end the loop, so one run reports every key that differs for this text.
    bool same = true;
    for (const SettingsKey& key : kSettingsKeys) {
        const std::optional<std::string> expected = qtValueOf(text, QString::fromUtf8(key.name));
        const std::optional<std::string> actual = settings_text::valueOf(text, key.name);
        // Compares the optionals themselves: absent against an empty string counts as a
        // difference.
        if (expected != actual) {
            ADD_FAILURE() << "ini " << shown(text) << " key " << key.name << ": Qt " << shown(expected) << ", reader "
                          << shown(actual);
            same = false;
        }
    }
    return same;
}

// One input for both readers. It carries no expected value, since QSettings supplies that at run
// time; a new row needs only a label and a text.
struct Case {
    // Shown through SCOPED_TRACE when a check fails, to tell which row it was.
    const char* rule;
    // A std::string and not a C string, because some rows contain NUL bytes.
    std::string text;
};

// Must stay above the table: objects at this level are initialized in order of definition, and the
// rows copy it.
const std::string bom = "\xEF\xBB\xBF";

// Three spelling rules matter when adding rows. A text with a NUL needs the s suffix, or it is cut
// at the first NUL. A literal is split after a \x escape when a hex digit follows, since "\xFFb"
// would be read as one escape. A doubled backslash leaves the escape for the ini readers to
// decode, while a single one puts the byte itself into the text.
const std::vector<Case> cases = {
    {"plain", "channelPath=PvP_VYN/RT\nchannelPassword=7086\n"},
    {"absent", "other=1\n"},
    {"empty value", "channelPath=\nchannelPassword\n"},
    {"empty file", ""},
    {"only a BOM", bom},
    {"BOM then the key first", bom + "channelPath=a\nchannelPassword=b\n"},
    {"BOM then a blank line", bom + "\nchannelPath=a\n"},
    {"BOM then [General]", bom + "[General]\nchannelPath=a\n"},
    {"BOM and UTF-8", bom + "x=1\nchannelPath=caf\xC3\xA9 \xF0\x9F\x93\xBB\n"},
    {"UTF-8 without BOM is Latin-1", "channelPath=caf\xC3\xA9\n"},
    {"Latin-1 byte", "channelPath=caf\xE9\n"},
    {"invalid UTF-8 after BOM", bom + "x=\nchannelPath=a\xFF"
                                      "b\xC0\xAF"
                                      "c\xE2\x82"
                                      "d\xED\xA0\x80"
                                      "e\xF4\x90\x80\x80\n"},
    {"cut UTF-8 at the end after BOM", bom + "x=\nchannelPath=a\xE2\x82"},
    {"cut UTF-8 before a quote after BOM", bom + "x=\nchannelPath=a\xE2\x82\"b\"\xF0\x9F"},
    {"noncharacter after BOM", bom + "x=\nchannelPath=\xEF\xBF\xBE\xEF\xBF\xBF\n"},
    {"BOM inside a value after BOM", bom + "x=\nchannelPath=\xEF\xBB\xBF"
                                           "a\"\xEF\xBB\xBF"
                                           "b\"\n"},
    {"CRLF", "channelPath=a\r\nchannelPassword=b\r\n"},
    {"CR alone", "channelPath=a\rchannelPassword=b\r"},
    {"no final line break", "channelPassword=b"},
    {"spaces around", "  channelPath \t=  \t a b \t \nchannelPassword=\t\n"},
    {"semicolon line comment", ";channelPath=no\nchannelPassword=b\n"},
    {"indented semicolon comment", "   ; channelPath=no\n"},
    {"hash line", "#channelPath=no\n# channelPassword = no\n"},
    {"hash after a value", "channelPath=a #b\nchannelPassword=a#b\n"},
    {"semicolon after a value", "channelPath=a ;b\nchannelPassword=a;b\n"},
    {"semicolon then a key", "x=1;channelPath=no\n"},
    {"quoted semicolon", "channelPath=\"a;b\"\nchannelPassword=\"a#b\"\n"},
    {"quoted spaces", "channelPath=\"  a  \"\nchannelPassword=\" a\" b \n"},
    {"quotes in the middle", "channelPath=a\"b\"c\nchannelPassword=a\"b\n"},
    {"unterminated quote", "channelPath=\"abc\nchannelPassword=x\n"},
    {"unterminated quote at the end", "channelPassword=\"abc"},
    {"quote in a comment", "; it's \"quoted\nchannelPath=a\n"},
    {"quote in a hash line", "# it's \"quoted\nchannelPath=a\"\nchannelPassword=b\n"},
    {"escapes", "channelPath=\\\\ \\\" \\n \\t \\r \\a \\b \\f \\v \\? \\' \\q\nchannelPassword=\\;x\n"},
    {"hex escapes", "channelPath=\\x41\\x4a\\x4Bz\\xz\\x\nchannelPassword=\\x1F600 \\x41424344\n"},
    {"octal escapes", "channelPath=\\101\\0\\08\\7777777\nchannelPassword=\\0\n"},
    {"escape at the end", "channelPath=a\\"},
    {"hex escape at the end", "channelPath=a\\x4"},
    {"surrogate escapes", "channelPath=\\xd83d\\xdcfb \\xd800 \\xdc00\nchannelPassword=\\xd83dx\n"},
    {"escaped trailing spaces", "channelPath=a \\x20 \nchannelPassword=a\\t  \n"},
    {"line continuation", "channelPath=a\\\nb\nchannelPassword=a\\\r\nb\\\n\rc\n"},
    {"continued key", "channel\\\nPath=a\n"},
    {"comma list", "channelPath=a,b , c\nchannelPassword=a,\n"},
    {"comma list with quotes", "channelPath=\"a\",\" b \", c\nchannelPassword=\"a,b\"\n"},
    {"lone comma", "channelPath=,\nchannelPassword= , \n"},
    {"escaped comma", "channelPath=a\\,b\n"},
    {"[General]", "[General]\nchannelPath=a\n"},
    {"[general] and spaces", "  [ general ]  \nchannelPath=a\n"},
    {"other section", "[Server]\nchannelPath=no\nchannelPassword=no\n"},
    {"back to General", "channelPath=a\n[x]\nchannelPath=no\n[General]\nchannelPassword=b\n"},
    {"[%General]", "[%General]\nchannelPath=no\n"},
    {"section without ]", "[General\nchannelPath=a\n[x\nchannelPassword=no\n"},
    {"section with junk", "[x] junk\nchannelPath=no\n[General] junk=1\nchannelPassword=b\n"},
    {"section with NUL", "[x]\n[General\0x]\nchannelPath=a\n"s},
    {"empty section", "[]\nchannelPath=no\n"},
    {"duplicates", "channelPath=first\nchannelPath=second\n"},
    {"duplicates across General", "channelPath=first\n[General]\nchannelPath=second\n[x]\n[General]\n"},
    {"case", "CHANNELPATH=a\nChannelPassword=b\nchannelpath=c\n"},
    {"escaped key", "channel%50ath=a\nchannel%U0050assword=b\n"},
    {"escaped key variants", "channel%+50ath=a\nchannel%U 050assword=b\n"},
    {"bad key escapes", "channel%5Path=a\nchannel%P%\n"},
    {"slash in key", "channelPath/=a\n/channelPassword=b\n"},
    {"backslash in key", "x\\channelPath=a\n"},
    {"quoted key", "\"channelPath\"=a\n"},
    {"= in value", "channelPath==a=b\n"},
    {"no =", "channelPath\nchannelPassword\n"},
    {"@String", "channelPath=@String(a,b)\nchannelPassword=@String(x\n"},
    {"@ByteArray", "channelPath=@ByteArray(caf\xC3\xA9)\nchannelPassword=@ByteArray(a\\0b)\n"},
    {"@ByteArray above Latin-1", bom + "x=\nchannelPath=@ByteArray(\xE2\x82\xAC\\xd800)\n"},
    {"@@", "channelPath=@@x\nchannelPassword=@@\n"},
    {"@ alone", "channelPath=@\nchannelPassword=@x)\n"},
    {"@Invalid", "channelPath=@Invalid()\nchannelPassword=@Invalid(x)\n"},
    {"@Variant typed", "channelPath=@Variant(hello)\nchannelPassword=@Variant(ab)\n"},
    {"@DateTime typed", "channelPath=@DateTime(hello)\nchannelPassword=@DateTime()\n"},
    {"@Rect", "channelPath=@Rect(1 2 3 4)\nchannelPassword=@Rect(1 2 3)\n"},
    {"@Size and @Point", "channelPath=@Size(1 2)\nchannelPassword=@Point(1)2)\n"},
    {"@ in a list", "channelPath=a,@b\nchannelPassword=@@a,b\n"},
    {"@String in a list", "channelPath=\"@String(a\",b)\n"},
    {"NUL bytes", "channelPath=a\0b\nchannel\0Password=c\n\0channelPassword=d\n"s},
    {"stray bytes", "\x01\x02\x7F\xFF\nchannelPath=\x01\x7F\n\x80\x81=\n"},
    {"long line", "channelPath=" + std::string(100000, 'x') + "\nchannelPassword=" + std::string(70000, ',') + "\n"},
    {"long comment", ";" + std::string(100000, '"') + "\nchannelPath=a\n"},
    {"documented quoting", "channelPath=\"PvP_VYN/RT\"\nchannelPassword=\"a,b;c\"\n"},
};

// The result of agrees is ignored here because it has already recorded a failure for each key that
// differs.
TEST(SettingsText, MatchesQSettingsOnEveryRule) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        agrees(c.text);
    }
}

// The platforms' reader of the file itself: the file found under the folder, every key of it
// as QSettings reads that file.
TEST(SettingsFile, ReadsEveryKeyAsQSettingsReadsTheFile) {
    const QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("valdra_radio")));
    const QString path = QDir(folder.path()).filePath(QStringLiteral("valdra_radio/settings.ini"));
    // Each case overwrites the same file, so this also requires readSettingsFile to pick up the
    // new contents on every call.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // A short write would leave the two readers with different texts, as qtValueOf writes
            // its own copy from c.text.
            ASSERT_EQ(file.write(c.text.data(), static_cast<qint64>(c.text.size())),
                      static_cast<qint64>(c.text.size()));
        }
        const std::optional<services::SettingsFile> found = services::readSettingsFile(folder.path().toStdString());
        // Fatal, because found is dereferenced below. It also requires a value for the row with an
        // empty file: a file without keys is not the same as no file.
        ASSERT_TRUE(found.has_value());
        // encodeName gives the path in the bytes used for file names on the platform, the form in
        // which it is compared with shownPath.
        EXPECT_EQ(found->shownPath, QFile::encodeName(path).toStdString());
        // key.field is a pointer to member, so a key added to kSettingsKeys is checked here
        // without a change to the test.
        for (const SettingsKey& key : kSettingsKeys) {
            EXPECT_EQ((*found).*key.field, qtValueOf(c.text, QString::fromUtf8(key.name))) << key.name;
        }
    }
}

TEST(SettingsFile, NothingWithoutTheFile) {
    const QTemporaryDir folder;
    // Has to come before the mkpath below, while the folder is still empty.
    EXPECT_FALSE(services::readSettingsFile(folder.path().toStdString()).has_value()) << "no file";
    // mkpath creates every part of the path as a folder, so settings.ini exists here but is not a
    // file.
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("valdra_radio/settings.ini")));
    EXPECT_FALSE(services::readSettingsFile(folder.path().toStdString()).has_value()) << "a folder in its place";
    EXPECT_FALSE(services::readSettingsFile("").has_value()) << "no folder";
}

// Fixed expected values, with no QSettings involved. In the second line the comma and semicolon
// inside the quotes belong to the value, while the semicolon after the closing quote starts a
// comment and the space before it is dropped.
TEST(SettingsText, GivesTheDocumentedValues) {
    const std::string text = "channelPath=\"PvP_VYN/RT\"\r\nchannelPassword=\"a,b;c\" ; the password\r\n";
    EXPECT_EQ(settings_text::valueOf(text, "channelPath"), "PvP_VYN/RT");
    EXPECT_EQ(settings_text::valueOf(text, "channelPassword"), "a,b;c");
    EXPECT_EQ(settings_text::valueOf(text, "other"), std::nullopt);
}

// Random texts from pieces that matter to the format, the same seed each run.
std::string randomText(std::mt19937& random) {
    // Many pieces are fragments that gain meaning from their neighbours: "channel", "%50" and
    // "ath" in a row spell an escaped channelPath, and "\\x4" followed by "a" is a longer hex
    // escape. Pieces that could spell @Variant( must stay out, since together with "\\0" they
    // could form the payload on which the readers are known to differ.
    static const std::vector<std::string> pieces = {
        "channelPath",
        "channelPassword",
        "channelPath=",
        "channelPassword=",
        "=",
        " ",
        "\t",
        "\n",
        "\r\n",
        "\r",
        ";",
        "#",
        "\"",
        "\\",
        ",",
        "[General]",
        "[general]",
        "[x]",
        "[",
        "]",
        "%",
        "%50",
        "%U0050",
        "P",
        "a",
        "@",
        "@@",
        "@String(",
        "@ByteArray(",
        ")",
        "@Rect(",
        "\\x4",
        "\\x",
        "\\0",
        "\\1",
        "\\n",
        "\xC3\xA9",
        "\xE2\x82",
        "\xFF",
        "\xEF\xBB\xBF",
        "\0"s,
        "\\\n",
        "@Invalid()",
        "\nchannelPath=",
        "\nchannelPassword=",
        "channel",
        "ath",
        "assword",
        "%+50",
    };
    // The empty start is listed twice, so two texts in five begin directly with random pieces and
    // one in five with each of the others.
    static const std::vector<std::string> starts = {"", "", "channelPath=", "channelPassword=", "[General]\n"};
    // Both bounds are inclusive, hence size() - 1.
    std::uniform_int_distribution<std::size_t> piece(0, pieces.size() - 1);
    std::uniform_int_distribution<int> count(0, 24);
    // About one text in four gets the byte order mark. It is put down before anything else because
    // it has to be the first thing in the text to act as one.
    std::string text = random() % 4 == 0 ? "\xEF\xBB\xBF" : "";
    text += starts[random() % starts.size()];
    // The count is drawn once, when the loop starts; zero leaves just the start, which may be an
    // empty text.
    for (int n = count(random); n > 0; --n) {
        text += pieces[piece(random)];
    }
    return text;
}

TEST(SettingsText, MatchesQSettingsOnRandomTexts) {
    // Passed on by reference, so each text continues the sequence. The standard fixes the output
    // of mt19937 but not that of uniform_int_distribution, so another standard library may build
    // different texts from the same seed.
    std::mt19937 random(20261219);
    int failures = 0;
    // Stops after ten differing texts to keep a broken reader from flooding the log.
    for (int n = 0; n < 6000 && failures < 10; ++n) {
        // Counts texts, not keys: a text that differs on several keys adds one.
        failures += agrees(randomText(random)) ? 0 : 1;
    }
    EXPECT_EQ(failures, 0);
}

}  // namespace

namespace {

// The one difference, kept in sight: a @Variant(...) holding a real serialized QVariant (here
// the int 5: type 2, then the number, big-endian) is a number to Qt and "" to the reader.
TEST(SettingsText, KnownDifferenceSerializedVariant) {
    // The doubled backslashes leave the escapes in the ini text, where they decode to eight bytes,
    // four for the type and four for the number.
    const std::string text = "channelPath=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x5)\n";
    EXPECT_EQ(qtValueOf(text, QStringLiteral("channelPath")), "5");
    // Pins the present result, so a reader that starts to decode such payloads fails here and the
    // difference has to be described anew.
    EXPECT_EQ(settings_text::valueOf(text, "channelPath"), "");
}

}  // namespace
