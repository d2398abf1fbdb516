#pragma once
// A player's own settings file, valdra_radio/settings.ini under its voice client's configuration
// folder, written before the player starts so that its plugin reads the scenario's settings the
// way it reads a user's: through the file. Only the owner may read it, as the plugin asks of a
// file that may hold a channel's password.

#include <QString>

#include <map>

namespace sim {

class PlayerSettingsFile {
public:
    // False: *error says why.
    static bool write(const QString& configFolder, const std::map<QString, QString>& settings, QString* error);
    // The file's text: the keys under [General], each value as it is (quoted where the INI format
    // would otherwise change it).
    static QByteArray text(const std::map<QString, QString>& settings);

private:
    static QString iniValue(const QString& value);
};

}  // namespace sim
