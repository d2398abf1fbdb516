// The settings file through QSettings' ini format, and the environment.

#include "platform_services.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <QVariant>
#include <QtGlobal>

namespace {

// The format splits an unquoted value at its commas; a password may hold some.
std::string textOf(const QVariant& value) {
    // An unquoted ab,cd comes as a list of ab and cd, and the join makes it ab,cd again.
    return (value.type() == QVariant::StringList ? value.toStringList().join(QLatin1Char(',')) : value.toString())
        .toUtf8()
        .toStdString();
}

std::optional<std::string> valueOf(const QSettings& settings, const QString& key) {
    // A missing key gives nothing and a key with an empty value an empty string, so the caller can
    // tell them apart.
    if (!settings.contains(key)) {
        return std::nullopt;
    }
    return textOf(settings.value(key));
}

}  // namespace

namespace services {

std::optional<SettingsFile> readSettingsFile(const std::string& configFolder) {
    const QString file =
        QDir(QString::fromStdString(configFolder)).filePath(QStringLiteral("valdra_radio/settings.ini"));
    // QSettings would take a missing file for an empty one; this check keeps no file apart from a
    // file without the keys.
    if (!QFileInfo(file).isFile()) {
        return std::nullopt;
    }
    const QSettings settings(file, QSettings::IniFormat);
    SettingsFile found;
    found.channelPath = valueOf(settings, QStringLiteral("channelPath"));
    found.channelPassword = valueOf(settings, QStringLiteral("channelPassword"));
    found.othersCanRead = (QFile::permissions(file) & (QFileDevice::ReadGroup | QFileDevice::ReadOther)) != 0;
    // In the file system's encoding, unlike the UTF-8 of configFolder.
    found.shownPath = QFile::encodeName(file).toStdString();
    return found;
}

std::optional<std::string> environmentVariable(const char* name) {
    // Asked first because qgetenv gives an empty array both for an unset variable and for an empty
    // one.
    if (!qEnvironmentVariableIsSet(name)) {
        return std::nullopt;
    }
    return qgetenv(name).toStdString();
}

}  // namespace services
