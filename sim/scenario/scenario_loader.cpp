/*
 * Turns a JSON scenario file into a checked Scenario, or into error messages that name the file,
 * the field and, where one is known, the line. load() parses the text and hands the root object to
 * read(), which takes channels, players, timeline, duration and traffic in that order, because
 * later parts look up names and times that earlier ones set. A reader that meets a mistake calls
 * fail(), which throws a ScenarioError; the nearest attempt() around it stores the error in
 * errors_, and reading goes on after that piece. Expectations are read through two tables, one of
 * kinds and one of accompanying fields. Once the timeline is sorted, a second pass checks that its
 * events can happen in that order.
 */
#include "scenario/scenario_loader.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace sim {

namespace {

// Checked in readPlayers before the first player is read, so a longer list gives one message and
// leaves timeline and traffic unread.
constexpr int kMaxPlayers = 128;
// A day is 86,400,000 ms, far below what an int holds, so adding kEndMarginMs to the latest event
// time in read() cannot overflow.
constexpr int kMaxTimeMs = 24 * 3600 * 1000;
// Time added after the last event when the file gives no "duration": a timeline whose last event
// ends at 5000 ms makes a scenario of 5500 ms.
constexpr int kEndMarginMs = 500;
constexpr int kMaxDelayMs = 10000;
// 4,194,304. readCommand uses it twice: as the highest "repeat", and as the limit for repeat times
// the length of the text.
constexpr int kMaxCommandBytes = 4 * 1024 * 1024;

// The record fields that a player's "game", a "game" event and a "stream" event share. A key added
// here also needs its branch in readGame, or the loader would accept it and drop its value.
const std::set<QString> kGameKeys = {"position", "heading", "short", "long", "voice", "key"};

// The variables the plugin reads, the only ones a scenario may give a player: any other could
// change what the player's voice client runs (the Wine prefix a bridge starts in, say).
const std::set<QString> kPluginVariables = {"VALDRA_CHANNEL_PATH",    "VALDRA_CHANNEL_PASSWORD",
                                            "VALDRA_SHORT_RADIO_EAR", "VALDRA_SHORT_RADIO_VOLUME",
                                            "VALDRA_LONG_RADIO_EAR",  "VALDRA_LONG_RADIO_VOLUME"};
// The plugin ends a game this long after its last record, and reads its radio settings when the
// next one starts; a change of the settings file must fall in a pause at least this long, with
// room for the records' own lag.
constexpr int kGameEndsAfterMs = 10000;
// Added to the 10,000 ms above, it makes the pause that checkSettingsChange asks for 11,000 ms.
constexpr int kGameEndMarginMs = 1000;

// Each key of a traffic bound that bounds something: whose commands it counts, what of them,
// and whether over the span or in any one second of it.
struct TrafficKey {
    const char* key;
    // Also decides the rule for "player" in readTrafficBounds: a key with true here refuses a
    // "player" beside it, one with false requires it.
    bool server;
    TrafficQuantity quantity;
    bool perSecond;
};
// The table drives the allowed keys, the names listed in messages and the order in which one
// object's bounds are stored, so a new bound needs a row here and no further branch in the reader.
constexpr TrafficKey kTrafficKeys[] = {
    {"sendsAtMost", false, TrafficQuantity::Commands, false},
    {"sendsAtMostPerSecond", false, TrafficQuantity::Commands, true},
    {"sendsAtMostBytes", false, TrafficQuantity::BytesSent, false},
    {"serverReceivesAtMost", true, TrafficQuantity::Commands, false},
    {"serverReceivesAtMostPerSecond", true, TrafficQuantity::Commands, true},
    {"serverDeliversAtMost", true, TrafficQuantity::Deliveries, false},
    {"serverDeliversAtMostPerSecond", true, TrafficQuantity::Deliveries, true},
    {"serverDeliversAtMostBytes", true, TrafficQuantity::BytesDelivered, false},
};

QStringList trafficKeyNames() {
    QStringList names;
    for (const TrafficKey& key : kTrafficKeys) {
        names << key.key;
    }
    return names;
}

QString quoted(const QString& text) {
    return "\"" + text + "\"";
}

// Says what stands in the file, for the "not ..." end of a message. Lists and objects are named by
// their type alone, which keeps a message short however large the value is.
QString describe(const QJsonValue& value) {
    switch (value.type()) {
        case QJsonValue::Null:
            return "null";
        case QJsonValue::Bool:
            return value.toBool() ? "true" : "false";
        case QJsonValue::Double:
            // Ten significant digits keep a time readable: 86400001 is shown as written, where
            // Qt's default of six would give 8.64e+07.
            return QString::number(value.toDouble(), 'g', 10);
        case QJsonValue::String:
            return quoted(value.toString());
        case QJsonValue::Array:
            return "a list";
        case QJsonValue::Object:
            return "an object";
        // Reached by an undefined value, which is what QJsonObject gives for a key that is not
        // there.
        default:
            return "nothing";
    }
}

// The set is sorted, so the names in a message come in alphabetical order and not in the order of
// the code.
QString join(const std::set<QString>& keys) {
    QStringList list;
    for (const QString& key : keys) {
        list << key;
    }
    return list.join(", ");
}

}  // namespace

// Returns true with *scenario filled, or false with *error set to one message per line. When the
// file cannot be opened, is blank, does not parse or holds no object, *scenario is left as it was.
// When the content has mistakes, it holds whatever could be read and must not be used as a
// complete scenario.
bool ScenarioLoader::load(const QString& file, Scenario* scenario, QString* error) {
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly)) {
        *error = file + ": cannot be read: " + input.errorString();
        return false;
    }
    const QByteArray text = input.readAll();
    // The JSON reader would call an empty file an illegal value at its first character.
    if (text.trimmed().isEmpty()) {
        *error = file + ": the file is empty" + (text.isEmpty() ? "" : " (nothing but white space)") +
                 ": a scenario is one JSON object";
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        int line = 0;
        int column = 0;
        // The parser reports an offset into the text; the locator turns it into the line and
        // column that an editor shows.
        JsonLocator::position(text, parseError.offset, &line, &column);
        *error = QString("%1:%2:%3: not valid JSON: %4").arg(file).arg(line).arg(column).arg(parseError.errorString());
        return false;
    }
    // A list at the top level is valid JSON too and passes the parser, so it has to be refused
    // here.
    if (!document.isObject()) {
        *error = file + ": the scenario must be one JSON object";
        return false;
    }
    // From here on the caller's scenario is written to. It is reset first, so that nothing from an
    // earlier load stays where this file leaves a field out.
    ScenarioLoader loader(file, text);
    *scenario = Scenario();
    scenario->file = file;
    loader.read(document.object(), scenario);
    // Mistakes caught by attempt() do not come back as a result of read(), so an empty errors_ is
    // the sign of success.
    if (loader.errors_.empty()) {
        return true;
    }
    // Mistakes are found in reading order, which differs from the file's order when, say,
    // "timeline" is written above "players". The sort must be stable: several mistakes of one
    // element share its line and should stay in the order they were found. Those without a line
    // have 0 and come first.
    std::stable_sort(loader.errors_.begin(), loader.errors_.end(),
                     [](const ScenarioError& a, const ScenarioError& b) { return a.line < b.line; });
    QStringList messages;
    for (const ScenarioError& failure : loader.errors_) {
        messages << failure.message;
    }
    *error = messages.join('\n');
    return false;
}

ScenarioLoader::ScenarioLoader(const QString& file, const QByteArray& text) : file_(file), locator_(text) {}

// A mistake ends the reading of the piece it is in; the rest of the file is still read, so
// that every mistake is told at once.
bool ScenarioLoader::attempt(const std::function<void()>& read) {
    // Calls may be nested, and the innermost one takes the error, so the outer piece goes on and
    // still counts as read. Whatever the callback stored before the throw stays stored. Exceptions
    // of another type pass through.
    try {
        read();
        return true;
    } catch (const ScenarioError& failure) {
        errors_.push_back(failure);
        return false;
    }
}

// The order of the steps matters. Players look up their channels, events look up players and
// channels, the default duration needs the finished timeline, and traffic bounds are compared with
// the final duration.
void ScenarioLoader::read(const QJsonObject& root, Scenario* scenario) {
    // In an attempt of its own, so that an unknown key at the top level does not keep the known
    // ones from being read.
    attempt([&] {
        allowKeys(
            root, "",
            {"name", "description", "settings", "network", "channels", "players", "timeline", "duration", "traffic"});
    });
    // The name and the description are optional and become empty texts when missing; a value of
    // another type is still a mistake.
    attempt([&] { scenario->name = root.contains("name") ? readString(root["name"], "name") : QString(); });
    attempt([&] {
        scenario->description =
            root.contains("description") ? readString(root["description"], "description") : QString();
    });
    if (root.contains("settings")) {
        attempt([&] { readSettings(root["settings"], scenario); });
    }
    if (root.contains("network")) {
        attempt([&] { readNetwork(root["network"], scenario); });
    }
    // The flag is false when the list is missing, is no list or is empty. readKnownChannel then
    // accepts any well-formed path, so that this one mistake does not bring another for each
    // player and "move" event. A mistake inside a single channel is caught within readChannels and
    // leaves the flag true.
    channelsRead_ = attempt([&] {
        if (!root.contains("channels")) {
            fail("channels", "missing: the scenario must declare the server's channels");
        }
        readChannels(root["channels"], scenario);
    });
    // False when there is no usable list at all; mistakes inside single players are caught in
    // readPlayers and do not count here.
    const bool playersRead = attempt([&] {
        if (!root.contains("players")) {
            fail("players", "missing: the scenario must declare its players");
        }
        readPlayers(root["players"], scenario);
    });
    // Without the players every event would name an unknown one: nothing more to tell there.
    if (playersRead) {
        // A missing timeline is read as an empty list, which is allowed: the scenario then lasts
        // for the margin of 500 ms.
        attempt([&] { readTimeline(root.contains("timeline") ? root["timeline"] : QJsonArray(), scenario); });
        checkTimeline(scenario);
    }
    // The events are sorted by their start, but a stream or speech that starts early may end last,
    // so the end has to be searched over all of them.
    int end = 0;
    for (const TimelineEntry& entry : scenario->timeline) {
        end = std::max(end, entry.untilMs.value_or(entry.atMs));
    }
    scenario->durationMs = end + kEndMarginMs;
    if (root.contains("duration")) {
        // If the value is refused, the assignment does not happen and the computed duration stays.
        // It covers each event, so the loop below then adds no further mistakes.
        attempt([&] { scenario->durationMs = readInt(root["duration"], "duration", 0, kMaxTimeMs); });
        for (const TimelineEntry& entry : scenario->timeline) {
            attempt([&] {
                // An event may end exactly at the duration. The attempt inside the loop lets each
                // event that runs over be told by itself.
                if (entry.untilMs.value_or(entry.atMs) > scenario->durationMs) {
                    fail(entry.field, QString("runs until %1 ms, after the end of the scenario (duration %2 ms)")
                                          .arg(entry.untilMs.value_or(entry.atMs))
                                          .arg(scenario->durationMs));
                }
            });
        }
    }
    // Placed after the duration because readTrafficScope compares "from" and "until" with it, and
    // skipped without players because a bound may name one.
    if (root.contains("traffic") && playersRead) {
        attempt([&] { readTraffic(root["traffic"], scenario); });
    }
}

// Each element has its own attempt. Its bounds are appended after the whole object was read, so an
// object with a mistake in one key adds none of its bounds.
void ScenarioLoader::readTraffic(const QJsonValue& value, Scenario* scenario) {
    if (!value.isArray()) {
        fail("traffic",
             "must be a list of bounds such as {\"player\": \"alpha\", \"sendsAtMost\": 4}, not " + describe(value));
    }
    const QJsonArray bounds = value.toArray();
    for (int i = 0; i < bounds.size(); ++i) {
        attempt([&] {
            const std::vector<TrafficBound> read =
                readTrafficBounds(bounds[i], QString("traffic[%1]").arg(i), *scenario);
            scenario->traffic.insert(scenario->traffic.end(), read.begin(), read.end());
        });
    }
}

// One object may bound several things of the same player, or of the server.
std::vector<TrafficBound> ScenarioLoader::readTrafficBounds(const QJsonValue& value, const QString& field,
                                                            const Scenario& scenario) {
    // The allowed keys are the scope keys plus the names in kTrafficKeys.
    std::set<QString> keys = {"player", "from", "until"};
    for (const QString& name : trafficKeyNames()) {
        keys.insert(name);
    }
    if (!value.isObject()) {
        fail(field, "must be an object such as {\"player\": \"alpha\", \"sendsAtMost\": 4}, not " + describe(value));
    }
    const QJsonObject object = value.toObject();
    allowKeys(object, field, keys);
    // Player and span are read once and copied into each bound of the object. {"player": "alpha",
    // "sendsAtMost": 4, "sendsAtMostPerSecond": 2} gives two bounds with the same scope, the first
    // over the span and the second for any one second.
    TrafficBound scope = readTrafficScope(object, field, scenario);
    std::vector<TrafficBound> bounds;
    for (const TrafficKey& key : kTrafficKeys) {
        if (!object.contains(key.key)) {
            continue;
        }
        const QString where = field + "." + key.key;
        // Together with the check below this means that one object cannot bound a player and the
        // server at once: the one needs "player", the other refuses it.
        if (key.server && object.contains("player")) {
            fail(where, "bounds the server, which names no player; give it an object of its own");
        }
        if (!key.server && !object.contains("player")) {
            fail(where, "bounds a player: give \"player\", a player's name or \"*\" for each of them");
        }
        TrafficBound bound = scope;
        bound.quantity = key.quantity;
        bound.perSecond = key.perSecond;
        bound.atMost = readInt(object[key.key], where, 0, std::numeric_limits<int>::max());
        // The field is kept, for example "traffic[0].sendsAtMost", so that the bound can be traced
        // back to its place in the file.
        bound.field = where;
        bounds.push_back(bound);
    }
    // An object with a scope alone would otherwise be accepted and check nothing.
    if (bounds.empty()) {
        fail(field, "bounds nothing; give one of " + trafficKeyNames().join(", "));
    }
    return bounds;
}

// Whose commands, and the span of the session a bound looks at.
TrafficBound ScenarioLoader::readTrafficScope(const QJsonObject& object, const QString& field,
                                              const Scenario& scenario) {
    TrafficBound bound;
    // "*" stands for the constant kEveryPlayer. toString() gives an empty text for a value that is
    // no string, so such a value goes on to readPlayerName, which refuses it. Without the key, the
    // bound keeps the player it was created with.
    if (object.contains("player")) {
        bound.player = object["player"].toString() == "*"
                           ? TrafficBound::kEveryPlayer
                           : readPlayerName(object["player"], field + ".player", scenario);
    }
    if (object.contains("from")) {
        bound.fromMs = readInt(object["from"], field + ".from", 0, kMaxTimeMs);
    }
    // With "until", the span must satisfy from < until <= duration, which also keeps "from" before
    // the end. Without it, the other branch has to check "from" itself. In a scenario of 5000 ms,
    // until 5000 is accepted, while from 5000 alone is refused because its span would be empty.
    if (object.contains("until")) {
        bound.untilMs = readInt(object["until"], field + ".until", 0, kMaxTimeMs);
        if (*bound.untilMs <= bound.fromMs) {
            fail(field + ".until",
                 QString("%1 ms is not after \"from\" (%2 ms)").arg(*bound.untilMs).arg(bound.fromMs));
        }
        if (*bound.untilMs > scenario.durationMs) {
            fail(field + ".until", QString("%1 ms is after the end of the scenario (duration %2 ms)")
                                       .arg(*bound.untilMs)
                                       .arg(scenario.durationMs));
        }
    } else if (bound.fromMs >= scenario.durationMs) {
        fail(field + ".from", QString("%1 ms is not before the end of the scenario (duration %2 ms)")
                                  .arg(bound.fromMs)
                                  .arg(scenario.durationMs));
    }
    return bound;
}

// The three steps have an attempt each, so an unknown key, a bad path and a bad password are all
// told in one run.
void ScenarioLoader::readSettings(const QJsonValue& value, Scenario* scenario) {
    if (!value.isObject()) {
        fail("settings", "must be an object, not " + describe(value));
    }
    const QJsonObject settings = value.toObject();
    attempt([&] { allowKeys(settings, "settings", {"channelPath", "channelPassword"}); });
    if (settings.contains("channelPath")) {
        attempt([&] { scenario->channelPath = readChannelPath(settings["channelPath"], "settings.channelPath"); });
    }
    if (settings.contains("channelPassword")) {
        attempt(
            [&] { scenario->channelPassword = readString(settings["channelPassword"], "settings.channelPassword"); });
    }
}

void ScenarioLoader::readNetwork(const QJsonValue& value, Scenario* scenario) {
    if (!value.isObject()) {
        fail("network", "must be an object such as {\"command\": [5, 40]}, not " + describe(value));
    }
    const QJsonObject network = value.toObject();
    attempt([&] { allowKeys(network, "network", {"command", "voice", "move"}); });
    // Pairs each key with the range it fills, so the loop below can treat the three alike. A key
    // that is left out keeps the default of its range.
    const std::pair<const char*, DelayRange*> paths[] = {
        {"command", &scenario->network.command},
        {"voice", &scenario->network.voice},
        {"move", &scenario->network.move},
    };
    for (const auto& path : paths) {
        if (network.contains(path.first)) {
            attempt([&] { *path.second = readDelayRange(network[path.first], QString("network.") + path.first); });
        }
    }
}

DelayRange ScenarioLoader::readDelayRange(const QJsonValue& value, const QString& field) {
    // toArray() gives an empty list for a value of another type, so fetching it before the type
    // check does no harm.
    const QJsonArray array = value.toArray();
    if (!value.isArray() || array.size() != 2) {
        fail(field, "must be a range of delays [fewest ms, most ms], not " + describe(value));
    }
    DelayRange range;
    range.minMs = readInt(array[0], field + "[0]", 0, kMaxDelayMs);
    range.maxMs = readInt(array[1], field + "[1]", 0, kMaxDelayMs);
    // Equal ends are allowed and make a fixed delay: [20, 20] passes, [40, 5] does not.
    if (range.maxMs < range.minMs) {
        fail(field, QString("the most (%1 ms) is below the fewest (%2 ms)").arg(range.maxMs).arg(range.minMs));
    }
    return range;
}

// Works in two passes. The first collects the declared paths and passwords, the second writes them
// to the scenario with missing parents filled in. Two passes are needed because a parent may be
// declared after its child.
void ScenarioLoader::readChannels(const QJsonValue& value, Scenario* scenario) {
    if (!value.isArray()) {
        fail("channels", "must be a list of channels, not " + describe(value));
    }
    if (value.toArray().isEmpty()) {
        fail("channels", "the list is empty: give at least one channel");
    }
    const QJsonArray channels = value.toArray();
    // The map answers what password a path has and whether it was declared; the vector beside it
    // keeps the file's order, which the sorted map would lose.
    std::map<QString, QString> declared;  // path -> password
    std::vector<QString> order;
    for (int i = 0; i < channels.size(); ++i) {
        const QString field = QString("channels[%1]").arg(i);
        attempt([&] {
            if (!channels[i].isObject()) {
                fail(field, "must be an object with a \"path\", not " + describe(channels[i]));
            }
            const QJsonObject channel = channels[i].toObject();
            // An attempt inside an attempt: an unknown key is told, and the channel is still read
            // and declared, so that players in it bring no further mistakes.
            attempt([&] { allowKeys(channel, field, {"path", "password"}); });
            if (!channel.contains("path")) {
                fail(field + ".path", "missing");
            }
            const QString path = readChannelPath(channel["path"], field + ".path");
            if (declared.count(path) != 0) {
                fail(field + ".path", quoted(path) + " is declared twice");
            }
            // Declared before its password is read, so a bad password does not make the channel
            // unknown to the players and events that name it.
            declared[path] = QString();
            order.push_back(path);
            if (channel.contains("password")) {
                declared[path] = readString(channel["password"], field + ".password");
            }
        });
    }
    // Parents the file leaves out are created without a password, before their children.
    std::set<QString> created;
    // Each path is walked from the top down. With "Base/Alpha" declared first and "Base" later
    // with a password, the first round creates "Base" and then "Base/Alpha". "Base" already gets
    // its password there, since it is looked up in the finished map.
    for (const QString& declaredPath : order) {
        const QStringList names = declaredPath.split('/', Qt::SkipEmptyParts);
        for (int depth = 1; depth <= names.size(); ++depth) {
            const QString path = QStringList(names.mid(0, depth)).join('/');
            // insert() tells whether the path is new, so a parent shared by several channels, or
            // declared in its own right, is created once.
            if (created.insert(path).second) {
                const auto password = declared.find(path);
                scenario->channels.push_back({path, password == declared.end() ? QString() : password->second});
            }
        }
    }
}

void ScenarioLoader::readPlayers(const QJsonValue& value, Scenario* scenario) {
    if (!value.isArray()) {
        fail("players", "must be a list of players, not " + describe(value));
    }
    if (value.toArray().isEmpty()) {
        fail("players", "the list is empty: give at least one player");
    }
    const QJsonArray players = value.toArray();
    // Refused as a whole: reading goes no further for the players, and read() then leaves out the
    // timeline and the traffic.
    if (players.size() > kMaxPlayers) {
        fail("players", QString("at most %1 players, not %2").arg(kMaxPlayers).arg(players.size()));
    }
    for (int i = 0; i < players.size(); ++i) {
        PlayerSetup player;
        // readPlayer gets the scenario as filled so far, which is how it finds a name or id used
        // by an earlier player. What it throws itself comes before the name is set; mistakes in
        // the later fields are caught inside it, so a player with a valid name is added even if
        // its other fields were wrong.
        const bool read = attempt([&] { readPlayer(players[i], QString("players[%1]").arg(i), *scenario, &player); });
        // A player known by name keeps later events that name it from being told as mistakes too.
        if (read || !player.name.isEmpty()) {
            // The position in this vector is the number by which events, checks and bounds refer
            // to the player.
            scenario->players.push_back(player);
        }
    }
}

// Fills *player step by step. Up to the name a mistake ends the player; after it each field has
// its own attempt, and a refused or missing field keeps the default of PlayerSetup.
void ScenarioLoader::readPlayer(const QJsonValue& value, const QString& field, const Scenario& scenario,
                                PlayerSetup* player) {
    static const QRegularExpression kName("^[A-Za-z0-9_.-]+$");
    if (!value.isObject()) {
        fail(field, "must be an object, not " + describe(value));
    }
    const QJsonObject object = value.toObject();
    // Caught here, so that a misspelled key is told together with the mistakes in the fields that
    // follow.
    attempt([&] {
        allowKeys(
            object, field,
            {"name", "id", "channel", "microphone", "plugin", "says", "game", "platform", "settings", "environment"});
    });
    if (!object.contains("name")) {
        fail(field + ".name", "missing");
    }
    const QString name = readString(object["name"], field + ".name");
    if (!kName.match(name).hasMatch()) {
        fail(field + ".name", quoted(name) + " is no valid name (letters, digits, \"_\", \".\", \"-\")");
    }
    // playerIndex gives a negative number for a name not yet taken. The name must be unique
    // because it is the sole means by which events and bounds find their player.
    if (scenario.playerIndex(name) >= 0 || name == "*") {
        fail(field + ".name", quoted(name) + " is used twice");
    }
    // Set as soon as it is known to be valid and before the other fields, since readPlayers keeps
    // a player by its name.
    player->name = name;
    // Each missing field gets its own message, so a player without both is told of both.
    for (const char* required : {"id", "channel"}) {
        if (!object.contains(required)) {
            attempt([&] { fail(field + "." + required, "missing"); });
        }
    }
    if (object.contains("id")) {
        attempt([&] {
            // The range is checked before the cast to ClientId; 0 is refused. The loop below
            // compares with the players accepted so far, so the message appears at the later of
            // two players with the same id.
            player->id = static_cast<ClientId>(readInt(object["id"], field + ".id", 1, 65535));
            for (const PlayerSetup& other : scenario.players) {
                if (other.id == player->id) {
                    fail(field + ".id", QString("client id %1 is already %2's").arg(player->id).arg(other.name));
                }
            }
        });
    }
    if (object.contains("channel")) {
        // Needs the channel list, which read() has filled by now, including the parents that the
        // file leaves out.
        attempt([&] { player->channel = readKnownChannel(object["channel"], field + ".channel", scenario); });
    }
    if (object.contains("microphone")) {
        attempt([&] {
            player->microphone =
                microphoneModeNamed(readChoice(object["microphone"], field + ".microphone", {"vad", "ptt", "open"}));
        });
    }
    if (object.contains("plugin")) {
        attempt([&] { player->plugin = readBool(object["plugin"], field + ".plugin"); });
    }
    if (object.contains("says")) {
        attempt([&] { player->says = readString(object["says"], field + ".says"); });
    }
    if (object.contains("platform")) {
        attempt([&] {
            player->platform = readChoice(object["platform"], field + ".platform", {"linux", "win64", "win32"});
        });
    }
    if (object.contains("settings")) {
        attempt([&] { player->settings = readPlayerSettings(object["settings"], field + ".settings"); });
    }
    if (object.contains("environment")) {
        attempt([&] { player->environment = readPlayerEnvironment(object["environment"], field + ".environment"); });
    }
    // The values the player's game record begins with. No extra keys are passed, so "every" and
    // "path", which belong to a stream, are refused here.
    if (object.contains("game")) {
        attempt([&] {
            if (!object["game"].isObject()) {
                fail(field + ".game", "must be an object of record fields, not " + describe(object["game"]));
            }
            player->game = readGame(object["game"].toObject(), field + ".game", {});
        });
    }
}

// The keys of the player's settings file, with their values as the file is to hold them. A value
// is not judged here: one the plugin does not take is for the plugin to warn of. Every key is
// read on its own, so that each mistake among them is told.
std::map<QString, QString> ScenarioLoader::readPlayerSettings(const QJsonValue& value, const QString& field) {
    // The same keys hold for a player's "settings" and for a "settings" event, as both come
    // through this function.
    static const std::set<QString> kKeys = {"shortRadioEar", "shortRadioVolume", "longRadioEar", "longRadioVolume"};
    if (!value.isObject()) {
        fail(field, "must be an object such as {\"longRadioEar\": \"left\"}, not " + describe(value));
    }
    const QJsonObject object = value.toObject();
    std::map<QString, QString> settings;
    for (auto it = object.begin(); it != object.end(); ++it) {
        // A refused key is left out of the returned map, and the function still returns normally.
        // The caller cannot see the mistake in the result; it is in errors_.
        attempt([&] {
            const QString where = field + "." + it.key();
            if (kKeys.count(it.key()) == 0) {
                fail(where, "unknown field; expected one of " + join(kKeys));
            }
            settings[it.key()] = readFileText(it.value(), where, "as the file holds it");
        });
    }
    return settings;
}

// The plugin's variables in the player's voice client's environment, each value as it is to hold it.
std::map<QString, QString> ScenarioLoader::readPlayerEnvironment(const QJsonValue& value, const QString& field) {
    if (!value.isObject()) {
        fail(field, "must be an object such as {\"VALDRA_LONG_RADIO_EAR\": \"left\"}, not " + describe(value));
    }
    const QJsonObject object = value.toObject();
    std::map<QString, QString> environment;
    for (auto it = object.begin(); it != object.end(); ++it) {
        attempt([&] {
            const QString where = field + "." + it.key();
            // Checked by name before the value is looked at, so a variable outside the list does
            // not reach the map, whatever its value.
            if (kPluginVariables.count(it.key()) == 0) {
                fail(where, "not one of the plugin's variables; expected one of " + join(kPluginVariables));
            }
            const QString text = readFileText(it.value(), where, "as the variable holds it");
            // JSON can write this character as an escape, but an environment entry is a C string
            // and would end at it, losing the rest of the value.
            if (text.contains(QChar(0))) {
                fail(where, "a variable cannot hold the character U+0000");
            }
            environment[it.key()] = text;
        });
    }
    return environment;
}

// A value as a file or a variable holds it: a text, or a number written out as JSON gives it.
QString ScenarioLoader::readFileText(const QJsonValue& value, const QString& field, const QString& asHeld) {
    if (value.isString()) {
        return value.toString();
    }
    if (value.isDouble()) {
        // Fifteen significant digits give back a decimal as it was written: 0.1 becomes "0.1",
        // where seventeen would give 0.10000000000000001.
        return QString::number(value.toDouble(), 'g', 15);
    }
    // fail() throws, so no return is needed after it; the function relies on that.
    fail(field, "must be a text or a number, " + asHeld + ", not " + describe(value));
}

// Reads the events in file order and then sorts them by start time. An event with a mistake is
// left out and the others are kept, so later checks see the good ones.
void ScenarioLoader::readTimeline(const QJsonValue& value, Scenario* scenario) {
    if (!value.isArray()) {
        fail("timeline", "must be a list of events, not " + describe(value));
    }
    const QJsonArray timeline = value.toArray();
    for (int i = 0; i < timeline.size(); ++i) {
        // The number is the event's place in the file. It is stored in the entry and survives the
        // sort, so messages from later checks still lead to the right element.
        const QString field = QString("timeline[%1]").arg(i);
        attempt([&] {
            if (!timeline[i].isObject()) {
                fail(field, "must be an object, not " + describe(timeline[i]));
            }
            scenario->timeline.push_back(readEntry(timeline[i].toObject(), field, *scenario));
        });
    }
    // Stable, so that events at the same time run in the order they are written. checkTimeline and
    // checkSettingsChange depend on this order.
    std::stable_sort(scenario->timeline.begin(), scenario->timeline.end(),
                     [](const TimelineEntry& a, const TimelineEntry& b) { return a.atMs < b.atMs; });
}

TimelineEntry ScenarioLoader::readEntry(const QJsonObject& object, const QString& field, const Scenario& scenario) {
    static const std::set<QString> kActions = {"game",       "clipboard", "stream",  "speak",  "leave",   "crash",
                                               "connection", "move",      "command", "expect", "settings"};
    TimelineEntry entry;
    // Kept for messages made after reading, when the JSON object is no longer at hand.
    entry.field = field;
    if (!object.contains("at")) {
        fail(field + ".at", "missing: every event needs its time in ms");
    }
    entry.atMs = readInt(object["at"], field + ".at", 0, kMaxTimeMs);
    QString action;
    // Finds the one key that names the action. allowKeys is not used because its message would mix
    // the actions with the keys common to all events, and because two actions must be told apart
    // from an unknown key.
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.key() == "at" || it.key() == "until" || it.key() == "player") {
            continue;
        }
        if (kActions.count(it.key()) == 0) {
            fail(field + "." + it.key(),
                 "unknown field; an event has \"at\", \"until\", \"player\" and one of " + join(kActions));
        }
        if (!action.isEmpty()) {
            fail(field, QString("has two actions, \"%1\" and \"%2\"; write them as two events").arg(action, it.key()));
        }
        action = it.key();
    }
    if (action.isEmpty()) {
        fail(field, "has no action; give one of " + join(kActions));
    }
    if (!object.contains("player")) {
        fail(field + ".player", "missing: \"" + action + "\" needs the player it concerns");
    }
    // From here on the entry holds an index and not a name; readAction needs it for expectations,
    // which compare the player with others.
    entry.player = readPlayerName(object["player"], field + ".player", scenario);
    if (object.contains("until")) {
        // Whether "until" is allowed depends on the action, so this check has to come after the
        // loop above. A time equal to "at" is refused further down, as the event would last no
        // time.
        if (action != "stream" && action != "speak") {
            fail(field + ".until", "only \"stream\" and \"speak\" run until a time");
        }
        entry.untilMs = readInt(object["until"], field + ".until", 0, kMaxTimeMs);
        if (*entry.untilMs <= entry.atMs) {
            fail(field + ".until", QString("%1 ms is not after \"at\" (%2 ms)").arg(*entry.untilMs).arg(entry.atMs));
        }
    }
    // Comes last because a stream looks at untilMs and an expectation at player, both set above.
    readAction(object, action, field, scenario, &entry);
    return entry;
}

// Sets the entry's kind and the fields that belong to it. The action was checked against kActions
// by readEntry, and the last branch relies on that: an action added there without a branch here
// would be read as "expect".
void ScenarioLoader::readAction(const QJsonObject& object, const QString& action, const QString& field,
                                const Scenario& scenario, TimelineEntry* entry) {
    const QString where = field + "." + action;
    const QJsonValue value = object[action];
    if (action == "game") {
        entry->kind = ActionKind::Game;
        if (!value.isObject()) {
            fail(where, "must be an object of record fields, not " + describe(value));
        }
        entry->update = readGame(value.toObject(), where, {});
    } else if (action == "clipboard") {
        entry->kind = ActionKind::Clipboard;
        entry->text = readString(value, where);
    } else if (action == "stream") {
        entry->kind = ActionKind::Stream;
        if (!value.isObject()) {
            fail(where, "must be an object such as {\"every\": 100}, not " + describe(value));
        }
        // Tested through the entry and not the JSON object, as readEntry has already read and
        // checked the time.
        if (!entry->untilMs) {
            fail(field + ".until", "missing: a stream of records needs the time it ends");
        }
        const QJsonObject stream = value.toObject();
        // The record fields stand beside "every" and "path" in the same object, so both are passed
        // as extra keys; otherwise readGame would refuse them as unknown.
        entry->update = readGame(stream, where, {"every", "path"});
        if (stream.contains("every")) {
            // At least 10 ms between records. When the key is missing, the default interval of the
            // entry stays.
            entry->stream.everyMs = readInt(stream["every"], where + ".every", 10, kMaxTimeMs);
        }
        if (stream.contains("path")) {
            if (!stream["path"].isArray()) {
                fail(where + ".path", "must be a list of points [x, y, z], not " + describe(stream["path"]));
            }
            // An empty list is refused and not taken as no path, so that leaving the path out
            // stays a clear choice.
            if (stream["path"].toArray().isEmpty()) {
                fail(where + ".path", "the list is empty: give at least one point [x, y, z], or leave out \"path\"");
            }
            const QJsonArray path = stream["path"].toArray();
            for (int i = 0; i < path.size(); ++i) {
                entry->stream.path.push_back(readPoint(path[i], QString("%1.path[%2]").arg(where).arg(i)));
            }
            // Position and path would give two starting points for the same stream, so the two
            // exclude each other.
            if (entry->update.position) {
                fail(where + ".position",
                     "a stream with a path starts where the player stands; move it with a "
                     "\"game\" event first");
            }
        }
    } else if (action == "speak") {
        entry->kind = ActionKind::Speak;
        // The value carries no information beyond being there, but false would read as "does not
        // speak" while still creating the event, so it is refused. "leave" and "crash" below
        // follow the same rule.
        if (!readBool(value, where)) {
            fail(where, "must be true; the speech ends at \"until\"");
        }
    } else if (action == "leave" || action == "crash") {
        entry->kind = action == "leave" ? ActionKind::Leave : ActionKind::Crash;
        if (!readBool(value, where)) {
            fail(where, "must be true");
        }
    } else if (action == "connection") {
        // readChoice has refused other texts by now, so whatever is not "lost" is "back".
        entry->kind = readChoice(value, where, {"lost", "back"}) == "lost" ? ActionKind::ConnectionLost
                                                                           : ActionKind::ConnectionBack;
    } else if (action == "move") {
        entry->kind = ActionKind::Move;
        entry->text = readKnownChannel(value, where, scenario);
    } else if (action == "command") {
        entry->kind = ActionKind::Command;
        readCommand(value, where, entry);
    } else if (action == "settings") {
        entry->kind = ActionKind::Settings;
        entry->settings = readPlayerSettings(value, where);
    } else {
        entry->kind = ActionKind::Expect;
        // Checks are read with the acting player's number, so that an expectation about the
        // player's own voice can be refused.
        entry->checks = readExpectations(value, where, scenario, entry->player);
    }
}

// A plugin command as the sender's voice client sends it, written out or shaped by repeating.
void ScenarioLoader::readCommand(const QJsonValue& value, const QString& field, TimelineEntry* entry) {
    // The short form: a plain text is the whole command, and repeat and connection keep the
    // entry's defaults.
    if (value.isString()) {
        entry->text = value.toString();
        return;
    }
    if (!value.isObject()) {
        fail(field, "must be the command's text or an object such as {\"text\": \"...\", \"repeat\": 1000}, not " +
                        describe(value));
    }
    const QJsonObject command = value.toObject();
    allowKeys(command, field, {"text", "repeat", "connection"});
    if (!command.contains("text")) {
        fail(field + ".text", "missing");
    }
    entry->text = readString(command["text"], field + ".text");
    if (command.contains("repeat")) {
        entry->repeat = readInt(command["repeat"], field + ".repeat", 1, kMaxCommandBytes);
        // The product is computed in 64 bits because it can exceed an int: 4,194,304 repeats of
        // 1000 characters make 4,194,304,000. With that text, a repeat of 4000 gives 4,000,000 and
        // passes, while 5000 gives 5,000,000 and is refused.
        if (static_cast<long long>(entry->repeat) * entry->text.size() > kMaxCommandBytes) {
            fail(field + ".repeat", QString("makes a command of more than %1 characters").arg(kMaxCommandBytes));
        }
    }
    if (command.contains("connection")) {
        entry->otherConnection = readChoice(command["connection"], field + ".connection", {"this", "other"}) == "other";
    }
}

// The fields an expectation may carry beside its kind, in the order their rules are checked:
// each belongs to the keys named (a kind or another field), and a shared one is read here for
// every kind that takes it.
const std::vector<ScenarioLoader::ExpectationField>& ScenarioLoader::expectationFields() {
    // A row holds the key, its owners and a reader. A null reader means that the function for the
    // owning kind reads the value itself; readExpectationFields then checks the owner rule alone.
    // The null rows also separate the runs described there, so moving a row can change which
    // mistake is told first.
    static const std::vector<ExpectationField> kFields = {
        {"in3d", {"hears"}, nullptr},
        {"overRadio", {"hears"}, nullptr},
        {"volume", {"overRadio"}, nullptr},
        {"distorted", {"overRadio"}, nullptr},
        {"within",
         {"beep", "log"},
         [](ScenarioLoader& loader, const QJsonValue& value, const QString& field, ExpectationShared* shared) {
             // At least 1 ms, since a window of 0 would leave no time in which something could
             // happen.
             shared->withinMs = loader.readInt(value, field, 1, kMaxTimeMs);
         }},
        {"radio", {"hiss"}, nullptr},
        {"ear",
         {"overRadio", "hiss", "beep"},
         [](ScenarioLoader& loader, const QJsonValue& value, const QString& field, ExpectationShared* shared) {
             shared->ear = loader.readChoice(value, field, {"left", "right", "both"});
         }},
        {"level",
         {"overRadio", "beep"},
         [](ScenarioLoader& loader, const QJsonValue& value, const QString& field, ExpectationShared* shared) {
             shared->level = loader.readNumber(value, field);
             // Zero is allowed here, unlike for "tolerance" below, which has to be above 0. That
             // field names no owner and may stand beside any kind.
             if (*shared->level < 0) {
                 loader.fail(field, "must be 0 or more: 1 is the set's sound at 100 %");
             }
         }},
        {"muted", {"voiceOf"}, nullptr},
        {"centred", {"voiceOf"}, nullptr},
        {"position", {"voiceOf"}, nullptr},
        {"tolerance",
         {},
         [](ScenarioLoader& loader, const QJsonValue& value, const QString& field, ExpectationShared* shared) {
             shared->tolerance = loader.readNumber(value, field);
             if (*shared->tolerance <= 0) {
                 loader.fail(field, "must be above 0");
             }
         }},
    };
    return kFields;
}

// The kinds of expectation, each named by its key; one object may hold several, checked in this order.
const std::vector<ScenarioLoader::ExpectationKind>& ScenarioLoader::expectationKinds() {
    // Each row turns its key into one Check. The player and the tolerance are filled in for all
    // kinds by readExpectations afterwards, so a reader sets them only if it needs them earlier.
    static const std::vector<ExpectationKind> kKinds = {
        {"hears",
         [](ScenarioLoader& loader, const ExpectationSource& source) {
             Check check = loader.readHearing(source.object, source.field, source.scenario, source.player);
             // Ear and level are taken over for radio hearing alone. In {"hears": "bravo", "in3d":
             // true, "beep": "any", "ear": "left"} the ear belongs to the beep, and the 3D check
             // must not pick it up.
             if (check.kind == CheckKind::HearsRadio) {
                 check.ear = source.shared.ear;
                 check.level = source.shared.level;
             }
             return check;
         }},
        {"doesNotHear",
         [](ScenarioLoader& loader, const ExpectationSource& source) {
             Check check;
             check.kind = CheckKind::DoesNotHear;
             check.other =
                 loader.readPlayerName(source.value("doesNotHear"), source.at("doesNotHear"), source.scenario);
             if (check.other == source.player) {
                 loader.fail(source.at("doesNotHear"), "a player never hears their own voice; name another player");
             }
             return check;
         }},
        {"gone",
         [](ScenarioLoader& loader, const ExpectationSource& source) {
             Check check;
             check.kind = CheckKind::Gone;
             check.other = loader.readPlayerName(source.value("gone"), source.at("gone"), source.scenario);
             if (check.other == source.player) {
                 loader.fail(source.at("gone"), "a player's plugin always knows the player; name another player");
             }
             return check;
         }},
        {"microphone",
         [](ScenarioLoader& loader, const ExpectationSource& source) {
             Check check;
             check.kind = CheckKind::Microphone;
             check.text =
                 loader.readChoice(source.value("microphone"), source.at("microphone"), {"open", "closed", "voice"});
             return check;
         }},
        {"beep",
         [](ScenarioLoader& loader, const ExpectationSource& source) {
             Check check;
             check.kind = CheckKind::Beep;
             check.text = loader.readChoice(source.value("beep"), source.at("beep"),
                                            {"none", "any", "short-end", "long-start", "long-end"});
             check.withinMs = source.shared.withinMs;
             check.ear = source.shared.ear;
             check.level = source.shared.level;
             // Ear and level narrow down a beep that plays, which contradicts expecting none. If
             // both are given, the message points to "ear".
             if ((check.ear || check.level) && check.text == "none") {
                 loader.fail(source.at(check.ear ? "ear" : "level"), "no beep plays in any ear or at any level");
             }
             return check;
         }},
        {"log",
         [](ScenarioLoader& loader, const ExpectationSource& source) {
             Check check;
             check.kind = CheckKind::Log;
             check.text = loader.readString(source.value("log"), source.at("log"));
             // An empty text is contained in any line, so such a check would say nothing about the
             // log.
             if (check.text.isEmpty()) {
                 loader.fail(source.at("log"), "give the text a log line holds, or \"none\" for no log line");
             }
             check.withinMs = source.shared.withinMs;
             return check;
         }},
        {"hiss",
         [](ScenarioLoader& loader, const ExpectationSource& source) {
             Check check;
             check.kind = CheckKind::Hiss;
             check.value = loader.readNumber(source.value("hiss"), source.at("hiss"));
             // "radio" is optional and means either set when left out. Its owner rule has been
             // checked by now, so it cannot stand without "hiss".
             check.text = source.object.contains("radio")
                              ? loader.readChoice(source.value("radio"), source.at("radio"), {"short", "long", "any"})
                              : "any";
             check.ear = source.shared.ear;
             return check;
         }},
        {"voiceOf",
         [](ScenarioLoader& loader, const ExpectationSource& source) {
             Check check;
             check.kind = CheckKind::Voice;
             // Set before the call because readVoiceCheck compares the other player with it to
             // refuse the player's own voice.
             check.player = source.player;
             loader.readVoiceCheck(source.object, source.field, source.scenario, &check);
             return check;
         }},
        {"channel",
         [](ScenarioLoader& loader, const ExpectationSource& source) {
             Check check;
             check.kind = CheckKind::Channel;
             check.text = loader.readKnownChannel(source.value("channel"), source.at("channel"), source.scenario);
             return check;
         }},
        // ---- the info panel: a line it shows, as the player reads it (without BBCode)
        {"infoPanel",
         [](ScenarioLoader& loader, const ExpectationSource& source) {
             Check check;
             check.kind = CheckKind::InfoPanel;
             check.text = loader.readString(source.value("infoPanel"), source.at("infoPanel"));
             // Trimmed for the test alone: a text of white space is refused, while a real one is
             // stored with its spaces.
             if (check.text.trimmed().isEmpty()) {
                 loader.fail(source.at("infoPanel"),
                             "give a line the panel shows, such as \"the game channel: in it\"");
             }
             return check;
         }},
    };
    return kKinds;
}

// "belongs to "beep" or "log", which are missing"
QString ScenarioLoader::ExpectationField::strayText() const {
    QStringList names;
    for (const char* owner : owners) {
        names << quoted(owner);
    }
    // takeLast() needs a list with at least one name. That holds because the caller asks for this
    // text when no owner was found, and a field without owners passes that test. Three owners read
    // as: belongs to "overRadio", "hiss" or "beep", which are missing.
    const QString last = names.takeLast();
    return names.isEmpty() ? "belongs to " + last + ", which is missing"
                           : "belongs to " + names.join(", ") + " or " + last + ", which are missing";
}

// There is no attempt in here, so the first mistake ends the whole "expect" event, including the
// other objects of a list.
std::vector<Check> ScenarioLoader::readExpectations(const QJsonValue& value, const QString& field,
                                                    const Scenario& scenario, int player) {
    // A list is read by calling the function for each element and joining the results in order, so
    // lists within lists come out flat. The field grows with it, for example
    // "timeline[2].expect[0]".
    if (value.isArray()) {
        std::vector<Check> checks;
        const QJsonArray list = value.toArray();
        for (int i = 0; i < list.size(); ++i) {
            const std::vector<Check> more =
                readExpectations(list[i], QString("%1[%2]").arg(field).arg(i), scenario, player);
            checks.insert(checks.end(), more.begin(), more.end());
        }
        // An element either yields a check or throws, so this is the case of an empty list.
        if (checks.empty()) {
            fail(field, "expects nothing");
        }
        return checks;
    }
    if (!value.isObject()) {
        fail(field, "must be an object (or a list of objects) of expectations, not " + describe(value));
    }
    const QJsonObject object = value.toObject();
    // Kinds and accompanying fields share one object, so the allowed keys are those of both
    // tables. The kind names are also kept in table order for the message at the end.
    std::set<QString> keys;
    QStringList kindNames;
    for (const ExpectationKind& kind : expectationKinds()) {
        keys.insert(kind.name);
        kindNames << kind.name;
    }
    for (const ExpectationField& shared : expectationFields()) {
        keys.insert(shared.key);
    }
    allowKeys(object, field, keys);
    // Read before the kinds, because their readers take ear, level and time window from it.
    const ExpectationShared shared = readExpectationFields(object, field);
    const ExpectationSource source{object, field, scenario, player, shared};
    std::vector<Check> checks;
    // The loop follows the table and not the object, so the checks come out in table order however
    // the file is written.
    for (const ExpectationKind& kind : expectationKinds()) {
        if (object.contains(kind.name)) {
            Check check = kind.read(*this, source);
            check.player = player;
            check.tolerance = shared.tolerance;
            checks.push_back(check);
        }
    }
    // Reached when the object holds nothing, or "tolerance" alone: the other fields need an owner
    // and would have failed before.
    if (checks.empty()) {
        fail(field, "expects nothing; give one of " + kindNames.join(", "));
    }
    return checks;
}

// Each field's rule first: one of its owners must be there. A run of shared fields next to each
// other in the table is read once the rules of the whole run hold, so that a mistake is told in
// the order the loader has always told them.
ScenarioLoader::ExpectationShared ScenarioLoader::readExpectationFields(const QJsonObject& object,
                                                                        const QString& field) {
    ExpectationShared shared;
    // Fields of the current run whose owner rule holds but whose value is not read yet. The
    // pointers lead into the static table and stay valid.
    std::vector<const ExpectationField*> unread;
    const auto readRun = [&]() {
        for (const ExpectationField* entry : unread) {
            entry->read(*this, object[entry->key], field + "." + entry->key, &shared);
        }
        unread.clear();
    };
    for (const ExpectationField& entry : expectationFields()) {
        // A row without a reader ends the run, even if its key is not in the object. Example: in
        // {"hiss": 1, "ear": "up", "level": 1} both fields are in one run, so "level" is told
        // first for its missing owner and the bad "ear" is not reached.
        if (entry.read == nullptr) {
            readRun();
        }
        if (!object.contains(entry.key)) {
            continue;
        }
        const bool owned =
            entry.owners.empty() || std::any_of(entry.owners.begin(), entry.owners.end(),
                                                [&](const char* owner) { return object.contains(owner); });
        if (!owned) {
            fail(field + "." + entry.key, entry.strayText());
        }
        if (entry.read != nullptr) {
            unread.push_back(&entry);
        }
    }
    // The table ends with a field that has a reader, so the last run has no row after it to end it
    // and must be read here.
    readRun();
    return shared;
}

Check ScenarioLoader::readHearing(const QJsonObject& object, const QString& field, const Scenario& scenario,
                                  int player) {
    Check check;
    check.other = readPlayerName(object["hears"], field + ".hears", scenario);
    if (check.other == player) {
        fail(field + ".hears", "a player never hears their own voice; name another player");
    }
    // Equal results mean that both or neither are given; exactly one must say how the voice is
    // heard.
    if (object.contains("in3d") == object.contains("overRadio")) {
        fail(field + ".hears", "say how: give either \"in3d\" or \"overRadio\"");
    }
    if (object.contains("in3d")) {
        check.kind = CheckKind::Hears3d;
        const QJsonValue in3d = object["in3d"];
        // true asks for hearing in 3D at any place, a point also asks for the place. false is
        // refused, since not hearing has a key of its own.
        if (in3d.isArray()) {
            check.position = readPoint(in3d, field + ".in3d");
        } else if (!in3d.isBool() || !in3d.toBool()) {
            fail(field + ".in3d", "must be true or a point [x, y, z], not " + describe(in3d));
        }
        return check;
    }
    check.kind = CheckKind::HearsRadio;
    check.text = readChoice(object["overRadio"], field + ".overRadio", {"short", "long", "any"});
    // Volume and distortion are optional and stay as Check sets them when left out, so the radio
    // alone is then compared.
    if (object.contains("volume")) {
        check.value = readNumber(object["volume"], field + ".volume");
    }
    if (object.contains("distorted")) {
        check.distorted = readBool(object["distorted"], field + ".distorted");
    }
    return check;
}

void ScenarioLoader::readVoiceCheck(const QJsonObject& object, const QString& field, const Scenario& scenario,
                                    Check* check) {
    // A value that is no string gives an empty text here and falls through to readPlayerName,
    // which tells the mistake.
    if (object["voiceOf"].toString() == "*") {
        check->other = Check::kEveryOther;
    } else {
        check->other = readPlayerName(object["voiceOf"], field + ".voiceOf", scenario);
        if (check->other == check->player) {
            fail(field + ".voiceOf", "the own voice is never muted or placed; name another player or \"*\"");
        }
    }
    if (object.contains("muted")) {
        check->muted = readBool(object["muted"], field + ".muted");
    }
    if (object.contains("centred")) {
        check->centred = readBool(object["centred"], field + ".centred");
    }
    if (object.contains("position")) {
        check->position = readPoint(object["position"], field + ".position");
    }
    // Without one of the three the check would name a voice but nothing to compare.
    if (!check->muted && !check->centred && !check->position) {
        fail(field + ".voiceOf", "say what to check: \"muted\", \"centred\" or \"position\"");
    }
}

// Events that cannot happen in the order given: acting after leaving, losing a connection twice.
void ScenarioLoader::checkTimeline(Scenario* scenario) {
    // One state per player, in the order of scenario->players, so that entry.player can be used as
    // the index. The walk below follows time and relies on the timeline being sorted.
    std::vector<Presence> presence(scenario->players.size(), Presence::Connected);
    std::vector<QString> goneAt(scenario->players.size());
    for (const TimelineEntry& entry : scenario->timeline) {
        const size_t player = static_cast<size_t>(entry.player);
        const QString& name = scenario->players[player].name;
        // Nothing may follow a leave or a crash, not even an expectation. Each such event is told,
        // with the place of the event that ended the session.
        if (presence[player] == Presence::Gone) {
            attempt([&] {
                fail(entry.field + ".player",
                     QString("%1 has already left the session (%2)").arg(name, goneAt[player]));
            });
            continue;
        }
        // If checkPresence throws, the state stays as it was: after a second "lost" the player
        // still counts as lost, and a later "back" is accepted.
        attempt([&] { checkPresence(entry, name, &presence[player]); });
        if (presence[player] == Presence::Gone) {
            goneAt[player] = entry.field;
        }
    }
    // A loop of its own, because a settings change is judged by the records before and after it;
    // the index tells which are which.
    for (size_t i = 0; i < scenario->timeline.size(); ++i) {
        if (scenario->timeline[i].kind == ActionKind::Settings) {
            attempt([&] { checkSettingsChange(*scenario, i); });
        }
    }
}

// The plugin reads the settings file when a game starts: a change holds from the player's next
// game, which the simulator can tell only when the change falls between two games, where the
// player's records pause long enough for the plugin to end the one before.
void ScenarioLoader::checkSettingsChange(const Scenario& scenario, size_t index) {
    const TimelineEntry& change = scenario.timeline[index];
    // The kinds of event that count as records of the player whose settings change. Other players
    // have games of their own and do not matter.
    const auto writesRecords = [&](const TimelineEntry& entry) {
        return entry.player == change.player &&
               (entry.kind == ActionKind::Game || entry.kind == ActionKind::Clipboard ||
                entry.kind == ActionKind::Stream);
    };
    const QString& name = scenario.players[static_cast<size_t>(change.player)].name;
    // The reason and the remedy, shared by both messages below; the two numbers come out as 10,000
    // and 11,000 ms.
    const QString why = QString(
                            "the plugin reads its settings when a game starts, and ends a game %1 ms after its "
                            "last record: change them where %2's records pause for %3 ms or more, or before the "
                            "first")
                            .arg(kGameEndsAfterMs)
                            .arg(name)
                            .arg(kGameEndsAfterMs + kGameEndMarginMs);
    // The last record before the change and the first one after it. Either may stay empty: a
    // change before the first record, or after the last one, needs no pause.
    std::optional<double> lastBefore;
    std::optional<double> firstAfter;
    for (size_t i = 0; i < scenario.timeline.size(); ++i) {
        const TimelineEntry& entry = scenario.timeline[i];
        if (!writesRecords(entry)) {
            continue;
        }
        // Whether an event counts as before or after is decided by its place in the list, so
        // events at the same time as the change are told apart by their order in the file.
        if (i > index) {
            firstAfter = std::min(firstAfter.value_or(entry.atMs), static_cast<double>(entry.atMs));
            continue;
        }
        if (i == index) {
            continue;
        }
        // A single record ends where it starts; a stream goes on until its end time, which
        // readAction has made sure is there.
        double end = entry.atMs;
        if (entry.kind == ActionKind::Stream) {
            end = *entry.untilMs;
            // A new stream of the player takes over from this one.
            for (size_t j = i + 1; j < scenario.timeline.size(); ++j) {
                const TimelineEntry& next = scenario.timeline[j];
                if (next.player == change.player && next.kind == ActionKind::Stream && next.atMs < end) {
                    end = next.atMs;
                    break;
                }
            }
        }
        // A stream that ends exactly at the change is not refused here; the pause is then measured
        // from that moment.
        if (end > change.atMs) {
            fail(change.field + ".settings",
                 QString("%1's game goes on through it: the stream of %2 writes records until %3 ms; %4")
                     .arg(name, entry.field)
                     .arg(end)
                     .arg(why));
        }
        lastBefore = std::max(lastBefore.value_or(0), std::min<double>(end, change.atMs));
    }
    // With a last record at 2000 ms and a change at 5000 ms, the next record may come at 13000 ms,
    // as the gap is 11,000 ms. At 12999 ms it is refused.
    if (lastBefore && firstAfter && *firstAfter - *lastBefore < kGameEndsAfterMs + kGameEndMarginMs) {
        fail(change.field + ".settings", QString("%1's game goes on through it: its records at %2 ms and %3 ms; %4")
                                             .arg(name)
                                             .arg(*lastBefore)
                                             .arg(*firstAfter)
                                             .arg(why));
    }
}

// Applies one event to a player's state, or throws without changing it. A player who has lost the
// connection may still leave or crash; getting it back needs a loss before it.
void ScenarioLoader::checkPresence(const TimelineEntry& entry, const QString& name, Presence* presence) {
    switch (entry.kind) {
        case ActionKind::Leave:
        case ActionKind::Crash:
            *presence = Presence::Gone;
            break;
        case ActionKind::ConnectionLost:
            if (*presence == Presence::Lost) {
                fail(entry.field + ".connection", name + " has already lost the connection");
            }
            *presence = Presence::Lost;
            break;
        case ActionKind::ConnectionBack:
            if (*presence != Presence::Lost) {
                fail(entry.field + ".connection", name + " has not lost the connection");
            }
            *presence = Presence::Connected;
            break;
        default:
            break;
    }
}

// Used for a player's first record, for "game" events and for streams, which pass their own extra
// keys. A field that is not in the object stays unset in the update. There is no attempt in here,
// so the first mistake ends the record.
GameUpdate ScenarioLoader::readGame(const QJsonObject& object, const QString& field,
                                    const std::set<QString>& extraKeys) {
    std::set<QString> keys = kGameKeys;
    keys.insert(extraKeys.begin(), extraKeys.end());
    allowKeys(object, field, keys);
    // The upper limit is what an int can hold and not what a game would send, so a scenario can
    // also try unusual values.
    const int kMaxInt = std::numeric_limits<int>::max();
    GameUpdate update;
    if (object.contains("position")) {
        update.position = readPoint(object["position"], field + ".position");
    }
    if (object.contains("heading")) {
        update.heading = readInt(object["heading"], field + ".heading", 0, kMaxInt);
    }
    if (object.contains("short")) {
        update.shortFrequency = readInt(object["short"], field + ".short", 0, kMaxInt);
    }
    if (object.contains("long")) {
        update.longFrequency = readInt(object["long"], field + ".long", 0, kMaxInt);
    }
    if (object.contains("voice")) {
        update.voiceLevel = readInt(object["voice"], field + ".voice", 0, kMaxInt);
    }
    if (object.contains("key")) {
        const QJsonValue key = object["key"];
        if (key.isString()) {
            const QString name = readChoice(key, field + ".key", {"none", "short", "long"});
            // The names are a shorthand for the record's numbers: "none" is 0, "short" is 1,
            // "long" is 2. A number is taken as it is, also above 2.
            update.key = name == "none" ? 0 : name == "short" ? 1 : 2;
        } else {
            update.key = readInt(key, field + ".key", 0, kMaxInt);
        }
    }
    return update;
}

Point ScenarioLoader::readPoint(const QJsonValue& value, const QString& field) {
    const QJsonArray array = value.toArray();
    // Exactly three numbers: a value of another type gives an empty list and fails here too. Each
    // coordinate is then read with its own field name, such as "position[1]", for the message.
    if (!value.isArray() || array.size() != 3) {
        fail(field, "must be a point [x, y, z], not " + describe(value));
    }
    Point point;
    point.x = readNumber(array[0], field + "[0]");
    point.y = readNumber(array[1], field + "[1]");
    point.z = readNumber(array[2], field + "[2]");
    return point;
}

// Both limits are included. JSON does not tell whole numbers from others, so 3.0 is accepted as 3
// and 3.5 is refused.
int ScenarioLoader::readInt(const QJsonValue& value, const QString& field, int minimum, int maximum) {
    const double number = value.toDouble();
    if (!value.isDouble() || number != std::floor(number)) {
        fail(field, "must be a whole number, not " + describe(value));
    }
    // Compared as double and before the cast, because converting a number outside the range of
    // int, such as 1e10, is undefined in C++.
    if (number < minimum || number > maximum) {
        fail(field, QString("must be from %1 to %2, not %3").arg(minimum).arg(maximum).arg(describe(value)));
    }
    return static_cast<int>(number);
}

double ScenarioLoader::readNumber(const QJsonValue& value, const QString& field) {
    if (!value.isDouble()) {
        fail(field, "must be a number, not " + describe(value));
    }
    return value.toDouble();
}

// Accepts an empty text; callers that need content check for it themselves.
QString ScenarioLoader::readString(const QJsonValue& value, const QString& field) {
    if (!value.isString()) {
        fail(field, "must be a text, not " + describe(value));
    }
    return value.toString();
}

// Takes JSON's true and false alone; 1 or "true" in quotes is refused and not converted.
bool ScenarioLoader::readBool(const QJsonValue& value, const QString& field) {
    if (!value.isBool()) {
        fail(field, "must be true or false, not " + describe(value));
    }
    return value.toBool();
}

// The comparison is exact, including upper and lower case. The message lists the choices in the
// order given by the caller.
QString ScenarioLoader::readChoice(const QJsonValue& value, const QString& field, const QStringList& choices) {
    const QString text = value.isString() ? value.toString() : QString();
    if (!value.isString() || !choices.contains(text)) {
        QStringList shown;
        for (const QString& choice : choices) {
            shown << quoted(choice);
        }
        fail(field, "must be one of " + shown.join(", ") + ", not " + describe(value));
    }
    return text;
}

// Turns a name into the player's index. It can find a player once that player has been added to
// the scenario, which is why the players are read before events and bounds.
int ScenarioLoader::readPlayerName(const QJsonValue& value, const QString& field, const Scenario& scenario) {
    const QString name = readString(value, field);
    const int index = scenario.playerIndex(name);
    if (index < 0) {
        fail(field, quoted(name) + " is not one of the scenario's players");
    }
    return index;
}

QString ScenarioLoader::readChannelPath(const QJsonValue& value, const QString& field) {
    const QString text = readString(value, field);
    const QStringList names = text.split('/');
    // Splitting keeps empty parts, so a leading, trailing or doubled slash shows up as an empty
    // name: "/Base", "Base/" and "Base//Alpha" are refused. Accepted paths are returned unchanged
    // and can be compared as plain texts.
    if (text.isEmpty() || names.contains(QString())) {
        fail(field, quoted(text) + " is no channel path (names from the top down, joined by \"/\")");
    }
    return text;
}

QString ScenarioLoader::readKnownChannel(const QJsonValue& value, const QString& field, const Scenario& scenario) {
    const QString path = readChannelPath(value, field);
    // The list includes the parents that readChannels added, so a player may stand in "Base" even
    // if the file declares "Base/Alpha" alone.
    const bool known = std::any_of(scenario.channels.begin(), scenario.channels.end(),
                                   [&](const ChannelSetup& channel) { return channel.path == path; });
    if (!known && channelsRead_) {
        fail(field, quoted(path) + " is not one of the scenario's channels");
    }
    return path;
}

// Stops at the first unknown key. Many callers wrap it in an attempt to go on with the known keys;
// where they do not, the unknown key ends the whole object. An empty field stands for the root,
// whose keys have no prefix.
void ScenarioLoader::allowKeys(const QJsonObject& object, const QString& field, const std::set<QString>& keys) {
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (keys.count(it.key()) == 0) {
            const QString where = field.isEmpty() ? it.key() : field + "." + it.key();
            fail(where, "unknown field; expected one of " + join(keys));
        }
    }
}

// Does not return: it throws, and callers use the checked value right after it without a further
// test. The field doubles as the message's path and as the key for finding the line.
void ScenarioLoader::fail(const QString& field, const QString& what) const {
    static const QRegularExpression kElement("^(\\w+)\\[(\\d+)\\]");
    static const QRegularExpression kKey("^(\\w+)");
    const QRegularExpressionMatch element = kElement.match(field);
    const QRegularExpressionMatch key = kKey.match(field);
    // The line is that of the top-level element or key, not of the inner field:
    // "timeline[3].expect.hears" gives the line of the fourth timeline element,
    // "settings.channelPath" that of "settings". If neither pattern fits, the line is 0.
    const int line = element.hasMatch() ? locator_.line(element.captured(1), element.captured(2).toInt())
                     : key.hasMatch()   ? locator_.keyLine(key.captured(1))
                                        : 0;
    const QString place = line > 0 ? QString("%1:%2").arg(file_).arg(line) : file_;
    // The three texts go into one arg() call, which replaces all places in a single pass. In a
    // chain of calls, a "%2" inside a text from the file would be taken for a place to fill.
    throw ScenarioError{line, QString("%1: %2: %3").arg(place, field, what)};
}

}  // namespace sim
