/*
 * Supplies the path and password of the game's channel, each looked up on its own: the environment
 * variable wins, then settings.ini in the config folder, then the build's default.
 * loadChannelSettings keeps the file's values in the variables below, and ts3plugin_init calls it
 * before restartPlugin so that they are ready by then. The environment is read again on each
 * request.
 */
#include "listener/channel_settings.h"

#include "host/host.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <QVariant>
#include <QtGlobal>

namespace {

QByteArray filePath;
QByteArray filePassword;
// These flags tell a key that is present but empty from a missing one: an empty channelPassword in
// the file still replaces the default.
bool fileHasPath = false;
bool fileHasPassword = false;

QByteArray setting(const char* variable, bool fromFile, const QByteArray& fileValue, const char* builtIn) {
    // A variable that is set but empty counts as set, so it overrides the file and the default
    // with an empty text.
    if (qEnvironmentVariableIsSet(variable)) {
        return qgetenv(variable);
    }
    return fromFile ? fileValue : QByteArray(builtIn);
}

// The file format splits an unquoted value at its commas; a password may hold some.
QByteArray textOf(const QVariant& value) {
    return (value.type() == QVariant::StringList ? value.toStringList().join(QLatin1Char(',')) : value.toString())
        .toUtf8();
}

}  // namespace

void clearChannelSettings() {
    filePath.clear();
    filePassword.clear();
    fileHasPath = false;
    fileHasPassword = false;
}

void loadChannelSettings(const QString& configFolder) {
    // Clearing first means that a folder without the file leaves no values from an earlier load.
    clearChannelSettings();
    if (configFolder.isEmpty()) {
        return;
    }
    const QString file = QDir(configFolder).filePath(QStringLiteral("valdra_radio/settings.ini"));
    if (!QFileInfo(file).isFile()) {
        return;
    }
    QSettings settings(file, QSettings::IniFormat);
    fileHasPath = settings.contains(QStringLiteral("channelPath"));
    fileHasPassword = settings.contains(QStringLiteral("channelPassword"));
    filePath = textOf(settings.value(QStringLiteral("channelPath")));
    filePassword = textOf(settings.value(QStringLiteral("channelPassword")));
    // Either permission bit is enough for the warning; the values are used all the same.
    if (QFile::permissions(file) & (QFileDevice::ReadGroup | QFileDevice::ReadOther)) {
        logNotice(QFile::encodeName(file) + " can be read by other users; it holds the channel password", kLogWarning);
    }
}

QList<QByteArray> channelPath() {
    const QByteArray text = setting("VALDRA_CHANNEL_PATH", fileHasPath, filePath, VALDRA_CHANNEL_PATH_DEFAULT);
    QList<QByteArray> names;
    // Empty pieces are dropped, so "/Game//Radio/" gives Game and Radio, and an empty text gives
    // an empty list.
    for (const QByteArray& name : text.split('/')) {
        if (!name.isEmpty()) {
            names.append(name);
        }
    }
    return names;
}

QByteArray channelPassword() {
    return setting("VALDRA_CHANNEL_PASSWORD", fileHasPassword, filePassword, VALDRA_CHANNEL_PASSWORD_DEFAULT);
}
