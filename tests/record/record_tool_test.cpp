// valdra-record's parts against the plugin's own reader: the formatter games copy, the walk
// that explains a text that is not a record, and the track file.

#include "readers/record_reader.h"
#include "record_report.h"
#include "record_walker.h"
#include "shown_text.h"
#include "track_file.h"
#include "valdra_record_format.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

// x 52.5, y -7.25, z 3 and heading 270, then short frequency 45, long frequency 32, voice level 1
// and key 2. The walker tests break this text, and the track test expects it from a row of the
// same values.
const char kRecord[] = "[brix_ts3](52.5;-7.25;3;270){45;32;1;2}[/brix_ts3]";

// What the plugin reads in the clipboard's text.
std::optional<readers::GameRecord> pluginReads(const QString& text) {
    // Goes through UTF-8, the form the plugin's reader takes, and is empty when the text holds no
    // record.
    return readers::findGameRecord(text.toUtf8().toStdString());
}

std::string formatted(double x, double y, double z, int heading, int shortFrequency, int longFrequency, int voice,
                      int key, int size = VALDRA_RECORD_MAX) {
    // Filled with 'x' and not zeros, so a terminator that the formatter fails to write isn't
    // supplied by chance.
    std::vector<char> out(size_t(size), 'x');
    const int length =
        valdra_format_record(out.data(), out.size(), x, y, z, heading, shortFrequency, longFrequency, voice, key);
    // Checks both outcomes at once: the length returned doesn't count the terminator, and a
    // rejection, which is a negative length, must leave an empty string behind.
    EXPECT_EQ(length < 0 ? 0 : length, int(std::string(out.data()).size()));
    return length < 0 ? std::string("rejected") : std::string(out.data());
}

// The plugin reads each coordinate as a double and keeps it in single precision.
void expectReadsBack(double written, float read) {
    // The formatter keeps three decimals, so 9.9999 is expected back as 10. From 1e15 on the value
    // is compared as it is: neighbouring doubles are 0.125 apart there, too coarse for a third
    // decimal.
    const double rounded = std::fabs(written) >= 1e15 ? written : std::round(written * 1000.0) / 1000.0;
    EXPECT_EQ(read, static_cast<float>(rounded)) << "written " << written;
}

TEST(RecordFormat, RandomRecordsReadBackThroughThePluginsReader) {
    // A fixed seed, so that a failing record turns up again on the next run.
    std::mt19937_64 random(20261218);
    // Powers of ten from 0.0001, which rounds to 0, to about 3.16e38, a little under the largest
    // float of 3.40e38.
    std::uniform_real_distribution<double> exponent(-4.0, 38.5);
    std::uniform_int_distribution<int> whole(0, INT32_MAX);
    std::uniform_int_distribution<int> voice(0, 9);
    std::uniform_int_distribution<int> key(0, 2);
    auto coordinate = [&] {
        const double magnitude = std::pow(10.0, exponent(random));
        return std::fmin(FLT_MAX, magnitude) * ((random() & 1) ? -1 : 1);
    };
    for (int i = 0; i < 20000; ++i) {
        // Each draw has its own statement because C++ doesn't fix the order in which call
        // arguments are evaluated; drawn inside the call, one seed could give different records
        // with different compilers.
        const double x = coordinate();
        const double y = i % 7 == 0 ? 0.0 : coordinate();
        const double z = coordinate();
        // Every third heading is brought below 360; the others may be far larger, and must come
        // back unchanged, not wrapped to a circle. Braces are evaluated from left to right, so the
        // order of draws holds here too.
        const int values[6] = {whole(random) % (i % 3 == 0 ? 360 : INT32_MAX),
                               whole(random),
                               whole(random),
                               voice(random),
                               key(random),
                               0};
        const std::string text = formatted(x, y, z, values[0], values[1], values[2], values[3], values[4]);
        const std::optional<readers::GameRecord> read = pluginReads(QString::fromStdString(text));
        // Fatal, because the record is dereferenced next.
        ASSERT_TRUE(read.has_value()) << text;
        const readers::GameRecord& record = *read;
        expectReadsBack(x, record.position.x);
        expectReadsBack(y, record.position.y);
        expectReadsBack(z, record.position.z);
        EXPECT_EQ(record.heading, values[0]) << text;
        EXPECT_EQ(record.shortFrequency, values[1]) << text;
        EXPECT_EQ(record.longFrequency, values[2]) << text;
        EXPECT_EQ(record.voiceLevel, values[3]) << text;
        EXPECT_EQ(static_cast<int>(record.transmitState), values[4]) << text;
    }
}

TEST(RecordFormat, WritesTheGrammarsOwnForms) {
    struct Case {
        double x, y, z;
        const char* text;
    };
    // Halves round away from zero: 0.0005 gives 0.001 and -0.0005 gives -0.001. -0.0004 becomes a
    // plain 0 without its sign, 1e15 is written out without an exponent, and trailing zeros are
    // dropped, so 10.05 doesn't become 10.050.
    const Case cases[] = {
        {52.5, -7.25, 3, "[brix_ts3](52.5;-7.25;3;270){45;32;1;2}[/brix_ts3]"},
        {-0.0004, 0.0005, -0.0005, "[brix_ts3](0;0.001;-0.001;270){45;32;1;2}[/brix_ts3]"},
        {1e15, -123456.789, 0.1, "[brix_ts3](1000000000000000;-123456.789;0.1;270){45;32;1;2}[/brix_ts3]"},
        {9.9999, 10.05, -2.0, "[brix_ts3](10;10.05;-2;270){45;32;1;2}[/brix_ts3]"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatted(c.x, c.y, c.z, 270, 45, 32, 1, 2), c.text);
    }
}

TEST(RecordFormat, RejectsWhatThePluginWouldMisread) {
    struct Case {
        const char* name;
        double x;
        int heading, shortFrequency, longFrequency, voice, key, size;
    };
    // Each row breaks one rule and keeps the rest valid. 3.5e38 is a finite double but above the
    // largest float, 3.40e38. In the last row sizeof counts the terminator, 40 bytes in all, so
    // one less has room for the 39 characters but not for the end of the string.
    const Case cases[] = {
        {"not a number", NAN, 0, 0, 0, 0, 0, VALDRA_RECORD_MAX},
        {"infinite", INFINITY, 0, 0, 0, 0, 0, VALDRA_RECORD_MAX},
        {"beyond single precision", 3.5e38, 0, 0, 0, 0, 0, VALDRA_RECORD_MAX},
        {"negative heading", 1, -1, 0, 0, 0, 0, VALDRA_RECORD_MAX},
        {"negative short frequency", 1, 0, -1, 0, 0, 0, VALDRA_RECORD_MAX},
        {"negative long frequency", 1, 0, 0, -1, 0, 0, VALDRA_RECORD_MAX},
        {"voice level 10", 1, 0, 0, 0, 10, 0, VALDRA_RECORD_MAX},
        {"negative voice level", 1, 0, 0, 0, -1, 0, VALDRA_RECORD_MAX},
        {"key 3", 1, 0, 0, 0, 0, 3, VALDRA_RECORD_MAX},
        {"buffer one short", 1, 0, 0, 0, 0, 0, int(sizeof "[brix_ts3](1;1;1;0){0;0;0;0}[/brix_ts3]") - 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatted(c.x, 1, 1, c.heading, c.shortFrequency, c.longFrequency, c.voice, c.key, c.size),
                  "rejected")
            << c.name;
    }
    // The same record with exactly its 40 bytes is accepted, which fixes the limit from the other
    // side.
    EXPECT_EQ(formatted(1, 1, 1, 0, 0, 0, 0, 0, int(sizeof "[brix_ts3](1;1;1;0){0;0;0;0}[/brix_ts3]")),
              "[brix_ts3](1;1;1;0){0;0;0;0}[/brix_ts3]");
    EXPECT_EQ(formatted(-FLT_MAX, 1, 1, 0, 0, 0, 9, 0).size() + 1 <= size_t(VALDRA_RECORD_MAX), true);
}

// Texts that are not records, each with the part the walk must name.
TEST(RecordWalker, NamesThePartWhereTheFirstCandidateFails) {
    struct Case {
        std::string text;
        const char* part;
        const char* found;
    };
    // The text found for a field runs up to the next separator or bracket, and is empty when
    // nothing stands there. A field can be named though its own text is good: key "2" fails
    // because ";" follows where "}" must, and z "3" because ")" comes before a heading.
    const Case cases[] = {
        {"[brix_ts3] (52.5;-7.25;3;270){45;32;1;2}[/brix_ts3]", "the \"(\" after the opening tag", " "},
        {"[brix_ts3](+52.5;-7.25;3;270){45;32;1;2}[/brix_ts3]", "field x", "+52.5"},
        {"[brix_ts3](52.5;-7,25;3;270){45;32;1;2}[/brix_ts3]", "field y", "-7,25"},
        {"[brix_ts3](52.5;-7.25;3e2;270){45;32;1;2}[/brix_ts3]", "field z", "3e2"},
        {"[brix_ts3](52.5;-7.25;.5;270){45;32;1;2}[/brix_ts3]", "field z", ".5"},
        {"[brix_ts3](52.5;-7.25;3.;270){45;32;1;2}[/brix_ts3]", "field z", "3."},
        {"[brix_ts3](52.5;-7.25;3;-270){45;32;1;2}[/brix_ts3]", "field heading", "-270"},
        {"[brix_ts3](52.5;-7.25;3;270.5){45;32;1;2}[/brix_ts3]", "field heading", "270.5"},
        {"[brix_ts3](52.5;-7.25;3;270)({45;32;1;2}[/brix_ts3]", "the \"{\" after the position", "("},
        {"[brix_ts3](52.5;-7.25;3;270){ 45;32;1;2}[/brix_ts3]", "field short frequency", " 45"},
        {"[brix_ts3](52.5;-7.25;3;270){45;;1;2}[/brix_ts3]", "field long frequency", ""},
        {"[brix_ts3](52.5;-7.25;3;270){45;32;1.5;2}[/brix_ts3]", "field voice level", "1.5"},
        {"[brix_ts3](52.5;-7.25;3;270){45;32;1;2;0}[/brix_ts3]", "field key", "2"},
        {"[brix_ts3](52.5;-7.25;3;270){45;32;1;2}[/brix_ts3", "the closing tag", "[/brix_ts3"},
        {"[brix_ts3](52.5;-7.25;3;270){45;32;1;2}[/BRIX_TS3]", "the closing tag", "[/BRIX_TS3]"},
        {"[brix_ts3](52.5;-7.25;3){45;32;1;2}[/brix_ts3]", "field z", "3"},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromStdString(c.text);
        // Makes sure that the plugin refuses the text too; otherwise the walk would be explaining
        // a fault that isn't there.
        EXPECT_FALSE(pluginReads(text).has_value()) << c.text;
        // Walks the one candidate at position 0, where firstRecord() searches the whole text for a
        // record.
        const RecordWalker::Walk walk = RecordWalker::walkFrom(text, 0);
        EXPECT_FALSE(walk.complete) << c.text;
        EXPECT_EQ(walk.part.toStdString(), c.part) << c.text;
        EXPECT_EQ(walk.found.toStdString(), c.found) << c.text;
        EXPECT_FALSE(RecordReport(text).hasRecord()) << c.text;
    }
}

TEST(RecordWalker, TakesTheRecordThePluginTakes) {
    const std::string record = kRecord;
    struct Case {
        std::string text;
        int start;
    };
    // "state: " is 7 characters long and the broken record in the third row 29, so the good one
    // begins there. In the fourth row the first tag is followed by another tag, and the record
    // starts at the second, at 10. Of two good records the first is taken.
    const Case cases[] = {
        {record, 0},
        {"state: " + record + " end", 7},
        {"[brix_ts3](1;2){3}[/brix_ts3]" + record, 29},
        {"[brix_ts3][brix_ts3](1;2;3;4){5;6;7;8}[/brix_ts3]", 10},
        {record + "[brix_ts3](1;2;3;4){5;6;7;8}[/brix_ts3]", 0},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromStdString(c.text);
        const std::optional<readers::GameRecord> record = pluginReads(text);
        ASSERT_TRUE(record.has_value()) << c.text;
        const RecordWalker::Walk walk = RecordWalker::firstRecord(text);
        ASSERT_TRUE(walk.complete) << c.text;
        EXPECT_EQ(walk.start, c.start) << c.text;
        // Must hold before the fields are indexed. They follow the record's order: 3 is the
        // heading, 6 the voice level and 7 the key.
        ASSERT_EQ(walk.fields.size(), RecordWalker::kFieldCount);
        EXPECT_EQ(record->heading, walk.fields.at(3).toInt()) << c.text;
        // Compared as numbers, because the reader also accepts keys the formatter refuses to
        // write, such as the 8 in the fourth row.
        EXPECT_EQ(static_cast<int>(record->transmitState), walk.fields.at(7).toInt()) << c.text;
    }
}

// Every single-character change of a record, and random splices of record pieces: the walk
// and the plugin's pattern agree on whether there is a record and where.
TEST(RecordWalker, AgreesWithThePluginsReaderOnMutatedRecords) {
    const QString record = QString::fromLatin1(kRecord);
    // Besides the record's own characters this has signs and exponents that other number formats
    // allow, an Arabic-Indic digit, which a Unicode-aware pattern would count as a digit, and a
    // letter that takes two bytes in UTF-8.
    const QString alphabet = QString::fromUtf8("0123456789-.;,(){}[]/_brixts +eE\u0663\u00e9 ");
    std::mt19937 random(7);
    std::vector<QString> texts;
    for (int i = 0; i < record.size(); ++i) {
        for (const QChar c : alphabet) {
            // Works on a fresh copy each time, since replace, insert and remove change the string
            // they are called on.
            texts.push_back(QString(record).replace(i, 1, c));
            texts.push_back(QString(record).insert(i, c));
        }
        texts.push_back(QString(record).remove(i, 1));
    }
    // Whole tags and numbers, so that random joins come closer to a record than random characters
    // would; the last three bring in stray text and a leading zero.
    const QStringList pieces = {"[brix_ts3]", "(", "-1.5", "2", ";", ")", "{", "}", "[/brix_ts3]", ".", "x", "07"};
    for (int i = 0; i < 20000; ++i) {
        QString text;
        // 0 to 23 pieces. The shortest full record takes 20: two tags, four brackets, eight
        // numbers and six semicolons. The empty text is covered as well.
        const int length = int(random() % 24);
        for (int j = 0; j < length; ++j) {
            text += pieces.at(int(random() % pieces.size()));
        }
        texts.push_back(text);
    }
    for (const QString& text : texts) {
        const std::optional<readers::GameRecord> record = pluginReads(text);
        const RecordWalker::Walk walk = RecordWalker::firstRecord(text);
        // Fatal, because the fields are read below on the strength of the walk being complete.
        ASSERT_EQ(walk.complete, record.has_value()) << text.toStdString();
        if (record) {
            // Comparing values as well shows that both sides took the same record when a text
            // holds more than one.
            EXPECT_EQ(record->heading, walk.fields.at(3).toInt()) << text.toStdString();
            EXPECT_EQ(record->voiceLevel, walk.fields.at(6).toInt()) << text.toStdString();
        }
    }
}

TEST(RecordReport, EarshotGrowsWithTheVoiceLevelUpToNine) {
    // The listener mutes a voice beyond 80 units times (1.7 * level + 0.35).
    for (int level = 0; level <= 9; ++level) {
        // 28 units at level 0, 164 at level 1 and 1252 at level 9. The tolerance of 0.5 leaves
        // room for a result rounded to whole units.
        EXPECT_NEAR(RecordReport::earshot(level), 80.0 * (1.7 * level + 0.35), 0.5) << level;
    }
    // Levels above nine reach no further than nine does.
    EXPECT_EQ(RecordReport::earshot(12), RecordReport::earshot(9));
}

// Texts up to 80 characters are shown whole; a longer one by its first 40 and its UTF-8 size,
// a character beyond the basic plane kept whole.
TEST(ShownText, CutsLongTextsToTheirStartAndSize) {
    const QString ones80(80, QLatin1Char('1'));
    const QString clef = QString::fromUtf8("\U0001D11E");
    struct Case {
        QString text;
        QString shown;
    };
    // 80 characters are still shown whole and 81 are cut. The clef takes two UTF-16 units and four
    // bytes: after 39 letters a cut at 40 would split it, so it is dropped and 39 remain, while
    // after 38 it just fits. The sizes count bytes: 39 + 4 + 60 is 103.
    const Case cases[] = {
        {"", ""},
        {ones80, ones80},
        {ones80 + "2", QString(40, QLatin1Char('1')) + QString::fromUtf8("\u2026 (81 bytes)")},
        {QString(10485760, QLatin1Char('7')),
         QString(40, QLatin1Char('7')) + QString::fromUtf8("\u2026 (10485760 bytes)")},
        {QString(39, QLatin1Char('a')) + clef + QString(60, QLatin1Char('b')),
         QString(39, QLatin1Char('a')) + QString::fromUtf8("\u2026 (103 bytes)")},
        {QString(38, QLatin1Char('a')) + clef + QString(60, QLatin1Char('b')),
         QString(38, QLatin1Char('a')) + clef + QString::fromUtf8("\u2026 (102 bytes)")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shown_text::shown(c.text).toStdString(), c.shown.toStdString()) << c.text.left(50).toStdString();
    }
}

// A 10 MB field appears in the report by its start and its size wherever it is named, and the
// report stays a few lines long.
TEST(RecordReport, ShowsAHugeFieldByItsStartAndSize) {
    const QString huge(10485760, QLatin1Char('1'));
    const QString start = QString(40, QLatin1Char('1')) + QString::fromUtf8("\u2026 (10485760 bytes)");
    struct Case {
        QString text;
        bool record;
        QString says;
    };
    // The first two are still records, since the length of a number doesn't break the pattern; the
    // value that can't be held is reported as 0 with the reason. In the third the key is empty,
    // and in the fourth "(" stands for "{", so there the huge field is named among those read
    // before the fault.
    const Case cases[] = {
        {"[brix_ts3](" + huge + ";1;1;1){1;1;1;1}[/brix_ts3]", true, "x 0 (\"" + start + "\" is beyond single"},
        {"[brix_ts3](1;1;1;1){1;" + huge + ";1;1}[/brix_ts3]", true,
         "frequency 0 on the long-range radio (reach 10000 units) (\"" + start + "\" does not fit"},
        {"[brix_ts3](1;" + huge + ";1;1){1;1;1;}[/brix_ts3]", false, "read before it: x 1, y " + start + ", z 1"},
        {"[brix_ts3](1;1;1;" + huge + ")(1;1;1;1}[/brix_ts3]", false, "heading " + start + "\n"},
    };
    for (const Case& c : cases) {
        const RecordReport report(c.text);
        // Messages print only the start of a report, so that a failure doesn't pour megabytes into
        // the test output.
        EXPECT_EQ(report.hasRecord(), c.record) << report.text().left(300).toStdString();
        EXPECT_LT(report.text().size(), 1000) << report.text().left(300).toStdString();
        EXPECT_TRUE(report.text().contains(c.says)) << report.text().left(2000).toStdString();
    }
}

TEST(TrackFile, ReadsRowsAndNamesTheLineOfAnyFault) {
    const QString header = "time_ms,x,y,z,heading,short,long,voice,key\n";
    struct Case {
        QString text;
        const char* error;  // empty: the track is read
    };
    const Case cases[] = {
        {header + "0,52.5,-7.25,3,270,45,32,1,2\n# a comment\n\n 500 , 1 , 2 , 3 , 0 , 0 , 0 , 0 , 0 \n", ""},
        {"0,52.5,-7.25,3,270,45,32,1,2\n", "t.csv:1: the first row must be the header"},
        {header, "t.csv: no rows after the header"},
        {header + "0,1,2,3,4,5,6,7\n", "t.csv:2: 8 columns, expected 9"},
        {header + "0,1,2,3,4,5,6,7,0\n10,1,2,3,4,5,6,10,0\n", "t.csv:3: voice must be 0 to 9, not \"10\""},
        {header + "0,1,2,3,4,5,6,7,3\n", "t.csv:2: key must be 0 to 2, not \"3\""},
        {header + "0,1;5,2,3,4,5,6,7,0\n", "t.csv:2: x must be a finite number"},
        {header + "0,1,nan,3,4,5,6,7,0\n", "t.csv:2: y must be a finite number"},
        {header + "0,1,2,1e39,4,5,6,7,0\n", "t.csv:2: z must be a finite number"},
        {header + "0,1,2,3,-4,5,6,7,0\n", "t.csv:2: heading must be a whole number of 0 or more, not \"-4\""},
        {header + "0,1,2,3,4,x,6,7,0\n", "t.csv:2: short must be a whole number of 0 or more"},
        {header + "0,1,2,3,4,5,6.5,7,0\n", "t.csv:2: long must be a whole number of 0 or more"},
        {header + "100,1,2,3,4,5,6,7,0\n50,1,2,3,4,5,6,7,0\n", "t.csv:3: time_ms 50 is before the previous row's 100"},
        {header + "-1,1,2,3,4,5,6,7,0\n", "t.csv:2: time_ms must be a whole number of 0 or more"},
    };
    for (const Case& c : cases) {
        TrackFile track;
        QString error;
        const bool read = track.parse(c.text, "t.csv", &error);
        EXPECT_EQ(read, std::string(c.error).empty()) << c.text.toStdString() << ": " << error.toStdString();
        // The table holds just the start of each message, so wording after it may change freely. A
        // track that was read must leave the error empty.
        EXPECT_TRUE(read ? error.isEmpty() : error.startsWith(QString::fromLatin1(c.error)))
            << c.text.toStdString() << ": " << error.toStdString();
    }
}

TEST(TrackFile, RowsHoldUntilTheNextRow) {
    TrackFile track;
    QString error;
    // Two rows share the time 1000, which is allowed; only a step back in time is refused.
    ASSERT_TRUE(
        track.parse("time_ms,x,y,z,heading,short,long,voice,key\n"
                    "200,52.5,-7.25,3,270,45,32,1,2\n"
                    "1000,1,2,3,0,45,32,1,0\n"
                    "1000,1,2,3,0,45,32,1,1\n"
                    "3000,1,2,3,0,45,32,1,0\n",
                    "t.csv", &error))
        << error.toStdString();
    EXPECT_EQ(track.rows().at(0).record.toStdString(), kRecord);
    // The duration is the last row's time counted from zero, not the 2800 between the first row
    // and the last.
    EXPECT_EQ(track.durationMs(), 3000);
    // Before the first row, at 200, there is no row, given as -1. A row holds from its own time
    // on, so 999 still gives row 0. At 1000 the later of the two equal rows wins, index 2, and the
    // last row holds from 3000.
    const std::pair<qint64, int> times[] = {{0, -1}, {199, -1}, {200, 0}, {999, 0}, {1000, 2}, {2999, 2}, {3000, 3}};
    for (const auto& t : times) {
        EXPECT_EQ(track.rowAt(t.first), t.second) << t.first;
    }
}

}  // namespace
