// Records and commands at and beyond every limit: huge texts around them, NUL and non-ASCII
// bytes, numbers of hundreds of digits, values beyond the float and 32-bit ranges, voice levels
// of 10 and more, ranges of 0, a thousand messages in one command, and senders that may not
// speak. Each row gives the host calls the plugin makes for it.
#include "plugin_world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const int kMiB = 1 << 20;
// The largest finite float, written out in full because records and commands carry plain decimal
// digits. The plugin sends back only its first six digits: the broadcast expected in
// CoordinateAtTheFloatLimit is 340282 filled up with zeros.
const std::string kFloatMax = "340282346638528859811704183484516925440";
// Half a unit in the last place above the largest float: rounds to infinity.
const std::string kBeyondFloat = "340282356779733661637539395458142568448";

// Makes text that resembles a record but never is one: the opening tag is followed by a space, and
// the groups hold three and two numbers where a record has four and four. It holds no position
// message either, so the command rows can use it too.
std::string filler(int size) {
    std::string text;
    text.reserve(size);
    while (static_cast<int>(text.size()) < size) {
        text += "lorem ipsum [brix_ts3] (1;2;3) {4;5} 0123456789 ";
    }
    // The loop stops at or past the size, so the last piece is cut. One MiB takes 21846 pieces of
    // 48 characters with 16 left of the last one, so the text ends in "[bri", right in front of
    // whatever is appended.
    text.resize(size);
    return text;
}

// Takes texts instead of numbers so that a row can put digits into a field that no numeric type
// could hold.
std::string record(const std::string& x, const std::string& y, const std::string& z, const std::string& heading,
                   const std::string& shortFrequency, const std::string& longFrequency, const std::string& level,
                   const std::string& key) {
    return "[brix_ts3](" + x + ";" + y + ";" + z + ";" + heading + "){" + shortFrequency + ";" + longFrequency + ";" +
           level + ";" + key + "}[/brix_ts3]";
}

std::string plainRecord() {
    return record("52.5", "-7.25", "3", "0", "1", "2", "1", "0");
}

// Adds no separator, so a part has to bring its own: the thousand-message rows pass parts that
// begin or end with "|".
std::string repeated(const std::string& part, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += part;
    }
    return text;
}

struct InputCase {
    std::string name;
    // UTF-16 units, not bytes, so a row can hold NULs in the middle and even a lone surrogate such
    // as 0xd800.
    QString text;
    std::vector<std::string> calls;
};

// googletest finds this by argument lookup. Without it a failing row would be shown as the raw
// bytes of the struct instead of its name.
void PrintTo(const InputCase& c, std::ostream* out) {
    *out << c.name;
}

// The calls of an applied record that moved the listener to (52.5, -7.25, 3) facing 0, with
// peer 5 known at (0, 10, 0) with voice level 2.
std::vector<std::string> plainRecordApplied() {
    // The voice position is peer minus listener, divided by 3.75: (0 - 52.5, 10 + 7.25, 0 - 3)
    // gives (-14, 4.6, -0.8). The last number of the broadcast is the voice level of the record,
    // here 1, not that of the peer.
    return {"hostConnectionStatus(1)", "hostSet3DPosition(1, 5, (-14, 4.6, -0.8))", "hostOwnClientId(1)",
            "hostSendCommand(1, cmd-17, \"1:KX::position{52.5;-7.25;3;1}\", 0, null)"};
}

// The same with x read as 0.
std::vector<std::string> plainRecordWithXReadAsZero() {
    // With x at 0 the peer is straight ahead, so only the first coordinate and the first number of
    // the broadcast differ from the applied record.
    return {"hostConnectionStatus(1)", "hostSet3DPosition(1, 5, (0, 4.6, -0.8))", "hostOwnClientId(1)",
            "hostSendCommand(1, cmd-17, \"1:KX::position{0;-7.25;3;1}\", 0, null)"};
}

// A clipboard text without a valid record still costs the status query, which comes before the
// text has any effect. There is no move of a voice and no broadcast.
const std::vector<std::string> kIgnored = {"hostConnectionStatus(1)"};

std::vector<InputCase> clipboardCases() {
    // The explicit length keeps both NULs. Without it the literal would end at the first one and
    // the text would be empty.
    const QString withNul = QString::fromLatin1("\0\0", 2);
    // A number too large for its type reads as 0 and does not wrap: heading 4294967386 is 2^32 +
    // 90 but acts as 0, not 90, and frequency 4294967297 is sent as 0, not 1. A value that fits is
    // used in full: heading 2147483647 leaves 127 degrees, which turns (0, 10) into (-sin 127, cos
    // 127) * 10 / 3.75 = (-2.12969, -1.60484). A voice level of 12 fits too, but is broadcast as
    // 9.
    return {
        {"MiBOfTextAroundARecord", QString::fromStdString(filler(kMiB) + plainRecord() + filler(kMiB)),
         plainRecordApplied()},
        {"MiBOfTextWithoutARecord", QString::fromStdString(filler(kMiB)), kIgnored},
        {"MiBOfOpeningTagsBeforeARecord", QString::fromStdString(repeated("[brix_ts3](", kMiB / 11) + plainRecord()),
         plainRecordApplied()},
        {"NulBytesAroundARecord", withNul + QString::fromStdString(plainRecord()) + withNul, plainRecordApplied()},
        {"NulByteInsideARecord", QString::fromLatin1("[brix_ts3](52.5;-7.25;3;0)\0{1;2;1;0}[/brix_ts3]", 45), kIgnored},
        {"NonAsciiAroundARecord",
         QString::fromUtf8("\xc3\xa9\xc3\xbf \xe4\xb8\xad ") + QString::fromStdString(plainRecord()) +
             QString(QChar(0xd800)),
         plainRecordApplied()},
        {"NonAsciiInsideARecord", QString::fromUtf8("[brix_ts3](52.5;-7.25;3;0){1;2;1;0}[/brix_ts3\xc3\xa9]"),
         kIgnored},
        // The readers take every decimal digit of Unicode for a digit; the number rules read only ASCII.
        {"DigitsOfAnotherScriptMatchButReadAsZero",
         QString::fromUtf8("[brix_ts3](\xd9\xa5\xd9\xa2.5;-7.25;3;0){1;2;1;0}[/brix_ts3]"),
         plainRecordWithXReadAsZero()},
        {"CoordinateOfHundredsOfDigits",
         QString::fromStdString(record(std::string(300, '9'), "-7.25", "3", "0", "1", "2", "1", "0")),
         plainRecordWithXReadAsZero()},
        {"FractionOfHundredsOfDigits",
         QString::fromStdString(record("52.5" + std::string(300, '0') + "1", "-7.25", "3", "0", "1", "2", "1", "0")),
         plainRecordApplied()},
        {"CoordinateBeyondTheFloatRange",
         QString::fromStdString(record(kBeyondFloat, "-7.25", "3", "0", "1", "2", "1", "0")),
         plainRecordWithXReadAsZero()},
        {"CoordinateAtTheFloatLimit",
         QString::fromStdString(record("-" + kFloatMax, "-7.25", "3", "0", "1", "2", "1", "0")),
         {"hostConnectionStatus(1)", "hostSet3DPosition(1, 5, (9.0742e+37, 4.6, -0.8))", "hostOwnClientId(1)",
          "hostSendCommand(1, cmd-17, \"1:KX::position{-340282000000000000000000000000000000000;-7.25;3;1}\", 0, "
          "null)"}},
        {"HeadingBeyond32Bits", QString::fromStdString(record("52.5", "-7.25", "3", "4294967386", "1", "2", "1", "0")),
         plainRecordApplied()},
        {"LargestHeading",
         QString::fromStdString(record("0", "0", "0", "2147483647", "1", "2", "1", "0")),
         {"hostConnectionStatus(1)", "hostSet3DPosition(1, 5, (-2.12969, -1.60484, 0))", "hostOwnClientId(1)",
          "hostSendCommand(1, cmd-17, \"1:KX::position{0;0;0;1}\", 0, null)"}},
        {"FrequencyBeyond32Bits",
         QString::fromStdString(record("0", "0", "0", "0", "4294967297", "2", "1", "1")),
         {"hostConnectionStatus(1)", "hostSet3DPosition(1, 5, (0, 2.66667, 0))", "hostSetSelfInt(1, 10, 0)",
          "hostFlushSelf(1)", "hostOwnClientId(1)",
          "hostSendCommand(1, cmd-17, \"1:KX::position{0;0;0;1}|KX::startTransmit{0,2000}|KX::freq{0,2000}\", 0, "
          "null)"}},
        {"LargestFrequency",
         QString::fromStdString(record("0", "0", "0", "0", "1", "2147483647", "1", "2")),
         {"hostConnectionStatus(1)", "hostSet3DPosition(1, 5, (0, 2.66667, 0))", "hostSetSelfInt(1, 10, 0)",
          "hostFlushSelf(1)", "hostOwnClientId(1)",
          "hostSendCommand(1, cmd-17, "
          "\"1:KX::position{0;0;0;1}|KX::startTransmit{2147483647,10000}|KX::freq{2147483647,10000}\", 0, null)"}},
        {"VoiceLevelOfTwelve",
         QString::fromStdString(record("52.5", "-7.25", "3", "0", "1", "2", "12", "0")),
         {"hostConnectionStatus(1)", "hostSet3DPosition(1, 5, (-14, 4.6, -0.8))", "hostOwnClientId(1)",
          "hostSendCommand(1, cmd-17, \"1:KX::position{52.5;-7.25;3;9}\", 0, null)"}},
        {"VoiceLevelBeyond32Bits",
         QString::fromStdString(record("52.5", "-7.25", "3", "0", "1", "2", "2147483648", "0")),
         {"hostConnectionStatus(1)", "hostSet3DPosition(1, 5, (-14, 4.6, -0.8))", "hostOwnClientId(1)",
          "hostSendCommand(1, cmd-17, \"1:KX::position{52.5;-7.25;3;0}\", 0, null)"}},
        {"TransmitStateOfHundredsOfDigits",
         QString::fromStdString(record("52.5", "-7.25", "3", "0", "1", "2", "1", "1" + std::string(300, '0'))),
         plainRecordApplied()},
    };
}

// Listener at the origin facing 0, talking, short radio on 1, long radio on 2; peer 5 known
// at (0, 10, 0).
class ClipboardLimits : public ::testing::TestWithParam<InputCase> {};

TEST_P(ClipboardLimits, RecordIsAppliedAsTheGrammarAndNumberRulesSay) {
    PluginWorld world;
    world.client.setPreprocessor("vad", "false");
    world.addPeer(5, world.gameChannel);
    // The first record also sets up the radios and moves the client into the game channel. Doing
    // that here leaves the record under test with only its own calls.
    world.record(RecordFields{0, 0, 0, 0, 1, 2, 0, 0});
    // While the own client is not talking the broadcast is a stop-talk message, and the rows could
    // not show which coordinates and level were read.
    world.talk(PluginWorld::kOwnId, true);
    world.peerCommand("5:KX::position{0;10;0;2}");
    // Drops the calls of the set-up, so that the comparison below sees only those of the clipboard
    // text.
    world.takeCalls();

    world.writeClipboard(GetParam().text);

    // Compares order and number as well as content, so an additional host call fails the row too.
    EXPECT_EQ(world.takeCalls(), GetParam().calls);
}

// The row names become test names, so they have to be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(AtAndBeyondTheLimits, ClipboardLimits, ::testing::ValuesIn(clipboardCases()),
                         [](const ::testing::TestParamInfo<InputCase>& info) { return info.param.name; });

struct CommandCase {
    std::string name;
    std::string text;  // handed to the plugin as the client does: a zero-terminated text
    std::vector<std::string> calls;
};

void PrintTo(const CommandCase& c, std::ostream* out) {
    *out << c.name;
}

// The three queries that let a sender through. The sequence breaks off early when the sender is
// the own client (after the first) or has channel 0 (after the second). A sender in another
// channel is turned away after the third.
const std::vector<std::string> kAccepted = {"hostOwnClientId(1)", "hostChannelOfClient(1, 5)",
                                            "hostChannelOfClient(1, 1)"};

// The peer is within earshot: unmuted first, then placed at 10 / 3.75 = 2.66667 to the side.
std::vector<std::string> placedNear() {
    return joined({kAccepted, {"hostUnmuteClients(1, [5])", "hostSet3DPosition(1, 5, (2.66667, 0, 0))"}});
}

// The second unmute comes from the radio, which does not look at whether the position has already
// unmuted the peer.
std::vector<std::string> heardOnTheShortRadio() {
    return joined({placedNear(), {"hostUnmuteClients(1, [5])"}});
}

// The answer to an accepted sender whose command holds no valid position: the peer is muted, and
// radio messages in the same command have no effect.
std::vector<std::string> dropped() {
    return joined({kAccepted, {"hostMuteClients(1, [5])"}});
}

// 22 characters, which the NUL rows depend on. With "5:" in front, offset 24 is just behind the
// closing brace and offset 10 splits the word "position". A change of this text has to move both
// offsets.
const std::string kNear = "KX::position{10;0;0;2}";

std::vector<CommandCase> commandCases() {
    // Sender numbers follow the same rule as the other numbers: 65541 is 65536 + 5 but is looked
    // up as client 0, not as peer 5. The first position in a command counts, so 999 later ones at
    // 400 do not push the peer out of earshot, and 999 equal start messages unmute once. Without
    // digits directly before the first colon there is no sender, and not even the own id is asked
    // for.
    return {
        {"MiBAfterAPosition", "5:" + kNear + filler(kMiB), placedNear()},
        {"MiBBeforeAPosition", "5:" + filler(kMiB) + kNear, placedNear()},
        {"MiBWithoutAPosition", "5:" + filler(kMiB), dropped()},
        {"MiBOfDigitsAfterTheColon", "5:" + std::string(kMiB, '7'), dropped()},
        {"NulByteEndsTheCommand", std::string("5:" + kNear + "|KX::startTransmit{0,2000}").insert(24, 1, '\0'),
         placedNear()},
        {"NulByteInsideThePosition", std::string("5:" + kNear).insert(10, 1, '\0'), dropped()},
        {"NonAsciiBytesAround", "5:\xe9\xff\x80 " + kNear + "\xa0|KX::startTransmit{0,2000}\xfe",
         heardOnTheShortRadio()},
        {"NonAsciiBytesInsideThePosition", "5:KX::position{10;0\xb2;0;2}", dropped()},
        {"SenderOfHundredsOfDigits",
         std::string(300, '9') + ":" + kNear,
         {"hostOwnClientId(1)", "hostChannelOfClient(1, 0)"}},
        {"SenderWithHundredsOfLeadingZeros", std::string(300, '0') + "5:" + kNear, placedNear()},
        {"CoordinateOfHundredsOfDigits", "5:KX::position{" + std::string(300, '9') + ";0;0;2}",
         joined({kAccepted, {"hostUnmuteClients(1, [5])", "hostSet3DPosition(1, 5, (0, 0, 0))"}})},
        {"CoordinateBeyondTheFloatRange", "5:KX::position{" + kBeyondFloat + ";0;0;2}",
         joined({kAccepted, {"hostUnmuteClients(1, [5])", "hostSet3DPosition(1, 5, (0, 0, 0))"}})},
        {"CoordinateAtTheFloatLimit", "5:KX::position{" + kFloatMax + ";0;0;2}",
         joined({kAccepted, {"hostMuteClients(1, [5])"}})},
        {"FrequencyBeyond32BitsReadsAsZero", "5:" + kNear + "|KX::startTransmit{4294967296,2000}",
         heardOnTheShortRadio()},
        {"RangeBeyond32BitsReadsAsZero", "5:" + kNear + "|KX::startTransmit{0,4294967296}",
         joined({placedNear(), {"hostMuteClients(1, [5])"}})},
        {"RangeOfZeroIsOutOfReach", "5:" + kNear + "|KX::startTransmit{0,0}",
         joined({placedNear(), {"hostMuteClients(1, [5])"}})},
        {"FrequencyReportWithRangeOfZero", "5:" + kNear + "|KX::freq{0,0}",
         joined({placedNear(), {"hostMuteClients(1, [5])"}})},
        {"VoiceLevelOfTen", "5:KX::position{10;0;0;10}|KX::startTransmit{0,2000}", dropped()},
        {"AThousandStartMessages", "5:" + kNear + repeated("|KX::startTransmit{0,2000}", 999), heardOnTheShortRadio()},
        {"AThousandPositions", "5:" + kNear + repeated("|KX::position{400;0;0;2}", 999), placedNear()},
        {"AThousandMixedMessages",
         "5:" + repeated("KX::freq{9,2000}|KX::stopTransmit{}|KX::startTransmit{9,2000}|", 333) + kNear, placedNear()},
        {"SenderNotInTheChannel",
         "9:" + kNear + "|KX::startTransmit{0,2000}",
         {"hostOwnClientId(1)", "hostChannelOfClient(1, 9)", "hostChannelOfClient(1, 1)"}},
        {"UnknownSender", "77:" + kNear, {"hostOwnClientId(1)", "hostChannelOfClient(1, 77)"}},
        {"SenderClaimsToBeTheOwnClient", "1:" + kNear + "|KX::startTransmit{0,2000}", {"hostOwnClientId(1)"}},
        {"SenderBeyond16Bits", "65541:" + kNear, {"hostOwnClientId(1)", "hostChannelOfClient(1, 0)"}},
        {"MiBOfDigitsWithoutAColon", std::string(kMiB, '5'), {}},
        {"MiBOfDigitRunsWithoutAColon", repeated(std::string(63, '5') + "x", kMiB / 64) + "5" + kNear, {}},
    };
}

// Listener at the origin facing 0; short radio on 0, long radio on 2; peer 5 in the own
// channel, client 9 in another.
class CommandLimits : public ::testing::TestWithParam<CommandCase> {};

TEST_P(CommandLimits, CommandIsDispatchedAsTheFormatAndNumberRulesSay) {
    PluginWorld world;
    world.client.setPreprocessor("vad", "false");
    world.addPeer(5, world.gameChannel);
    world.addPeer(9, world.lobby);
    // The short radio is on 0 so that a frequency read as 0 is seen to match it. The mixed
    // messages use 9, which neither radio is on, and so add no unmute.
    world.record(RecordFields{0, 0, 0, 0, 0, 2, 0, 0});
    world.takeCalls();

    world.peerCommand(GetParam().text);

    EXPECT_EQ(world.takeCalls(), GetParam().calls);
}

INSTANTIATE_TEST_SUITE_P(AtAndBeyondTheLimits, CommandLimits, ::testing::ValuesIn(commandCases()),
                         [](const ::testing::TestParamInfo<CommandCase>& info) { return info.param.name; });

// Regression: listener and peer on opposite sides of the float range put the peer's voice at
// an infinite position when the listener moved.
TEST(FarEndsOfTheWorld, VoicesStayAtFinitePositions) {
    // The calls are not drained in this test, so the loop at the end covers the voice positions of
    // the whole run.
    PluginWorld world;
    world.client.setPreprocessor("vad", "false");
    world.addPeer(5, world.gameChannel);
    world.writeClipboard(QString::fromStdString(record("0", "0", "0", "0", "1", "2", "0", "0")));
    world.peerCommand("5:KX::position{-" + kFloatMax + ";0;0;2}");
    // Now peer minus listener is twice the largest float, which overflows to infinity unless the
    // plugin guards against it. The command after it takes the other path to the same difference,
    // a peer that reports while the listener stands still.
    world.writeClipboard(QString::fromStdString(record(kFloatMax, "0", "0", "0", "1", "2", "0", "0")));
    world.peerCommand("5:KX::position{-" + kFloatMax + ";0;0;9}");

    for (const std::string& call : world.client.callsTo("hostSet3DPosition")) {
        EXPECT_EQ(call.find("inf"), std::string::npos) << call;
        EXPECT_EQ(call.find("nan"), std::string::npos) << call;
    }
    // At such a distance the peer is out of earshot even with voice level 9, so it has to end up
    // muted and not merely unplaced.
    EXPECT_TRUE(world.client.muted(5));
}

}  // namespace
