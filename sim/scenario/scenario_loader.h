#pragma once
// Reads a scenario file and checks every field of it, so that a mistake is reported with the
// file, the line and the field it is in before anything runs.

#include "scenario/json_locator.h"
#include "scenario/scenario.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace sim {

class ScenarioLoader {
public:
    // On failure returns false and sets *error to every mistake in the file, one a line,
    // each as "FILE:LINE: FIELD: what is wrong", in the order of their lines.
    static bool load(const QString& file, Scenario* scenario, QString* error);

private:
    struct ScenarioError {
        int line;  // 0: not known
        QString message;
    };
    enum class Presence { Connected, Lost, Gone };

    ScenarioLoader(const QString& file, const QByteArray& text);

    bool attempt(const std::function<void()>& read);  // false: the mistake is noted

    void read(const QJsonObject& root, Scenario* scenario);
    void readSettings(const QJsonValue& value, Scenario* scenario);
    void readNetwork(const QJsonValue& value, Scenario* scenario);
    DelayRange readDelayRange(const QJsonValue& value, const QString& field);
    void readChannels(const QJsonValue& value, Scenario* scenario);
    void readPlayers(const QJsonValue& value, Scenario* scenario);
    void readPlayer(const QJsonValue& value, const QString& field, const Scenario& scenario, PlayerSetup* player);
    std::map<QString, QString> readPlayerSettings(const QJsonValue& value, const QString& field);
    std::map<QString, QString> readPlayerEnvironment(const QJsonValue& value, const QString& field);
    QString readFileText(const QJsonValue& value, const QString& field, const QString& asHeld);
    void readTimeline(const QJsonValue& value, Scenario* scenario);
    TimelineEntry readEntry(const QJsonObject& object, const QString& field, const Scenario& scenario);
    void readAction(const QJsonObject& object, const QString& action, const QString& field, const Scenario& scenario,
                    TimelineEntry* entry);
    void readCommand(const QJsonValue& value, const QString& field, TimelineEntry* entry);
    // ---- expectations: a table of kinds and of the fields beside them, walked by one reader
    // What the fields shared by several kinds say.
    struct ExpectationShared {
        int withinMs = 1000;
        std::optional<QString> ear;
        std::optional<double> level;
        std::optional<double> tolerance;
    };
    // One expectation object, where it is, whose it is, and its shared fields read.
    struct ExpectationSource {
        const QJsonObject& object;
        const QString& field;
        const Scenario& scenario;
        int player;
        const ExpectationShared& shared;
        QJsonValue value(const char* key) const { return object[key]; }
        QString at(const char* key) const { return field + "." + key; }
    };
    struct ExpectationKind {
        const char* name;
        Check (*read)(ScenarioLoader& loader, const ExpectationSource& source);
    };
    struct ExpectationField {
        const char* key;
        std::vector<const char*> owners;  // one of these keys must be there too; none: any expectation takes it
        // Reads a shared field; nullptr: the kind it belongs to reads it.
        void (*read)(ScenarioLoader& loader, const QJsonValue& value, const QString& field, ExpectationShared* shared);
        QString strayText() const;  // what is wrong when none of its owners is there
    };
    static const std::vector<ExpectationKind>& expectationKinds();
    static const std::vector<ExpectationField>& expectationFields();
    std::vector<Check> readExpectations(const QJsonValue& value, const QString& field, const Scenario& scenario,
                                        int player);
    ExpectationShared readExpectationFields(const QJsonObject& object, const QString& field);
    Check readHearing(const QJsonObject& object, const QString& field, const Scenario& scenario, int player);
    void readVoiceCheck(const QJsonObject& object, const QString& field, const Scenario& scenario, Check* check);
    void readTraffic(const QJsonValue& value, Scenario* scenario);
    std::vector<TrafficBound> readTrafficBounds(const QJsonValue& value, const QString& field,
                                                const Scenario& scenario);
    TrafficBound readTrafficScope(const QJsonObject& object, const QString& field, const Scenario& scenario);
    void checkTimeline(Scenario* scenario);
    void checkPresence(const TimelineEntry& entry, const QString& name, Presence* presence);
    void checkSettingsChange(const Scenario& scenario, size_t index);

    GameUpdate readGame(const QJsonObject& object, const QString& field, const std::set<QString>& extraKeys);
    Point readPoint(const QJsonValue& value, const QString& field);
    int readInt(const QJsonValue& value, const QString& field, int minimum, int maximum);
    double readNumber(const QJsonValue& value, const QString& field);
    QString readString(const QJsonValue& value, const QString& field);
    bool readBool(const QJsonValue& value, const QString& field);
    QString readChoice(const QJsonValue& value, const QString& field, const QStringList& choices);
    int readPlayerName(const QJsonValue& value, const QString& field, const Scenario& scenario);
    QString readChannelPath(const QJsonValue& value, const QString& field);
    // A channel path that names one of the scenario's channels.
    QString readKnownChannel(const QJsonValue& value, const QString& field, const Scenario& scenario);
    void allowKeys(const QJsonObject& object, const QString& field, const std::set<QString>& keys);

    [[noreturn]] void fail(const QString& field, const QString& what) const;

    QString file_;
    JsonLocator locator_;
    std::vector<ScenarioError> errors_;
    bool channelsRead_ = false;
};

}  // namespace sim
