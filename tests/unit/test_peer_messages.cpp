// The peer command wire format as pure functions: coordinate and number texts, the message
// templates, and the receiver's readers.
#include "messages/peer_messages.h"
#include "readers/command_reader.h"
#include "readers/number_reader.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>

namespace {

// Lies in the unnamed namespace, where the templates behind EXPECT_EQ do not find it, so positions
// are compared with == inside EXPECT_TRUE. The comparison is exact, except that 0 equals -0.
bool operator==(const Vector3& a, const Vector3& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// The reference: printf's "%g" in the C locale.
std::string printfG(float value) {
    // Copied into a string because the next setlocale call may overwrite the text the returned
    // pointer refers to. The locale belongs to the whole process, so it is put back before
    // returning.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    std::setlocale(LC_NUMERIC, "C");
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(value));
    std::setlocale(LC_NUMERIC, previous.c_str());
    return buffer;
}

struct CoordinateCase {
    float value;
    const char* expected;
};

// Six significant digits are kept and an exponent is written out as zeros: 1234567 rounds to
// 1.23457e+06 and becomes 1234570, and 999999.5 rounds up to 1000000. Below 0.0001 the result is
// "0", without a sign even for negative values. The limit applies after rounding: the float
// nearest 0.0001 lies slightly under it and is still written as 0.0001.
TEST(FormatCoordinate, WritesGeneralFormatWithoutExponent) {
    const CoordinateCase cases[] = {
        {123.4567f, "123.457"},
        {87.25f, "87.25"},
        {25.0f, "25"},
        {-0.5f, "-0.5"},
        {0.0f, "0"},
        {523.5f, "523.5"},
        {999999.0f, "999999"},
        {1e6f, "1000000"},
        {1234567.0f, "1234570"},
        {-2500000.0f, "-2500000"},
        {999999.5f, "1000000"},
        {3.4e38f, "340000000000000000000000000000000000000"},
        {0.0001f, "0.0001"},
        {0.00001f, "0"},
        {-0.00001f, "0"},
        {9.9999e-5f, "0"},
    };
    for (const CoordinateCase& c : cases) {
        EXPECT_EQ(messages::formatCoordinate(c.value), c.expected) << "value " << printfG(c.value);
    }
}

// The exponent is drawn evenly from -4 to 6, so small and large magnitudes get equal shares;
// drawing the value itself would leave hardly any below 1. The fixed seed makes a failure
// repeatable.
TEST(FormatCoordinate, AgreesWithPrintfWhereThatWritesNoExponent) {
    std::mt19937 random(20240611);
    std::uniform_real_distribution<double> exponent(-4.0, 6.0);
    std::uniform_int_distribution<int> sign(0, 1);
    for (int i = 0; i < 20000; ++i) {
        const float value = static_cast<float>((sign(random) ? -1.0 : 1.0) * std::pow(10.0, exponent(random)));
        const std::string expected = printfG(value);
        // A value just under a million can round up to 1e+06, where formatCoordinate writes
        // 1000000 instead, so printf is no reference for it.
        if (expected.find('e') != std::string::npos) {
            continue;
        }
        ASSERT_EQ(messages::formatCoordinate(value), expected) << "value " << expected;
    }
}

TEST(FormatCoordinate, IgnoresTheUserLocale) {
    // Where a locale with a decimal comma is installed, the C library uses it too.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    // Returns null and changes nothing where this locale is not installed; the checks must then
    // hold in the current one.
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    EXPECT_EQ(messages::formatCoordinate(523.5f), "523.5");
    EXPECT_EQ(messages::formatCoordinate(1234567.0f), "1234570");
    EXPECT_EQ(messages::positionMessage(Vector3{-7.25f, 1000.5f, 3.0f}, 1), "KX::position{-7.25;1000.5;3;1}");
    // The reader is checked as well: a conversion that followed a decimal-comma locale would stop
    // at the point and give 1000.
    EXPECT_EQ(readers::readCoordinate("1000.5"), 1000.5f);
    // The checks above are EXPECTs, which carry on after a failure, so the old locale is restored
    // in that case too.
    std::setlocale(LC_ALL, previous.c_str());
}

// A point and a comma both serve as decimal sign. The largest float is still read exactly, with
// either sign, while anything beyond the range gives 0 rather than infinity or the nearest limit.
TEST(ReadNumbers, CoordinatesOutsideSinglePrecisionReadAsZero) {
    const struct {
        const char* text;
        float expected;
    } cases[] = {
        {"523.5", 523.5f},
        {"-7.25", -7.25f},
        {"10,5", 10.5f},
        {"-0,25", -0.25f},
        {"0", 0.0f},
        {"340282346638528859811704183484516925440", FLT_MAX},
        {"-340282346638528859811704183484516925440", -FLT_MAX},
        {"1000000000000000000000000000000000000000", 0.0f},
        {"-1000000000000000000000000000000000000000", 0.0f},
        {"99999999999999999999999999999999999999999999999999999999999999999999", 0.0f},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(readers::readCoordinate(c.text), c.expected) << c.text;
    }
}

// An overflow gives 0, neither the largest value nor a wrapped one, so a caller cannot tell it
// from a written "0". Leading zeros do not make a number octal.
TEST(ReadNumbers, IntegersBeyondTheirTypeReadAsZero) {
    const struct {
        const char* text;
        int expected;
    } ints[] = {
        {"0", 0}, {"45", 45}, {"2147483647", 2147483647}, {"2147483648", 0}, {"99999999999999999999", 0}, {"007", 7},
    };
    for (const auto& c : ints) {
        EXPECT_EQ(readers::readInt(c.text), c.expected) << c.text;
    }
    // 4294967308 is 2^32 + 12, so a reader that merely dropped the high bits would return client
    // 12. In the same way 65536, one past the 16-bit range, must give 0.
    const struct {
        const char* text;
        ClientId expected;
    } ids[] = {
        {"12", 12}, {"007", 7}, {"65535", 65535}, {"65536", 0}, {"4294967308", 0},
    };
    for (const auto& c : ids) {
        EXPECT_EQ(readers::readClientId(c.text), c.expected) << c.text;
    }
}

// Fields of a position are separated by semicolons and those of radio messages by commas; messages
// are joined with a bar after the "12:" prefix. The last case passes level 12 and expects 9, so
// positionMessage applies the cap itself.
TEST(MessageTemplates, ComposeTheWireTexts) {
    EXPECT_EQ(messages::command(12, messages::positionMessage(Vector3{523.5f, 87.25f, 3.0f}, 1) + "|" +
                                        messages::startTransmitMessage(45, 2000) + "|" +
                                        messages::frequencyMessage(45, 2000)),
              "12:KX::position{523.5;87.25;3;1}|KX::startTransmit{45,2000}|KX::freq{45,2000}");
    EXPECT_EQ(messages::command(7, messages::stopTalkMessage()), "7:KX::stopTalk{}");
    EXPECT_EQ(messages::stopTransmitMessage(), "KX::stopTransmit{}");
    EXPECT_EQ(messages::frequencyMessage(32, 10000), "KX::freq{32,10000}");
    EXPECT_EQ(messages::positionMessage(Vector3{1e6f, 0.00001f, -123.4567f}, 12), "KX::position{1000000;0;-123.457;9}");
}

// The receiver does not recognise a position whose level has two digits, as FindThePositionMessage
// shows with level 12, so an uncapped level would lose the coordinates too.
TEST(MessageTemplates, VoiceLevelIsCappedAtNine) {
    const struct {
        int level;
        int sent;
    } cases[] = {{0, 0}, {1, 1}, {9, 9}, {10, 9}, {12, 9}, {2147483647, 9}};
    for (const auto& c : cases) {
        EXPECT_EQ(messages::sendableVoiceLevel(c.level), c.sent) << c.level;
    }
}

// A position is found whole or not at all: one malformed field, such as an exponent, a plus sign
// or a point without digits after it, discards the message. That is why a sender has to write a
// million as 1000000. Other messages may come before it, and the first of two positions wins.
TEST(ReceiverReaders, FindThePositionMessage) {
    const struct {
        const char* payload;
        bool found;
        float x, y, z;
        int level;
    } cases[] = {
        {"KX::position{523.5;87.25;3;1}", true, 523.5f, 87.25f, 3.0f, 1},
        {"KX::freq{45,2000}|KX::position{-1;0,5;2;9}", true, -1.0f, 0.5f, 2.0f, 9},
        {"KX::position{1;2;3;4}|KX::position{5;6;7;8}", true, 1.0f, 2.0f, 3.0f, 4},
        {"KX::position{1;2;3;12}", false, 0, 0, 0, 0},
        {"KX::position{1e+06;2;3;1}", false, 0, 0, 0, 0},
        {"KX::position{1.;2;3;1}", false, 0, 0, 0, 0},
        {"KX::position{+1;2;3;1}", false, 0, 0, 0, 0},
        {"kx::position{1;2;3;1}", false, 0, 0, 0, 0},
        {"KX::stopTalk{}", false, 0, 0, 0, 0},
        {"", false, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const std::optional<readers::PositionMessage> found = readers::readMessages(c.payload).position;
        // ASSERT ends the test on a mismatch, so the optional is not dereferenced below when it is
        // empty.
        ASSERT_EQ(found.has_value(), c.found) << c.payload;
        if (c.found) {
            EXPECT_TRUE(found->position == (Vector3{c.x, c.y, c.z})) << c.payload;
            EXPECT_EQ(found->voiceLevel, c.level) << c.payload;
        }
    }
}

// Each kind of message is searched for separately, and a repeated one yields its first occurrence:
// 45,2000 and not 32,10000. A stop message counts only with empty braces.
TEST(ReceiverReaders, FindTheRadioMessagesFirstOccurrence) {
    const std::string payload =
        "KX::position{1;2;3;4}|KX::startTransmit{45,2000}|KX::startTransmit{32,10000}|"
        "KX::freq{7,10000}|KX::freq{8,2000}";
    const readers::Messages read = readers::readMessages(payload);
    const std::optional<readers::RadioAnnouncement>& start = read.startTransmit;
    ASSERT_TRUE(start.has_value());
    EXPECT_EQ(start->frequency, 45);
    EXPECT_EQ(start->range, 2000);
    const std::optional<readers::RadioAnnouncement>& frequency = read.frequency;
    ASSERT_TRUE(frequency.has_value());
    EXPECT_EQ(frequency->frequency, 7);
    EXPECT_EQ(frequency->range, 10000);
    EXPECT_FALSE(read.stopTransmit);
    EXPECT_TRUE(readers::readMessages("KX::position{1;2;3;4}|KX::stopTransmit{}").stopTransmit);
    EXPECT_FALSE(readers::readMessages("KX::stopTransmit{1}").stopTransmit);

    // A wrong shape, here a minus sign or a semicolon, means no message. A number of the right
    // shape but too large for an int is different: the message is found, that field reads as 0 and
    // the other keeps its value.
    EXPECT_FALSE(readers::readMessages("KX::startTransmit{-45,2000}").startTransmit.has_value());
    EXPECT_FALSE(readers::readMessages("KX::freq{45;2000}").frequency.has_value());
    const std::optional<readers::RadioAnnouncement> huge =
        readers::readMessages("KX::startTransmit{99999999999,2000}").startTransmit;
    ASSERT_TRUE(huge.has_value());
    EXPECT_EQ(huge->frequency, 0);
    EXPECT_EQ(huge->range, 2000);
}

// The sender is the run of digits right before the first colon that has one, so "x12:abc" gives
// 12. Everything after that colon is payload, including further colons and line breaks, and it may
// be empty. An id beyond the range still splits, with sender 0, while text without a colon does
// not.
TEST(ReceiverReaders, SplitTheCommandAtTheLeftmostSender) {
    const struct {
        const char* command;
        bool split;
        ClientId sender;
        const char* payload;
    } cases[] = {
        {"12:abc", true, 12, "abc"}, {"x12:abc", true, 12, "abc"}, {"007:abc", true, 7, "abc"},
        {"12:", true, 12, ""},       {"12:a:b", true, 12, "a:b"},  {"12:a\nb", true, 12, "a\nb"},
        {"65536:x", true, 0, "x"},   {"abc", false, 0, ""},        {"12", false, 0, ""},
    };
    for (const auto& c : cases) {
        const std::optional<readers::Command> split = readers::splitCommand(c.command);
        ASSERT_EQ(split.has_value(), c.split) << c.command;
        if (c.split) {
            EXPECT_EQ(split->sender, c.sender) << c.command;
            EXPECT_EQ(split->payload, c.payload) << c.command;
        }
    }
}

}  // namespace
