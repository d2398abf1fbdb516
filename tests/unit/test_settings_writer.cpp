// The settings file's writer, which every platform shares (src/platform_common), against its
// oracle, Qt 5's QSettings (IniFormat): each value written reads back through QSettings as it
// was set, whatever it holds (separators, quotes, escapes, letters beyond ASCII, spaces at its
// ends), in files with and without a byte order mark; every other key, comment and line of a
// hand-written file stays byte for byte; and services::writeSettingsFile on a real file.
#include "platform_services.h"
#include "settings_keys.h"
#include "settings_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// The text through QSettings, in a file of its own (QSettings caches files by name).
std::optional<std::string> qtValueOf(const std::string& text, const QString& key) {
    // The folder lives until the program ends, so it outlasts each call; the counter gives each
    // call a new name, and no earlier text can answer for this one.
    static QTemporaryDir dir;
    static int files = 0;
    const QString path = dir.filePath(QStringLiteral("written%1.ini").arg(files++));
    {
        // The block closes the file, which flushes its buffer, before QSettings opens the path;
        // left open, the last bytes could be missing from what Qt reads.
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.data(), static_cast<qint64>(text.size()));
    }
    // Stays empty when the key is absent, so a missing key and a key with an empty value compare
    // as different.
    std::optional<std::string> found;
    {
        const QSettings settings(path, QSettings::IniFormat);
        if (settings.contains(key)) {
            const QVariant value = settings.value(key);
            // Qt reads an unquoted comma as a list separator: a,b comes back as the two strings
            // "a" and "b", and joining them gives "a,b" again. toString() alone would give an
            // empty text for such a list.
            found =
                (value.type() == QVariant::StringList ? value.toStringList().join(QLatin1Char(',')) : value.toString())
                    .toUtf8()
                    .toStdString();
        }
    }
    QFile::remove(path);
    return found;
}

std::string readBytes(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll().toStdString();
}

// A failed ASSERT returns from this helper only; the calling test runs on. The macro also needs a
// function that returns void, which is why readBytes uses EXPECT and then returns an empty string.
void writeBytes(const QString& path, const std::string& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

// The order of the lines matters: the first section header is the seventh line, and a test inserts
// its expected line at index 6. shortRadioVolume stands only under [Other], so setting the key of
// that name outside any section must add a line and leave this one alone.
const char kHandWritten[] =
    "; my settings, by hand\n"
    "channelPath=Ops/Radio ; the squad's\n"
    "\n"
    "# not a comment to Qt, a key without a value\n"
    "shortRadioEar = left\n"
    "unknownKey=\"kept, as it was\"\n"
    "[Other]\n"
    "shortRadioVolume=55\n"
    "; the end\n";

// Several values aim at one rule of Qt's format each. A leading @ marks an encoded variant, and @@
// stands for a plain @. A \x escape takes hex digits for as long as they come, so é followed by 0,
// written as \xe90, would read as one other character. The emoji lies beyond 16 bits and takes two
// UTF-16 units. A backslash at the end of a line would join the next line to it.
const std::vector<std::string> kValues = {
    "",
    "plain",
    "PvP_VYN/RT",
    "a,b;c=d",
    " spaces at both ends ",
    "\"quoted\" and \\backslashed\\",
    "tab\tnew\nline\rreturn",
    "@at the start",
    "@@two",
    "Équipe/Fünf",
    "é0 after an escape: 0, a, F",
    "日本語/チャンネル",
    "emoji \xF0\x9F\x93\xBB radio",
    "ends with a backslash\\",
    "; a comment? no",
    "[not a section]",
    "100%",
};

TEST(SettingsWriter, EachValueReadsBackThroughQSettingsAsSet) {
    for (const std::string& file :
         {std::string(), std::string(kHandWritten), "\xEF\xBB\xBF" + std::string(kHandWritten),
          std::string("a=1\r\nb=2\r\n"), std::string("noLineEnd=1")}) {
        for (const std::string& value : kValues) {
            // In the hand-written file these are three cases: a line to replace, a key found
            // nowhere, and a key found only in another section.
            for (const char* key : {"channelPath", "channelPassword", "shortRadioVolume"}) {
                const std::string written = settings_text::withValue(file, key, value);
                EXPECT_EQ(qtValueOf(written, QString::fromUtf8(key)), value) << "key " << key << " in:\n" << written;
                EXPECT_EQ(settings_text::valueOf(written, key), value) << "the plugin's own reader";
            }
        }
    }
}

// The lines of the text, each with its line break.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        // Without this case a last line with no break would give npos + 1, which wraps to 0, and
        // the loop would start over for ever.
        const std::size_t next = end == std::string::npos ? text.size() : end + 1;
        lines.push_back(text.substr(start, next - start));
        start = next;
    }
    return lines;
}

TEST(SettingsWriter, KeepsEveryOtherByteOfAHandWrittenFile) {
    const std::string before = kHandWritten;
    std::string after = settings_text::withValue(before, "channelPath", "Ops/Other");
    after = settings_text::withValue(after, "shortRadioEar", "right");
    // A key not yet in the file has to go in before [Other]; at the end of the file it would read
    // back as Other/longRadioVolume.
    after = settings_text::withValue(after, "longRadioVolume", "80");
    EXPECT_EQ(after,
              "; my settings, by hand\n"
              "channelPath=Ops/Other ; the squad's\n"
              "\n"
              "# not a comment to Qt, a key without a value\n"
              "shortRadioEar = right\n"
              "unknownKey=\"kept, as it was\"\n"
              "longRadioVolume=80\n"
              "[Other]\n"
              "shortRadioVolume=55\n"
              "; the end\n");
    // The last of these is absent outside any section both before and after, so two empty results
    // are compared: the edits must not have created it.
    for (const char* other : {"unknownKey", "Other/shortRadioVolume", "shortRadioVolume"}) {
        EXPECT_EQ(qtValueOf(after, other), qtValueOf(before, other)) << other;
    }
    EXPECT_EQ(qtValueOf(after, "longRadioVolume"), "80");
}

TEST(SettingsWriter, SetsTheLastLineOfAKeyTheReaderTakes) {
    // QSettings takes [General] as no section at all, so both lines set the same key and the later
    // one wins. Changing the first would have no effect on what is read.
    const std::string before = "channelPath=first\n[General]\nchannelPath=second\n";
    const std::string after = settings_text::withValue(before, "channelPath", "third");
    EXPECT_EQ(after, "channelPath=first\n[General]\nchannelPath=third\n");
    EXPECT_EQ(qtValueOf(after, "channelPath"), "third");
}

TEST(SettingsWriter, WritesLineBreaksAsTheFileDoes) {
    EXPECT_EQ(settings_text::withValue("a=1\r\nb=2\r\n", "shortRadioEar", "left"),
              "a=1\r\nb=2\r\nshortRadioEar=left\r\n");
    // The last line has no break, so one is added before the new key; otherwise the two would run
    // together as a=1shortRadioEar=left.
    EXPECT_EQ(settings_text::withValue("a=1", "shortRadioEar", "left"), "a=1\nshortRadioEar=left\n");
    EXPECT_EQ(settings_text::withValue("", "shortRadioEar", "left"), "shortRadioEar=left\n");
}

// Each field named in kSettingsKeys must be set here, because the test below dereferences it
// unchecked. The password holds a comma, a quote and a semicolon, which read back whole only if
// the writer quotes and escapes them.
services::SettingsFile allKeys() {
    services::SettingsFile values;
    values.channelPath = "Ops/Équipe";
    values.channelPassword = "p,a\"ss;word";
    values.shortRadioEar = "right";
    values.shortRadioVolume = "80";
    values.longRadioEar = "left";
    values.longRadioVolume = "150";
    return values;
}

TEST(SettingsFile, WritesANewFileTheOwnersAlone) {
    const QTemporaryDir folder;
    ASSERT_TRUE(services::writeSettingsFile(folder.path().toStdString(), allKeys()));
    const QString path = folder.filePath(QStringLiteral("valdra_radio/settings.ini"));
    const QSettings settings(path, QSettings::IniFormat);
    const services::SettingsFile expected = allKeys();
    for (const SettingsKey& key : kSettingsKeys) {
        EXPECT_EQ(settings.value(QString::fromUtf8(key.name)).toString().toStdString(), *(expected.*key.field))
            << key.name;
    }
    // Qt reports the owner's rights and the current user's separately; here they are the same
    // person, so both pairs are set. A right for the group or for others would break the equality.
    EXPECT_EQ(QFile::permissions(path) & 0xFFFF,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    const std::optional<services::SettingsFile> read = services::readSettingsFile(folder.path().toStdString());
    ASSERT_TRUE(read.has_value());
    EXPECT_FALSE(read->othersCanRead);
    EXPECT_EQ(read->channelPassword, expected.channelPassword);
}

TEST(SettingsFile, SetsOnlyTheKeysGivenAndKeepsTheRest) {
    const QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("valdra_radio")));
    const QString path = folder.filePath(QStringLiteral("valdra_radio/settings.ini"));
    writeBytes(path, kHandWritten);
    // Group read is a right that a newly written file does not get, as the test above shows, so
    // finding it afterwards proves it was carried over.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    services::SettingsFile values;
    // The other fields stay unset, which means "leave that key as it is", not "make it empty".
    values.longRadioEar = "right";
    ASSERT_TRUE(services::writeSettingsFile(folder.path().toStdString(), values));
    const std::string after = readBytes(path);
    std::vector<std::string> expected = linesOf(kHandWritten);
    // Index 6 is the place of [Other], so the new line lands after unknownKey, as the last one
    // outside any section.
    expected.insert(expected.begin() + 6, "longRadioEar=right\n");
    EXPECT_EQ(linesOf(after), expected);
    EXPECT_TRUE(QFile::permissions(path) & QFileDevice::ReadGroup) << "a file replaced keeps its access";
    EXPECT_EQ(qtValueOf(after, "channelPath"), "Ops/Radio");
}

TEST(SettingsFile, WritesNothingWhereTheResultWouldNotReadBackAsSet) {
    const QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("valdra_radio")));
    const QString path = folder.filePath(QStringLiteral("valdra_radio/settings.ini"));
    // A quote left open at the end takes every line after it into its value.
    const std::string openQuote = "channelPath=Ops\nunknownKey=\"open";
    writeBytes(path, openQuote);
    services::SettingsFile values;
    values.shortRadioEar = "left";
    // The appended line would become part of the open quote's value and shortRadioEar would not be
    // found, so the write is refused and the file keeps its old bytes.
    EXPECT_FALSE(services::writeSettingsFile(folder.path().toStdString(), values));
    EXPECT_EQ(readBytes(path), openQuote);
    EXPECT_FALSE(services::writeSettingsFile("", values)) << "no folder";
}

}  // namespace
