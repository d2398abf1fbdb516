// The plain readers (no Qt) read every text exactly as the Qt readers the plugin used before:
// named near misses of every field and message, every character of the Basic Multilingual
// Plane in a digit's place, every byte at every place of a record and of a command, and
// random mutations from a fixed seed, each taken the ways a text reaches the plugin (the
// clipboard's text, UTF-8 and Latin-1 commands). reader_comparison.h says what is compared.
#include "qt_readers.h"
#include "reader_comparison.h"

#include "readers/command_reader.h"
#include "readers/number_reader.h"
#include "readers/record_reader.h"
#include "readers/text_encoding.h"
#include "readers/unicode_classes.h"

#include <QByteArray>
#include <QChar>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <random>
#include <string>
#include <vector>

namespace {

using reader_comparison::compareOnClipboard;
using reader_comparison::compareOnLatin1;
using reader_comparison::compareOnUtf8;
using reader_comparison::escaped;

// The largest finite float, 2^128 - 2^104, written out as plain digits because a record's fields
// take no exponent.
const std::string kFloatMax = "340282346638528859811704183484516925440";
// Half a unit in the last place above the largest float, and one below that.
const std::string kBeyondFloat = "340282356779733661637539395458142568448";
// Rounded straight to float this would give kFloatMax. By way of double it cannot: doubles of this
// size lie 2^75 apart, so it becomes the same double as kBeyondFloat and then overflows in the
// same way. numberCases expects the Qt reader to find neither of the two.
const std::string kJustBelowBeyondFloat = "340282356779733661637539395458142568447";
// Characters outside ASCII are spelled as their UTF-8 bytes, so the texts do not depend on how
// this source is encoded. Here D9 A5 carries the bits 11001 and 100101, which is 0x19 * 64 + 0x25
// = 0x665.
const std::string kArabicIndicFive = "\xD9\xA5";           // U+0665
const std::string kFullwidthFive = "\xEF\xBC\x95";         // U+FF15
const std::string kDevanagariTwo = "\xE0\xA5\xA8";         // U+0968
// In UTF-16 this is a pair of surrogates, and neither half is a digit by itself. The rows that use
// it expect no match, unlike the digits of other scripts above.
const std::string kMathematicalZero = "\xF0\x9D\x9F\x8E";  // U+1D7CE, beyond the Basic Plane
const std::string kMinusSign = "\xE2\x88\x92";             // U+2212
const std::string kByteOrderMark = "\xEF\xBB\xBF";
// Three spaces outside ASCII: U+00A0, U+3000 and U+0085. Around a number they are skipped like a
// blank; inside a record's field they are just characters that do not belong.
const std::string kNoBreakSpace = "\xC2\xA0";
const std::string kIdeographicSpace = "\xE3\x80\x80";
const std::string kNextLine = "\xC2\x85";

// Puts the fields in as text, unchecked, so that a row can place anything in any one of them. The
// second four have defaults that match, so a row about the first four can leave them out:
// record("5", "6", "7", "8") gives [brix_ts3](5;6;7;8){45;32;1;0}[/brix_ts3].
std::string record(const std::string& x, const std::string& y, const std::string& z, const std::string& heading,
                   const std::string& shortFrequency = "45", const std::string& longFrequency = "32",
                   const std::string& level = "1", const std::string& key = "0") {
    return "[brix_ts3](" + x + ";" + y + ";" + z + ";" + heading + "){" + shortFrequency + ";" + longFrequency + ";" +
           level + ";" + key + "}[/brix_ts3]";
}

const std::string kRecord = record("52.5", "-7.25", "3", "270");
// A message without its sender: rows put digits and a colon, such as "12:", in front to make it a
// command that splits.
const std::string kPosition = "KX::position{523.5;87.25;3;1}";
const std::string kEveryMessage =
    "KX::position{523.5;87.25;3;1}|KX::startTransmit{45,2000}|KX::freq{32,10000}|KX::stopTransmit{}";

std::string repeated(const std::string& part, size_t times) {
    std::string text;
    for (size_t i = 0; i < times; ++i) {
        text += part;
    }
    return text;
}

// The NUL is added as a string of length one because a std::string made from a literal ends at the
// literal's first NUL, and the rest of the text would be lost.
std::string withNul(const std::string& before, const std::string& after) {
    return before + std::string(1, '\0') + after;
}

// The length is passed on, so a NUL inside the text does not end it. Decoding loses information:
// malformed bytes become U+FFFD and a byte order mark at the very start is dropped. The size must
// fit an int; the largest texts here are a little over 1 MiB.
QString fromUtf8(const std::string& bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<int>(bytes.size()));
}

// Gives each disagreement a line of its own under the failure message; an empty list gives an
// empty text.
std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += "\n  " + line;
    }
    return text;
}

// Every way in: the bytes as UTF-8 and as Latin-1, and their UTF-8 reading as clipboard text.
void expectAgreementEveryWay(const std::string& bytes) {
    // These are EXPECT and not ASSERT, so one failing way does not hide the other two. The second
    // call of the comparison, for the message, runs only on failure, since gtest evaluates what is
    // streamed only then.
    EXPECT_TRUE(compareOnUtf8(bytes).empty()) << "as UTF-8, " << escaped(bytes) << joined(compareOnUtf8(bytes));
    EXPECT_TRUE(compareOnLatin1(bytes).empty()) << "as Latin-1, " << escaped(bytes) << joined(compareOnLatin1(bytes));
    const QString text = fromUtf8(bytes);
    EXPECT_TRUE(compareOnClipboard(text).empty())
        << "as clipboard text, " << escaped(bytes) << joined(compareOnClipboard(text));
}

struct NamedText {
    // Becomes the last part of the test's name through caseName, so it must be unique within its
    // table and hold nothing but letters, digits and underscores, or gtest refuses the suite.
    std::string name;
    // Raw bytes, which may hold NULs and malformed UTF-8; they need not be a valid text.
    std::string bytes;
    bool found;  // what the Qt reader finds, so that each row tests what its name says
};

// gtest finds this by argument-dependent lookup when it prints a parameter. Without it the log
// would show the struct's memory, and unescaped bytes could garble the output.
void PrintTo(const NamedText& c, std::ostream* out) {
    *out << c.name << ": " << escaped(c.bytes);
}

std::string caseName(const ::testing::TestParamInfo<NamedText>& info) {
    return info.param.name;
}

// Together the rows pin down the grammar. The first three fields take an ASCII minus, digits, and
// a point only with digits on both sides; the other five take digits alone. No field takes a
// space, a plus, an exponent or a comma, and none may be empty. A digit may come from another
// script within the Basic Plane. The flag says only that a record matches: fields too large for
// their type still match, and what they are then read as is left to the comparison.
std::vector<NamedText> recordCases() {
    // Numbers are chosen so that a wrong conversion shows. 4294967386 is 2^32 + 90, which a reader
    // wrapping at 32 bits would take for a heading of 90. A fraction of 310 zeros and a 1 is
    // 1e-311, still a subnormal double, while 330 zeros give 1e-331, below the smallest double.
    // The rows with broken candidates require the search to go on inside a failed one: after
    // "[brix_ts3](1;" a whole record follows and must be found.
    return {
        {"PlainRecord", kRecord, true},
        {"TextBeforeAndAfter", "state " + record("0", "0", "0", "90", "45", "32", "3", "1") + " end", true},
        {"LineBreaksAround", "a\nb\r\n" + kRecord + "\n\n", true},
        {"TwoRecordsTheLeftmostCounts", record("1", "2", "3", "4") + record("5", "6", "7", "8"), true},
        {"BrokenCandidateIsPassedOver", "[brix_ts3](1;2){3}[/brix_ts3] " + kRecord, true},
        {"RecordOpensInsideABrokenCandidate", "[brix_ts3](1;" + kRecord, true},
        {"CommaAsDecimalPoint", record("52,5", "-7.25", "3", "270"), false},
        {"SpaceInAField", record("52.5", " -7.25", "3", "270"), false},
        {"SpaceAfterAField", record("52.5", "-7.25 ", "3", "270"), false},
        {"PlusSign", record("+52.5", "-7.25", "3", "270"), false},
        {"Exponent", record("1e5", "-7.25", "3", "270"), false},
        {"UpperCaseExponent", record("3E2", "-7.25", "3", "270"), false},
        {"PointWithoutFractionDigits", record("5.", "-7.25", "3", "270"), false},
        {"PointWithoutWholeDigits", record(".5", "-7.25", "3", "270"), false},
        {"MinusAlone", record("-", "-7.25", "3", "270"), false},
        {"TwoMinusSigns", record("--5", "-7.25", "3", "270"), false},
        {"TwoPoints", record("1.2.3", "-7.25", "3", "270"), false},
        {"MinusInAnIntegerField", record("52.5", "-7.25", "3", "-270"), false},
        {"FractionInAnIntegerField", record("52.5", "-7.25", "3", "270", "1.5"), false},
        {"EmptyField", record("52.5", "", "3", "270"), false},
        {"MissingField", "[brix_ts3](52.5;-7.25;3){45;32;1;0}[/brix_ts3]", false},
        {"ExtraField", "[brix_ts3](52.5;-7.25;3;270;1){45;32;1;0}[/brix_ts3]", false},
        {"UpperCaseTag", "[BRIX_TS3](52.5;-7.25;3;270){45;32;1;0}[/BRIX_TS3]", false},
        {"ClosingTagCutShort", "[brix_ts3](52.5;-7.25;3;270){45;32;1;0}[/brix_ts3", false},
        {"ClosingTagWithoutSlash", "[brix_ts3](52.5;-7.25;3;270){45;32;1;0}[brix_ts3]", false},
        {"BracketsSwapped", "[brix_ts3]{52.5;-7.25;3;270)(45;32;1;0}[/brix_ts3]", false},
        {"OpeningWithoutParenthesis", "[brix_ts3]52.5;-7.25;3;270){45;32;1;0}[/brix_ts3]", false},
        {"LeadingZeros", record("052.50", "-007.25", "003", "0270", "045", "032", "01", "00"), true},
        {"NegativeZeros", record("-0", "-0.0", "-000.000", "0"), true},
        {"LargestInt", record("0", "0", "0", "2147483647", "2147483647"), true},
        {"IntJustBeyond32Bits", record("0", "0", "0", "2147483648", "1", "2147483648"), true},
        {"HeadingBeyond32Bits", record("52.5", "-7.25", "3", "4294967386"), true},
        {"KeyOfHundredsOfDigits", record("52.5", "-7.25", "3", "0", "1", "2", "1", "1" + std::string(300, '0')), true},
        {"CoordinateAtTheFloatLimit", record("-" + kFloatMax, kFloatMax, "3", "0"), true},
        {"CoordinateBeyondTheFloatRange", record(kBeyondFloat, "-" + kBeyondFloat, "3", "0"), true},
        {"CoordinateJustBelowHalfAStepBeyond", record(kJustBelowBeyondFloat, "0", "3", "0"), true},
        {"CoordinateOfHundredsOfDigits", record(std::string(300, '9'), "-7.25", "3", "0"), true},
        {"FractionOfHundredsOfDigits", record("52.5" + std::string(300, '0') + "1", "-7.25", "3", "0"), true},
        {"NegativeTinyFractionWithinDoubleRange", record("-0." + std::string(310, '0') + "1", "0", "0", "0"), true},
        {"NegativeTinyFractionBeyondDoubleRange", record("-0." + std::string(330, '0') + "1", "0", "0", "0"), true},
        {"DigitsOfAnotherScriptMatchButReadAsZero", record(kArabicIndicFive + "2.5", "-7.25", "3", "0"), true},
        {"FullwidthDigitsInIntegerFields", record("1", "2", "3", kFullwidthFive, "1", kFullwidthFive + "0"), true},
        {"DigitsOfAnotherScriptInEveryField",
         record(kDevanagariTwo, "-" + kDevanagariTwo + "." + kDevanagariTwo, kArabicIndicFive, kArabicIndicFive,
                kFullwidthFive, kDevanagariTwo, kArabicIndicFive, kFullwidthFive),
         true},
        {"DigitBeyondTheBasicPlane", record(kMathematicalZero, "-7.25", "3", "0"), false},
        {"MinusSignOfUnicode", record(kMinusSign + "5", "-7.25", "3", "0"), false},
        {"FullwidthSemicolon", "[brix_ts3](52.5\xEF\xBC\x9B-7.25;3;270){45;32;1;0}[/brix_ts3]", false},
        {"NulBeforeAndAfter", withNul("", withNul(kRecord, "")), true},
        {"NulInside", withNul("[brix_ts3](52.5;-7.25;3;0)", "{1;2;1;0}[/brix_ts3]"), false},
        {"NonAsciiAround", "\xC3\xA9\xC3\xBF \xE4\xB8\xAD " + kRecord + "\xC3\xA9", true},
        {"NonAsciiInside", "[brix_ts3](52.5;-7.25;3;0){1;2;1;0}[/brix_ts3\xC3\xA9]", false},
        {"BrokenUtf8Around", "\x80\xFF\xC3" + kRecord + "\xE2\x80", true},
        {"BrokenUtf8Inside", record("52.5\x80", "-7.25", "3", "0"), false},
        {"OverlongZeroInside", record("5\xC0\xB0", "-7.25", "3", "0"), false},
        {"OverlongThreeByteZeroInside", record("5\xE0\x80\xB0", "-7.25", "3", "0"), false},
        {"EncodedSurrogateInside", record("5\xED\xA0\x80", "-7.25", "3", "0"), false},
        {"CutShortDigitInside", record("5\xD9", "-7.25", "3", "0"), false},
        {"ByteOrderMarkBefore", kByteOrderMark + kRecord, true},
        {"ThousandOpeningTagsBeforeARecord", repeated("[brix_ts3](", 1000) + kRecord, true},
        {"LongDigitRunBeforeARecord", "[brix_ts3](" + std::string(10000, '7') + kRecord, true},
        {"EmptyText", "", false},
    };
}

// Adds nothing to the gtest base; a class of its own gives these rows their own suite name and
// parameter type.
class ReadersRecordNearMisses : public ::testing::TestWithParam<NamedText> {};

TEST_P(ReadersRecordNearMisses, ReadAsTheQtReaderReadsThem) {
    const NamedText& c = GetParam();
    // Both readers finding nothing also counts as agreement, so a slip in a row's text could pass
    // unnoticed. Checking first what the Qt reader finds stops such a row. A text without a record
    // has the reading "none".
    ASSERT_EQ(reader_comparison::qtReadings(fromUtf8(c.bytes)).record != "none", c.found) << "the row's premise";
    expectAgreementEveryWay(c.bytes);
}

// The last argument names each test after its row instead of its index, so one row can be run with
// a filter such as Clipboard/ReadersRecordNearMisses.ReadAsTheQtReaderReadsThem/PlusSign.
INSTANTIATE_TEST_SUITE_P(Clipboard, ReadersRecordNearMisses, ::testing::ValuesIn(recordCases()), caseName);

// Message kinds the Qt readers find in the whole text of a command row.
const unsigned kSplit = 1;
// Each kind has a bit of its own, so a row's expectation is a union: a command that splits and
// holds a position is 1 | 2 = 3, and one with everything is 31. A further kind needs the next free
// bit, 32, and a line in foundByQt.
const unsigned kPositionFound = 2;
const unsigned kStartFound = 4;
const unsigned kFrequencyFound = 8;
const unsigned kStopFound = 16;

struct CommandCase {
    std::string name;
    std::string bytes;
    // Compared as a whole with what foundByQt returns, so a kind found unexpectedly fails the row
    // just as a missing one does.
    unsigned found;
};

void PrintTo(const CommandCase& c, std::ostream* out) {
    *out << c.name << ": " << escaped(c.bytes);
}

// These rows differ from the records in several ways. A coordinate may use a comma or a point as
// its decimal mark, but only one mark and with digits after it. A position separates its fields
// with semicolons, the radio messages with a comma, so KX::freq{4,5,2000} has one field too many.
// The radio fields take no minus, and the last field of a position is a single digit. Fields
// accept digits of other scripts, but the sender's digits must be ASCII.
std::vector<CommandCase> commandCases() {
    const unsigned kAll = kSplit | kPositionFound | kStartFound | kFrequencyFound | kStopFound;
    // The outcome of a command whose position is good and whose other messages, if present, are
    // not.
    const unsigned kPlaced = kSplit | kPositionFound;
    // The sender need not open the text: "x12:abc" splits, and ":12:" splits after its first
    // colon. Messages are found whether or not the text splits, so "abc:" before a position leaves
    // the position bit alone. 4294967308 is 2^32 + 12, which a reader wrapping at 32 bits would
    // confuse with sender 12. KX::stopTalk has no bit of its own, so its row expects the split
    // alone.
    return {
        {"SenderAndPosition", "12:" + kPosition, kPlaced},
        {"EveryMessageKind", "12:" + kEveryMessage, kAll},
        {"EveryMessageKindInReverse",
         "12:KX::stopTransmit{}|KX::freq{32,10000}|KX::startTransmit{45,2000}|KX::position{523.5;87.25;3;1}", kAll},
        {"StopTalk", "7:KX::stopTalk{}", kSplit},
        {"CommaAsDecimalSeparator", "5:KX::position{-1;0,5;2,25;9}", kPlaced},
        {"BothDecimalMarks", "5:KX::position{1.5;2,5;-3,75;4}", kPlaced},
        {"TwoDecimalMarksInOneCoordinate", "5:KX::position{1.5,5;2;3;4}", kSplit},
        {"CommaWithoutFractionDigits", "5:KX::position{1,;2;3;4}", kSplit},
        {"CommaInARadioField", "5:KX::startTransmit{4,5,2000}|KX::freq{4,5,2000}", kSplit},
        {"VoiceLevelOfTwoDigits", "5:KX::position{1;2;3;12}", kSplit},
        {"VoiceLevelOfAnotherScript", "5:KX::position{1;2;3;" + kArabicIndicFive + "}", kPlaced},
        {"VoiceLevelBeyondTheBasicPlane", "5:KX::position{1;2;3;" + kMathematicalZero + "}", kSplit},
        {"CoordinatesOfAnotherScript",
         "5:KX::position{" + kFullwidthFive + "," + kFullwidthFive + ";-" + kDevanagariTwo + ";3;4}", kPlaced},
        {"RadioFieldsOfAnotherScript", "5:KX::startTransmit{" + kArabicIndicFive + ",2000}", kSplit | kStartFound},
        {"ExponentInAPosition", "5:KX::position{1e+06;2;3;1}", kSplit},
        {"PlusInAPosition", "5:KX::position{+1;2;3;1}", kSplit},
        {"LeadingZerosInAPosition", "5:KX::position{007;-00.50;0,0;0}|KX::freq{007,02000}", kPlaced | kFrequencyFound},
        {"NegativeZerosInAPosition", "5:KX::position{-0;-0,0;-0.0;0}", kPlaced},
        {"CoordinateOfHundredsOfDigits", "5:KX::position{" + std::string(300, '9') + ";2;3;4}", kPlaced},
        {"CoordinateBeyondTheFloatRange", "5:KX::position{" + kBeyondFloat + ";-" + kFloatMax + ";3;4}", kPlaced},
        {"FrequencyBeyond32Bits", "5:KX::startTransmit{99999999999,2000}", kSplit | kStartFound},
        {"NegativeFrequency", "5:KX::startTransmit{-45,2000}|KX::freq{-45,2000}", kSplit},
        {"SemicolonInAFrequencyMessage", "5:KX::freq{45;2000}", kSplit},
        {"FirstOccurrenceOfEachKind",
         "5:KX::position{1;2;3;4}|KX::position{5;6;7;8}|KX::startTransmit{1,2}|KX::startTransmit{3,4}|"
         "KX::freq{5,6}|KX::freq{7,8}",
         kPlaced | kStartFound | kFrequencyFound},
        {"BrokenFirstThenGood", "5:KX::position{1;2;3;12}|KX::position{5;6;7;8}|KX::freq{1}|KX::freq{2,3}",
         kPlaced | kFrequencyFound},
        {"OpeningInsideABrokenMessage", "5:KX::freq{KX::freq{1,2}|KX::position{1;KX::position{1;2;3;4}",
         kPlaced | kFrequencyFound},
        {"LowerCaseKeyword", "5:kx::position{1;2;3;1}|KX::Freq{1,2}", kSplit},
        {"StopTransmitWithAnArgument", "5:KX::stopTransmit{1}", kSplit},
        {"StopTransmitCutShort", "5:KX::stopTransmit{", kSplit},
        {"SenderWithLeadingZeros", "007:abc", kSplit},
        {"SenderBeyond16Bits", "65536:x", kSplit},
        {"SenderBeyond32Bits", "4294967308:" + kPosition, kPlaced},
        {"SenderOfHundredsOfDigits", std::string(300, '9') + ":" + kPosition, kPlaced},
        {"TextBeforeTheSender", "x12:abc", kSplit},
        {"NoColon", "12", 0},
        {"NoDigitsBeforeTheColon", "abc:" + kPosition, kPositionFound},
        {"ColonFirst", ":12:" + kPosition, kPlaced},
        {"LetterBetweenDigitsAndColon", "12a:b", 0},
        {"SenderOfAnotherScript", kArabicIndicFive + kArabicIndicFive + ":x|1" + kDevanagariTwo + ":y", 0},
        {"PayloadWithLineBreaks", "12:a\nb\r\n" + kPosition + "\n", kPlaced},
        {"PayloadWithColons", "12:a:b:" + kPosition, kPlaced},
        {"EmptyPayload", "12:", kSplit},
        {"EmptyText", "", 0},
        {"NulInThePayload", withNul("5:KX::position{10;0;0;2}", "|KX::startTransmit{0,2000}"), kPlaced | kStartFound},
        {"NulInsideThePosition", withNul("5:KX::posi", "tion{10;0;0;2}"), kSplit},
        {"NulBeforeTheSender", withNul("", "5:" + kPosition), kPlaced},
        {"Latin1BytesAround", "5:\xE9\xFF\x80 " + kPosition + "\xA0|KX::startTransmit{0,2000}\xFE",
         kPlaced | kStartFound},
        {"Latin1BytesInsideThePosition", "5:KX::position{10;0\xB2;0;2}", kSplit},
        {"BrokenUtf8InsideTheMessages", "5:KX::position{10;0;0;2\xC3}|KX::freq{1\xE2\x80,2}", kSplit},
        {"OverlongDigitInAFrequency", "5:KX::freq{1\xC0\xB1,2}", kSplit},
        {"ByteOrderMarkBeforeTheSender", kByteOrderMark + "12:" + kByteOrderMark + kPosition, kPlaced},
        {"MiBOfTextBeforeThePosition", "5:" + repeated("lorem ipsum KX:: {1;2} 0123456789 ", 32768) + kPosition,
         kPlaced},
        {"ThousandNearMissMessages",
         "5:" +
             repeated("KX::position{100.5;200.25;10;12}|KX::startTransmit{32;10000}|KX::freq{32}|KX::stopTransmit{0}|",
                      250) +
             kPosition,
         kPlaced},
    };
}

class ReadersCommandNearMisses : public ::testing::TestWithParam<CommandCase> {};

// Turns the Qt readings, which are text, into bits. A message kind counts as found when its "no
// ..." phrase is missing, so these phrases must stay the same as those reader_comparison writes;
// if one were reworded there, its bit would be set for every text and the premises would fail.
unsigned foundByQt(const reader_comparison::Readings& read) {
    unsigned found = read.command != "none" ? kSplit : 0;
    found |= read.messages.find("no position") == std::string::npos ? kPositionFound : 0;
    found |= read.messages.find("no start") == std::string::npos ? kStartFound : 0;
    found |= read.messages.find("no freq") == std::string::npos ? kFrequencyFound : 0;
    found |= read.messages.find("no stop") == std::string::npos ? kStopFound : 0;
    return found;
}

TEST_P(ReadersCommandNearMisses, ReadAsTheQtReadersReadThem) {
    const CommandCase& c = GetParam();
    ASSERT_EQ(foundByQt(reader_comparison::qtReadings(fromUtf8(c.bytes))), c.found) << "the row's premise";
    expectAgreementEveryWay(c.bytes);
}

// A lambda stands in for caseName, which takes only NamedText parameters.
INSTANTIATE_TEST_SUITE_P(Commands, ReadersCommandNearMisses, ::testing::ValuesIn(commandCases()),
                         [](const ::testing::TestParamInfo<CommandCase>& info) { return info.param.name; });

// A text that is a number by itself is read more freely than a record's field: spaces around it, a
// plus, an exponent, a comma for the point, and a point with digits on one side only are all
// accepted. U+2212 counts as a minus here, though not in a record. Digits of other scripts, words
// such as "inf" and hexadecimal are not read.
std::vector<NamedText> numberCases() {
    // "found" here: the Qt reader reads a coordinate other than +0 from the text.
    return {
        {"Zero", "0", false},
        {"Plain", "45", true},
        {"LeadingZeros", "007", true},
        {"NegativeZero", "-0", true},
        {"LargestInt", "2147483647", true},
        {"BeyondInt", "2147483648", true},
        {"SmallestInt", "-2147483648", true},
        {"BelowInt", "-2147483649", true},
        {"LargestClientId", "65535", true},
        {"BeyondClientId", "65536", true},
        {"PlusSign", "+5", true},
        {"SpacesAround", " 5 ", true},
        {"ControlSpacesAround", "\t\r\n5\x0B\x0C", true},
        {"UnicodeSpacesAround", kNoBreakSpace + "5" + kIdeographicSpace + "\xE2\x80\xA8", true},
        {"NextLineAround", kNextLine + "5" + kNextLine, true},
        {"SpaceInside", "5 5", false},
        {"MinusSignOfUnicode", kMinusSign + "5", true},
        {"TwoSigns", "+-5", false},
        {"TwoMinusSigns", "--5", false},
        {"SignAfter", "5-", false},
        {"SignAlone", "+", false},
        {"Exponent", "1e5", true},
        {"UpperCaseExponent", "1E5", true},
        {"SignedExponent", "2.5e-3", true},
        {"ExponentWithoutDigits", "1e", false},
        {"ExponentAlone", "e5", false},
        {"ExponentOfManyZeros", "1e" + std::string(40, '0') + "5", true},
        {"PointWithoutFractionDigits", "5.", true},
        {"PointWithoutWholeDigits", ".5", true},
        {"PointWithoutDigitsThenExponent", "5.e3", true},
        {"MinusThenPoint", "-.5", true},
        {"PointAlone", ".", false},
        {"Empty", "", false},
        {"SpacesOnly", "  ", false},
        {"CommaAsDecimalPoint", "5,5", true},
        {"TwoCommas", "5,5,5", false},
        {"CommaAndPoint", "5,5.5", false},
        {"ExponentBeyondDouble", "1e400", false},
        {"ExponentBelowDouble", "1e-400", false},
        {"NegativeExponentBelowDouble", "-1e-400", false},
        {"NegativeSubnormalDouble", "-1e-310", true},
        {"NegativeZeroWithExponent", "-0e5", true},
        {"Infinity", "inf", false},
        {"NegativeInfinity", "-inf", false},
        {"NotANumber", "nan", false},
        {"UpperCaseInfinity", "INF", false},
        {"InfinitySpelledOut", "infinity", false},
        {"Hexadecimal", "0x10", false},
        {"DigitOfAnotherScript", kArabicIndicFive, false},
        {"DigitOfAnotherScriptAfterAsciiDigits", "5" + kArabicIndicFive, false},
        {"FullwidthDigit", kFullwidthFive, false},
        {"FloatLimit", kFloatMax, true},
        {"NegativeFloatLimit", "-" + kFloatMax, true},
        {"BeyondTheFloatRange", kBeyondFloat, false},
        {"JustBelowHalfAStepBeyond", kJustBelowBeyondFloat, false},
        {"FloatLimitWithExponent", "3.4028234e38", true},
        {"BeyondTheFloatRangeWithExponent", "3.4028235e38", false},
        {"SmallestFloatStep", "1.4e-45", true},
        {"BelowHalfTheSmallestFloatStep", "7e-46", false},
        {"ManyDigits", std::string(400, '1') + "e-390", true},
        {"NulAfter", withNul("5", ""), false},
        {"NulBefore", withNul("", "5"), false},
        {"ByteOrderMarkInside", "5" + kByteOrderMark, false},
        {"BrokenUtf8After", "5\xC3", false},
        {"OverlongSpaceBefore", std::string("\xC0\xA0") + "5", false},
    };
}

class ReadersNumberNearMisses : public ::testing::TestWithParam<NamedText> {};

TEST_P(ReadersNumberNearMisses, ReadAsTheQtReaderReadsThem) {
    const NamedText& c = GetParam();
    const float qt = qt_readers::readCoordinate(fromUtf8(c.bytes));
    // The sign bit needs its own test because -0.0f equals 0.0f: for "-0" the first half is false
    // and the second true. The flag cannot tell "0" from an unreadable text, since both give +0;
    // rows of either sort carry false.
    ASSERT_EQ(qt != 0.0f || std::signbit(qt), c.found) << "the row's premise";
    expectAgreementEveryWay(c.bytes);
}

INSTANTIATE_TEST_SUITE_P(Numbers, ReadersNumberNearMisses, ::testing::ValuesIn(numberCases()), caseName);

// The clipboard's text is UTF-16, which can hold what UTF-8 cannot: a lone surrogate.
struct Utf16Case {
    std::string name;
    // Held as a QString from the start, since a detour through UTF-8 would not bring a lone
    // surrogate back.
    QString text;
    // Whether the Qt reader finds a record, as in the record rows.
    bool found;
};

// Prints the name alone: a lone surrogate has no valid UTF-8 form that could go to the log.
void PrintTo(const Utf16Case& c, std::ostream* out) {
    *out << c.name;
}

std::vector<Utf16Case> utf16Cases() {
    const QString plain = QString::fromStdString(kRecord);
    const QString highSurrogate(QChar(0xD800));
    const QString lowSurrogate(QChar(0xDC00));
    // fromUcs4 makes the surrogate pair D835 DFCE from the one code point: 0x1D7CE - 0x10000 =
    // 0xD7CE, whose upper ten bits are 0x35 and lower ten 0x3CE. The string therefore has a size
    // of 2.
    const QString mathematicalZero = QString::fromUcs4(U"\U0001D7CE");
    // The opening "[brix_ts3](" takes places 0 to 10 and the first field's "5" place 11, so
    // inserting at 12 puts the character straight after that digit and before the semicolon. In
    // the pair's row, plain.left(20) appends a record cut off inside its second field, which must
    // not count as a match either.
    return {
        {"LoneSurrogatesAround", highSurrogate + plain + lowSurrogate, true},
        {"LoneSurrogateInside", QString::fromStdString(record("5", "6", "7", "8")).insert(12, highSurrogate), false},
        {"SurrogatePairDigit", "[brix_ts3](" + mathematicalZero + ";0;0;0){1;2;3;4}[/brix_ts3]" + plain.left(20),
         false},
        {"ByteOrderMarkCharacterBefore", QString(QChar(0xFEFF)) + plain, true},
        {"ReplacementCharacterInside", QString::fromStdString(record("5", "6", "7", "8")).insert(12, QChar(0xFFFD)),
         false},
    };
}

class ReadersClipboardUtf16 : public ::testing::TestWithParam<Utf16Case> {};

TEST_P(ReadersClipboardUtf16, ReadAsTheQtReaderReadsThem) {
    const Utf16Case& c = GetParam();
    ASSERT_EQ(reader_comparison::qtReadings(c.text).record != "none", c.found) << "the row's premise";
    // Only the clipboard way applies, because the byte commands cannot carry these texts
    // unchanged.
    EXPECT_TRUE(compareOnClipboard(c.text).empty()) << joined(compareOnClipboard(c.text));
}

INSTANTIATE_TEST_SUITE_P(Clipboard, ReadersClipboardUtf16, ::testing::ValuesIn(utf16Cases()),
                         [](const ::testing::TestParamInfo<Utf16Case>& info) { return info.param.name; });

// A byte order mark opening a number text: the Qt readers given QString::fromUtf8 never see
// it (the decoder drops it) and read the number after it; as a character, U+FEFF, it is no
// space, and the Qt readers given the clipboard's QString read 0. The plain readers read the
// text as it is, mark included: 0.
TEST(ReadersChosenOverQt, AByteOrderMarkOpeningANumberIsReadAsACharacterNotDropped) {
    const std::string bytes = kByteOrderMark + "5";
    EXPECT_EQ(readers::readInt(bytes), 0);
    EXPECT_EQ(readers::readClientId(bytes), 0);
    EXPECT_EQ(readers::readCoordinate(bytes), 0.0f);
    // The mark is built as a character and joined to the "5", so no decoder runs and nothing is
    // dropped.
    EXPECT_EQ(qt_readers::readInt(QString(QChar(0xFEFF)) + "5"), 0) << "the clipboard's reading";
    EXPECT_EQ(qt_readers::readInt(fromUtf8(bytes)), 5) << "fromUtf8's reading";
    // As clipboard text the mark reaches both sets of readers as a character, so they agree here;
    // the difference above arises only in decoding the bytes.
    EXPECT_TRUE(compareOnClipboard(QString(QChar(0xFEFF)) + "5").empty());
}

// Interface 8's commands are Latin-1: the module turns them into UTF-8 before reading, as
// QString::fromLatin1 turned them into characters.
TEST(ReadersLatin1Commands, EveryByteBecomesTheCharacterOfItsNumber) {
    const auto converted = [](const std::string& latin1) {
        // The storage starts with old content, so a conversion that appended to it instead of
        // replacing it would show in the result. The result is copied into a new string while
        // storage is still alive, in case it refers into it.
        std::string storage = "left over";
        return std::string(latin1AsUtf8(latin1, &storage));
    };
    std::string everyByte;
    for (int byte = 0; byte < 256; ++byte) {
        const std::string one(1, static_cast<char>(byte));
        // The explicit length of 1 keeps byte 0 from being taken as the end of the text. Bytes
        // below 0x80 stay single and the others become two, such as E9 to C3 A9.
        const QByteArray expected = QString::fromLatin1(one.data(), 1).toUtf8();
        EXPECT_EQ(converted(one), expected.toStdString()) << "byte " << byte;
        everyByte += one;
    }
    // All 256 in one text check that the bytes are joined up rightly as well: 128 single bytes and
    // 128 pairs make 384.
    const QByteArray expected = QString::fromLatin1(everyByte.data(), static_cast<int>(everyByte.size())).toUtf8();
    EXPECT_EQ(converted(everyByte), expected.toStdString());
    EXPECT_EQ(converted(""), "");
    // Plain ASCII, the usual command, must come back unchanged.
    EXPECT_EQ(converted("12:KX::stopTalk{}"), "12:KX::stopTalk{}");
}

TEST(ReadersUnicodeClasses, DecimalDigitsAndSpacesAreThoseOfQtInTheBasicPlane) {
    // Checks every code point and not a sample, since the plain readers carry their own classes of
    // digits and spaces, and one missing or extra character would make them differ from Qt.
    for (uint32_t c = 0; c <= 0xFFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) {
            continue;  // no character: UTF-8 cannot hold it
        }
        const QByteArray encoded = QString(QChar(static_cast<ushort>(c))).toUtf8();
        const std::string_view bytes(encoded.constData(), static_cast<size_t>(encoded.size()));
        // The functions return a length in bytes, 0 for no match, so the expected value is the
        // whole encoding or nothing: 2 for U+0665, 3 for U+FF15, 0 for the letter A.
        const size_t digit = QChar(static_cast<ushort>(c)).isDigit() ? bytes.size() : 0;
        const size_t space = QChar(static_cast<ushort>(c)).isSpace() ? bytes.size() : 0;
        ASSERT_EQ(readers::decimalDigitLength(bytes, 0), digit) << std::hex << c;
        ASSERT_EQ(readers::leadingSpaceLength(bytes), space) << std::hex << c;
        ASSERT_EQ(readers::trailingSpaceLength(bytes), space) << std::hex << c;
        // With an "x" in front, the backward search has to find where the last character begins
        // and must not count the byte before it.
        ASSERT_EQ(readers::trailingSpaceLength("x" + std::string(bytes)), space) << std::hex << c;
    }
}

TEST(ReadersUnicodeClasses, OnlyTheShortestValidEncodingIsADigitOrASpace) {
    // A decoder that did not check its input would take some of these for digits: C0 B0 carries
    // the bits of 0x30, the digit 0. Qt's decoder puts U+FFFD in their place, so the plain readers
    // have to refuse them too.
    const std::string notOne[] = {
        "\xC0\xB0",          // "0", overlong
        "\xE0\x80\xB0",      // "0", overlong in three bytes
        "\xE0\x81\xA0",      // U+0060 overlong
        "\xC1\xA0",          // a space, overlong
        "\xED\xA0\x80",      // a surrogate
        "\xD9",              // U+0665 cut short
        "\xEF\xBC",          // U+FF15 cut short
        "\xEF\x95\xBC",      // its bytes out of order
        "\xF0\x9D\x9F\x8E",  // U+1D7CE, beyond the Basic Plane
        "\x80",
        "\xFF",
    };
    for (const std::string& bytes : notOne) {
        EXPECT_EQ(readers::decimalDigitLength(bytes, 0), 0u) << escaped(bytes);
        EXPECT_EQ(readers::leadingSpaceLength(bytes), 0u) << escaped(bytes);
        EXPECT_EQ(readers::trailingSpaceLength(bytes), 0u) << escaped(bytes);
        // The same bytes are also tried through the whole readers, behind a good digit in a
        // record's first field and then at the end of a bare number.
        expectAgreementEveryWay(record("1" + bytes, "2", "3", "4"));
        expectAgreementEveryWay("5" + bytes);
    }
    // Two valid encodings as a counterpart, so that functions returning 0 for everything would not
    // pass.
    EXPECT_EQ(readers::decimalDigitLength("\xEF\xBC\x95", 0), 3u);
    EXPECT_EQ(readers::trailingSpaceLength("5\xE3\x80\x80"), 3u);
}

// Every character of the Basic Plane (lone surrogates too: the clipboard's text may hold
// them) in a digit's place, in a separator's and around a number.
TEST(ReadersAgreeWithQt, OnEveryCharacterOfTheBasicPlaneInEveryRole) {
    for (uint32_t unit = 0; unit <= 0xFFFF; ++unit) {
        const QString c(QChar(static_cast<ushort>(unit)));
        // One character is tried in many roles at once. With "7" the first text is a good record
        // and the second holds a position and a frequency, but its last message stays open. With
        // "." the record's second field becomes "2.5", and with "}" the closing KX::stopTransmit{}
        // becomes complete. The last three texts put the character before, inside and after a
        // number.
        const QString texts[] = {
            "[brix_ts3](" + c + "1;2" + c + "5;3;4){5;6;7;" + c + "}[/brix_ts3]",
            "1" + c + ":KX::position{1" + c + "5;2;3;" + c + "}|KX::freq{" + c + ",2}|KX::stopTransmit{" + c,
            c + "5",
            "5" + c + "5",
            "-5" + c,
        };
        for (const QString& text : texts) {
            const std::vector<std::string> disagreements = compareOnClipboard(text);
            ASSERT_TRUE(disagreements.empty()) << "U+" << std::hex << unit << joined(disagreements);
        }
    }
}

// Short texts, since each one is compared for 256 values at every place. Not all of them match as
// they stand: the record with "1,5" becomes good when its comma is replaced by a point, so the
// sweep also crosses from no match to match.
std::vector<std::string> byteSweepSeeds() {
    return {kRecord, record("-0.5", "1,5", "3", "0"), "12:" + kEveryMessage, "5:KX::position{1,5;2;3;4}", " -5.5e1 "};
}

// Each byte value put in place of, and inserted before, every byte of a record and a command.
TEST(ReadersAgreeWithQt, OnEveryByteAtEveryPlaceOfARecordAndACommand) {
    for (const std::string& seed : byteSweepSeeds()) {
        // Runs one past the last byte so that a byte is also inserted at the very end. There is
        // nothing to replace there, and the second text is then the seed itself.
        for (size_t at = 0; at <= seed.size(); ++at) {
            for (int byte = 0; byte < 256; ++byte) {
                std::string inserted = seed;
                // The overload with a count and a character is used because it inserts a NUL like
                // any other byte.
                inserted.insert(at, 1, static_cast<char>(byte));
                std::string replaced = seed;
                if (at < seed.size()) {
                    replaced[at] = static_cast<char>(byte);
                }
                for (const std::string& text : {inserted, replaced}) {
                    const std::vector<std::string> asUtf8 = compareOnUtf8(text);
                    ASSERT_TRUE(asUtf8.empty()) << "as UTF-8, " << escaped(text) << joined(asUtf8);
                    const std::vector<std::string> asLatin1 = compareOnLatin1(text);
                    ASSERT_TRUE(asLatin1.empty()) << "as Latin-1, " << escaped(text) << joined(asLatin1);
                }
            }
        }
    }
}

// Random edits of records and commands, from a fixed seed: inserted tokens of the grammar and
// of its near misses, deleted, repeated and overwritten stretches.
class Mutator {
public:
    // The same seed gives the same sequence of draws, so a failure comes back when the test is run
    // again. All methods draw from the one generator: an added draw, or a call moved to another
    // place, changes every text after it.
    explicit Mutator(uint32_t seed) : random_(seed) {}

    // A number from 0 to n - 1, or 0 when n is 0, which also avoids a division by zero and draws
    // nothing. The remainder is used instead of a standard distribution because the standard fixes
    // what mt19937 produces but not how a distribution maps it. Its slight unevenness does not
    // matter for choosing edits.
    size_t below(size_t n) { return n == 0 ? 0 : random_() % n; }

    std::string token() {
        // Pieces a few bytes long bring whole tags, limits and odd encodings into a text, which
        // single random bytes would hardly ever form. Adding or moving an entry changes which
        // texts the fixed seed leads to.
        static const std::vector<std::string> tokens = {
            "[brix_ts3](",
            "[/brix_ts3]",
            "}[/brix_ts3]",
            "){",
            "(",
            ")",
            "{",
            "}",
            "[",
            "]",
            ";",
            ",",
            ".",
            "-",
            "+",
            ":",
            "|",
            "KX::",
            "KX::position{",
            "KX::startTransmit{",
            "KX::freq{",
            "KX::stopTransmit{}",
            "KX::stopTalk{}",
            "0",
            "7",
            "00",
            "007",
            "52.5",
            "-7.25",
            "2147483647",
            "2147483648",
            "4294967296",
            "65535",
            "65536",
            kFloatMax,
            kBeyondFloat,
            kJustBelowBeyondFloat,
            std::string(40, '9'),
            "0." + std::string(330, '0') + "1",
            "e",
            "E",
            "e-",
            " ",
            "\t",
            "\n",
            "\r\n",
            kNoBreakSpace,
            kIdeographicSpace,
            kNextLine,
            kArabicIndicFive,
            kFullwidthFive,
            kDevanagariTwo,
            kMathematicalZero,
            kMinusSign,
            kByteOrderMark,
            "\xEF\xBF\xBD",
            std::string(1, '\0'),
            "\x80",
            "\xC0\xB0",
            "\xE0\x80\xB0",
            "\xED\xA0\x80",
            "\xFF",
            "\xC3",
            "\xE2\x80",
            "\xF4\x90\x80\x80",
            "\xE9",
            "\xB2",
        };
        return tokens[below(tokens.size())];
    }

    std::string mutated(std::string text) {
        // One to four edits, each made to the result of the one before, so a later edit can break
        // up a token that an earlier one inserted.
        const size_t edits = 1 + below(4);
        for (size_t i = 0; i < edits; ++i) {
            edit(&text);
        }
        return text;
    }

    // Characters only UTF-16 holds (lone surrogates) and others of interest, put anywhere.
    QString withUtf16Characters(QString text) {
        static const ushort units[] = {0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0xFEFF, 0xFFFD, 0x0665, 0xFF15, 0x2212, 0x3000};
        // Makes 0, 1 or 2 insertions, so about a third of the texts pass through unaltered.
        const size_t inserts = below(3);
        for (size_t i = 0; i < inserts; ++i) {
            // The 1 added to the size allows the place after the last character, and gives 0 for
            // an empty text.
            text.insert(static_cast<int>(below(static_cast<size_t>(text.size()) + 1)),
                        QChar(units[below(sizeof units / sizeof units[0])]));
        }
        return text;
    }

private:
    void edit(std::string* text) {
        // The place may be the end of the text, so that edits can extend it and an empty text can
        // be edited at all.
        const size_t at = below(text->size() + 1);
        // A stretch of 1 to 8 bytes, cut to what is left: in a text of 10 bytes, at place 8, it is
        // at most 2. At the end it is 0; erasing and repeating then change nothing, and replacing
        // turns into an insertion.
        const size_t length = std::min(below(8) + 1, text->size() - at);
        // Insertion has two of the six cases, so about a third of the edits insert a token and the
        // other four kinds share the rest equally.
        switch (below(6)) {
            case 0:
            case 1:
                text->insert(at, token());
                break;
            case 2:
                text->erase(at, length);
                break;
            case 3:
                text->replace(at, length, token());
                break;
            case 4:
                // substr returns a copy, so the text is not read from while it is being changed.
                text->insert(at, text->substr(at, length));
                break;
            default:
                // At the end of the text there is no byte to overwrite; that place belongs to the
                // string's terminator, which must not be given another value.
                if (at < text->size()) {
                    (*text)[at] = static_cast<char>(below(256));
                }
                break;
        }
    }

    std::mt19937 random_;
};

// Each of these matches before it is edited, so that one to four edits often leave a near miss and
// not mere noise. The last starts out at the limits: the largest float in the position and 2^31,
// one more than an int holds, in the radio message.
std::vector<std::string> mutationSeeds() {
    return {
        kRecord,
        "state " + record("0", "0", "0", "90", "45", "32", "3", "1") + " end",
        record("-0.5", "1", "2", "3") + record("4", "5", "6", "7"),
        "12:" + kEveryMessage,
        "5:KX::position{1,5;-2;3;4}|KX::freq{7,10000}",
        "7:KX::stopTalk{}",
        "90:KX::position{" + kFloatMax + ";0;0;9}|KX::startTransmit{2147483648,2000}",
    };
}

TEST(ReadersAgreeWithQt, OnRandomMutationsFromAFixedSeed) {
    Mutator mutator(20240917);
    const std::vector<std::string> seeds = mutationSeeds();
    const int kTexts = 60000;
    for (int i = 0; i < kTexts; ++i) {
        std::string text = seeds[mutator.below(seeds.size())];
        // One text in four gets a second seed behind the first, which puts a record behind a
        // command, or two commands in one text.
        if (mutator.below(4) == 0) {
            text += seeds[mutator.below(seeds.size())];
        }
        text = mutator.mutated(text);
        const std::vector<std::string> asUtf8 = compareOnUtf8(text);
        // Stops at the first disagreement. The text's number and escaped bytes in the message are
        // enough to make a row of it in one of the tables above.
        ASSERT_TRUE(asUtf8.empty()) << "text " << i << " as UTF-8, " << escaped(text) << joined(asUtf8);
        const std::vector<std::string> asLatin1 = compareOnLatin1(text);
        ASSERT_TRUE(asLatin1.empty()) << "text " << i << " as Latin-1, " << escaped(text) << joined(asLatin1);
        // These insertions draw from the same generator as the edits, so this call also affects
        // the next text and has to stay inside the loop's order.
        const QString clipboard = mutator.withUtf16Characters(fromUtf8(text));
        const std::vector<std::string> asClipboard = compareOnClipboard(clipboard);
        ASSERT_TRUE(asClipboard.empty()) << "text " << i << " as clipboard text, " << escaped(text)
                                         << joined(asClipboard);
    }
}

TEST(ReadersAgreeWithQt, OnRandomNumberTextsFromAFixedSeed) {
    // Pieces that join up into numbers at the edges: "1", "e" and "310" make a number too large
    // for a double, and "9", "e" and "38" make one that fits a double but not a float. Signs,
    // marks and spaces often land where they do not belong.
    static const std::vector<std::string> pieces = {
        "0",
        "1",
        "5",
        "9",
        "00",
        "123",
        "2147483647",
        "2147483648",
        "65535",
        "65536",
        "-",
        "+",
        kMinusSign,
        ".",
        ",",
        "e",
        "E",
        " ",
        "\t",
        kNoBreakSpace,
        kIdeographicSpace,
        kNextLine,
        kArabicIndicFive,
        kFullwidthFive,
        "x",
        std::string(1, '\0'),
        "inf",
        "nan",
        "400",
        "310",
        "45",
        "38",
        std::string(20, '0'),
        std::string(25, '9'),
        kFloatMax,
        kBeyondFloat,
        kByteOrderMark,
        "\xC3",
    };
    // A generator of its own, so changes to the Mutator leave these texts as they are.
    std::mt19937 random(777);
    const int kTexts = 50000;
    for (int i = 0; i < kTexts; ++i) {
        std::string text;
        // One to six pieces, so the text is never empty; the empty number is a row of numberCases.
        const size_t count = 1 + random() % 6;
        for (size_t p = 0; p < count; ++p) {
            text += pieces[random() % pieces.size()];
        }
        const std::vector<std::string> asUtf8 = compareOnUtf8(text);
        ASSERT_TRUE(asUtf8.empty()) << "text " << i << " as UTF-8, " << escaped(text) << joined(asUtf8);
        const std::vector<std::string> asClipboard = compareOnClipboard(fromUtf8(text));
        ASSERT_TRUE(asClipboard.empty()) << "text " << i << " as clipboard text, " << escaped(text)
                                         << joined(asClipboard);
    }
}

// The fastest of a few runs, in microseconds.
template <typename Read>
double fastestMicroseconds(Read read) {
    // The smallest time is kept because other work on the machine can only make a run longer. The
    // start value is far above any real run, so the first run always replaces it.
    double fastest = 1e30;
    for (int run = 0; run < 5; ++run) {
        // A steady clock, so that setting the system's time during a run cannot spoil the
        // difference.
        const auto start = std::chrono::steady_clock::now();
        read();
        const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
        fastest = std::min(fastest, took.count());
    }
    return fastest;
}

// How long the largest bad clipboard and command take, printed for a reader to see: timing
// is no pass or fail on a shared machine. The readings themselves are checked.
TEST(ReadersTiming, MiBOfNearMissRecordsThenARecordAndAThousandMessages) {
    // Wrong only in the last field, where "x" stands for a digit, so a reader goes through nearly
    // the whole candidate before it can give it up.
    const std::string nearMiss = "[brix_ts3](100.5;200.25;10;45){45;32;5;x}[/brix_ts3]\n";
    const size_t kMiB = 1 << 20;
    // The near miss is 53 bytes long, so 1048576 / 53 gives 19784 copies, and the good record
    // comes after all of them.
    const std::string clipboard = repeated(nearMiss, kMiB / nearMiss.size()) + kRecord;
    // A tag followed by a field that never ends. No record is in it; it shows what a reader spends
    // on one very long run of digits.
    const std::string digits = "[brix_ts3](" + std::string(kMiB, '7');
    // 250 rounds of four messages, each wrong in one respect: two digits in the last field, a
    // semicolon for the comma, a single field, an argument where none belongs. Only the position
    // at the end counts.
    const std::string command = "5:" +
                                repeated(
                                    "KX::position{100.5;200.25;10;12}|KX::startTransmit{32;10000}|"
                                    "KX::freq{32}|KX::stopTransmit{0}|",
                                    250) +
                                kPosition;
    // Compares the results before anything is timed, so the times printed below belong to readings
    // that agree.
    for (const std::string* text : {&clipboard, &digits, &command}) {
        const std::vector<std::string> disagreements = compareOnUtf8(*text);
        ASSERT_TRUE(disagreements.empty()) << joined(disagreements);
    }
    ASSERT_TRUE(readers::findGameRecord(clipboard).has_value());

    // Converted outside the timed runs, so the Qt times do not include decoding into UTF-16.
    const QString qtClipboard = fromUtf8(clipboard);
    const QString qtCommand = fromUtf8(command);
    bool found = false;
    // The result is stored in a variable outside the lambda, so the timed call has an effect and
    // cannot be dropped as unused.
    const double plainRecordUs = fastestMicroseconds([&] { found = readers::findGameRecord(clipboard).has_value(); });
    const double plainDigitsUs = fastestMicroseconds([&] { found = readers::findGameRecord(digits).has_value(); });
    const double plainCommandUs = fastestMicroseconds([&] {
        const std::optional<readers::Command> split = readers::splitCommand(command);
        // A command that does not split gives empty messages, and found then becomes false.
        const readers::Messages messages = split ? readers::readMessages(split->payload) : readers::Messages();
        // True only if the position at the end is found and none of the near misses is taken for a
        // message.
        found = messages.position && !messages.stopTransmit && !messages.startTransmit && !messages.frequency;
    });
    // Concerns the command, the last reading to set found; the run over the digits has left it
    // false in between. The record in the clipboard's text was asserted above.
    EXPECT_TRUE(found);
    qt_readers::GameRecord record;
    const double qtRecordUs = fastestMicroseconds([&] { found = qt_readers::findGameRecord(qtClipboard, &record); });
    const double qtCommandUs = fastestMicroseconds([&] {
        // Fresh results for each run, so that nothing carries over from the one before.
        ClientId sender = 0;
        QString payload;
        qt_readers::Position position;
        qt_readers::RadioAnnouncement announcement;
        found = qt_readers::splitCommand(qtCommand, &sender, &payload) &&
                qt_readers::findPosition(payload, &position) && !qt_readers::hasStopTransmit(payload) &&
                !qt_readers::findStartTransmit(payload, &announcement) &&
                !qt_readers::findFrequency(payload, &announcement);
    });
    EXPECT_TRUE(found);
    std::cout << "1 MiB of near-miss records, then a record: plain " << plainRecordUs << " us, Qt " << qtRecordUs
              << " us\n"
              << "a tag and 1 MiB of digits: plain " << plainDigitsUs << " us\n"
              << "a command of 1000 messages, the position last: plain " << plainCommandUs << " us, Qt " << qtCommandUs
              << " us\n";
    // Also puts the two clipboard times into gtest's XML report as properties of this test, where
    // they can be compared between runs without reading the log.
    RecordProperty("plain_near_miss_clipboard_us", std::to_string(plainRecordUs));
    RecordProperty("qt_near_miss_clipboard_us", std::to_string(qtRecordUs));
}

}  // namespace
