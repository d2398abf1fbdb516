#pragma once
// The settings a test gives the module: a settings file where the module looks for it, and
// environment variables, each gone again with its object.

#include "interface_facts.h"
#include "plugin_world.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QString>

// Where the module looks: the client's configuration folder (interface 26), or the
// platform's per-user one (interface 8; the tests' own under Qt's test mode).
inline QString settingsFolder(const PluginWorld& world) {
    return kApi26 ? world.configFolder.path() : QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (value != nullptr) {
            qputenv(name, value);
        }
    }
    ~ScopedEnv() { qunsetenv(name_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
};

inline const QFileDevice::Permissions kPrivate = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

class SettingsFile {
public:
    SettingsFile(const QString& folder, const QByteArray& text, QFileDevice::Permissions permissions = kPrivate)
        : path_(folder + "/valdra_radio/settings.ini") {
        QDir().mkpath(folder + "/valdra_radio");
        rewrite(text);
        QFile::setPermissions(path_, permissions);
    }
    ~SettingsFile() { QFile::remove(path_); }
    SettingsFile(const SettingsFile&) = delete;
    SettingsFile& operator=(const SettingsFile&) = delete;

    void rewrite(const QByteArray& text) {
        QFile file(path_);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            file.write(text);
        }
    }
    const QString& path() const { return path_; }

private:
    QString path_;
};
