#include "session/player_settings_file.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace sim {

// Plain where the INI reader takes the text as it stands; quoted, with '"' and '\' escaped,
// where it would trim spaces, split at commas or read escapes.
QString PlayerSettingsFile::iniValue(const QString& value) {
    static const QRegularExpression kPlain("^[A-Za-z0-9%._+-]+$");
    if (kPlain.match(value).hasMatch()) {
        return value;
    }
    QString escaped = value;
    escaped.replace("\\", "\\\\").replace("\"", "\\\"");
    return "\"" + escaped + "\"";
}

QByteArray PlayerSettingsFile::text(const std::map<QString, QString>& settings) {
    QString text = "[General]\n";
    for (const auto& setting : settings) {
        text += setting.first + "=" + iniValue(setting.second) + "\n";
    }
    return text.toUtf8();
}

bool PlayerSettingsFile::write(const QString& configFolder, const std::map<QString, QString>& settings,
                               QString* error) {
    const QString folder = QDir(configFolder).filePath("valdra_radio");
    QFile file(QDir(folder).filePath("settings.ini"));
    if (!QDir().mkpath(folder) || !file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner) || file.write(text(settings)) < 0 || !file.flush()) {
        *error = "cannot write the settings file " + file.fileName() + ": " + file.errorString();
        return false;
    }
    return true;
}

}  // namespace sim
