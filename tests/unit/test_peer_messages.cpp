// The peer command wire format as pure functions: coordinate and number texts, the message
// templates, and the receiver's patterns.
#include "messaging/peer_messages.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>

namespace {

std::string text(const QString& value) {
    return value.toStdString();
}

// The reference: printf's "%g" in the C locale.
std::string printfG(float value) {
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
        EXPECT_EQ(text(messages::formatCoordinate(c.value)), c.expected) << "value " << printfG(c.value);
    }
}

TEST(FormatCoordinate, AgreesWithPrintfWhereThatWritesNoExponent) {
    std::mt19937 random(20240611);
    std::uniform_real_distribution<double> exponent(-4.0, 6.0);
    std::uniform_int_distribution<int> sign(0, 1);
    for (int i = 0; i < 20000; ++i) {
        const float value = static_cast<float>((sign(random) ? -1.0 : 1.0) * std::pow(10.0, exponent(random)));
        const std::string expected = printfG(value);
        if (expected.find('e') != std::string::npos) {
            continue;
        }
        ASSERT_EQ(text(messages::formatCoordinate(value)), expected) << "value " << expected;
    }
}

TEST(FormatCoordinate, IgnoresTheUserLocale) {
    // Where a locale with a decimal comma is installed, the C library uses it too.
    const QLocale previousQtLocale;
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    EXPECT_EQ(text(messages::formatCoordinate(523.5f)), "523.5");
    EXPECT_EQ(text(messages::formatCoordinate(1234567.0f)), "1234570");
    EXPECT_EQ(text(messages::positionMessage(QVector3D(-7.25f, 1000.5f, 3.0f), 1)), "KX::position{-7.25;1000.5;3;1}");
    EXPECT_EQ(messages::readCoordinate("1000.5"), 1000.5f);
    std::setlocale(LC_ALL, previous.c_str());
    QLocale::setDefault(previousQtLocale);
}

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
        EXPECT_EQ(messages::readCoordinate(QString::fromLatin1(c.text)), c.expected) << c.text;
    }
}

TEST(ReadNumbers, IntegersBeyondTheirTypeReadAsZero) {
    const struct {
        const char* text;
        int expected;
    } ints[] = {
        {"0", 0}, {"45", 45}, {"2147483647", 2147483647}, {"2147483648", 0}, {"99999999999999999999", 0}, {"007", 7},
    };
    for (const auto& c : ints) {
        EXPECT_EQ(messages::readInt(QString::fromLatin1(c.text)), c.expected) << c.text;
    }
    const struct {
        const char* text;
        ClientId expected;
    } ids[] = {
        {"12", 12}, {"007", 7}, {"65535", 65535}, {"65536", 0}, {"4294967308", 0},
    };
    for (const auto& c : ids) {
        EXPECT_EQ(messages::readClientId(QString::fromLatin1(c.text)), c.expected) << c.text;
    }
}

TEST(MessageTemplates, ComposeTheWireTexts) {
    EXPECT_EQ(text(messages::command(12, messages::positionMessage(QVector3D(523.5f, 87.25f, 3.0f), 1) + "|" +
                                             messages::startTransmitMessage(45, 2000) + "|" +
                                             messages::frequencyMessage(45, 2000))),
              "12:KX::position{523.5;87.25;3;1}|KX::startTransmit{45,2000}|KX::freq{45,2000}");
    EXPECT_EQ(text(messages::command(7, messages::stopTalkMessage())), "7:KX::stopTalk{}");
    EXPECT_EQ(text(messages::stopTransmitMessage()), "KX::stopTransmit{}");
    EXPECT_EQ(text(messages::frequencyMessage(32, 10000)), "KX::freq{32,10000}");
    EXPECT_EQ(text(messages::positionMessage(QVector3D(1e6f, 0.00001f, -123.4567f), 12)),
              "KX::position{1000000;0;-123.457;9}");
}

TEST(MessageTemplates, VoiceLevelIsCappedAtNine) {
    const struct {
        int level;
        int sent;
    } cases[] = {{0, 0}, {1, 1}, {9, 9}, {10, 9}, {12, 9}, {2147483647, 9}};
    for (const auto& c : cases) {
        EXPECT_EQ(messages::sendableVoiceLevel(c.level), c.sent) << c.level;
    }
}

TEST(ReceiverPatterns, FindThePositionMessage) {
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
        messages::Position found;
        ASSERT_EQ(messages::findPosition(QString::fromLatin1(c.payload), &found), c.found) << c.payload;
        if (c.found) {
            EXPECT_EQ(found.position, QVector3D(c.x, c.y, c.z)) << c.payload;
            EXPECT_EQ(found.voiceLevel, c.level) << c.payload;
        }
    }
}

TEST(ReceiverPatterns, FindTheRadioMessagesFirstOccurrence) {
    const QString payload =
        "KX::position{1;2;3;4}|KX::startTransmit{45,2000}|KX::startTransmit{32,10000}|"
        "KX::freq{7,10000}|KX::freq{8,2000}";
    messages::RadioAnnouncement start;
    ASSERT_TRUE(messages::findStartTransmit(payload, &start));
    EXPECT_EQ(start.frequency, 45);
    EXPECT_EQ(start.range, 2000);
    messages::RadioAnnouncement frequency;
    ASSERT_TRUE(messages::findFrequency(payload, &frequency));
    EXPECT_EQ(frequency.frequency, 7);
    EXPECT_EQ(frequency.range, 10000);
    EXPECT_FALSE(messages::hasStopTransmit(payload));
    EXPECT_TRUE(messages::hasStopTransmit("KX::position{1;2;3;4}|KX::stopTransmit{}"));
    EXPECT_FALSE(messages::hasStopTransmit("KX::stopTransmit{1}"));

    messages::RadioAnnouncement none;
    EXPECT_FALSE(messages::findStartTransmit("KX::startTransmit{-45,2000}", &none));
    EXPECT_FALSE(messages::findFrequency("KX::freq{45;2000}", &none));
    messages::RadioAnnouncement huge;
    ASSERT_TRUE(messages::findStartTransmit("KX::startTransmit{99999999999,2000}", &huge));
    EXPECT_EQ(huge.frequency, 0);
    EXPECT_EQ(huge.range, 2000);
}

TEST(ReceiverPatterns, SplitTheCommandAtTheLeftmostSender) {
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
        ClientId sender = 99;
        QString payload;
        ASSERT_EQ(messages::splitCommand(QString::fromLatin1(c.command), &sender, &payload), c.split) << c.command;
        if (c.split) {
            EXPECT_EQ(sender, c.sender) << c.command;
            EXPECT_EQ(text(payload), c.payload) << c.command;
        }
    }
}

}  // namespace
