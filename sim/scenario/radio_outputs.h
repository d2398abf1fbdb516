#pragma once
// Where a player's two radio sets play and how loud, as the player's settings ask it: the
// expectation the simulator measures the plugin's sound against. It reads the four keys the
// way the plugin is documented to (an ear is "left", "right" or "both" in any case; a volume is
// a whole number from 0 to 200, a "%" after it or not); a value that is none of these keeps
// the default, both ears at 100 %, as the plugin keeps it.

#include <QJsonObject>
#include <QString>

#include <map>

namespace sim {

class RadioOutputs {
public:
    struct Set {
        QString ear = "both";  // "left", "right", "both"
        double gain = 1;       // the volume, 1 at 100 %

        // Whether the set's sound reaches that channel, 0 the left, 1 the right.
        bool reaches(int channel) const { return ear == "both" || ear == (channel == 0 ? "left" : "right"); }
    };

    static RadioOutputs fromSettings(const std::map<QString, QString>& settings);
    // The same, with the plugin's variables of the player's environment over the file's keys.
    static RadioOutputs fromSetup(const std::map<QString, QString>& settings,
                                  const std::map<QString, QString>& environment);
    static RadioOutputs fromJson(const QJsonObject& json);
    QJsonObject toJson() const;

    // "short" or "long"; any other radio plays as a default set.
    const Set& of(const QString& radio) const;

private:
    static QString earOf(const QString& text);
    static double gainOf(const QString& text);

    Set short_;
    Set long_;
    Set default_;
};

}  // namespace sim
