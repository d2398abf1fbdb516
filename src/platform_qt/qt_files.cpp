// Files through Qt: paths are UTF-8 here and in the file system's own encoding for the client.

#include "platform_calls.h"
#include "platform_services.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

QString pathText(const std::string& path) {
    return QString::fromStdString(path);
}

}  // namespace

namespace services {

std::string userConfigFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).toStdString();
}

std::string childPath(const std::string& folder, const std::string& relative) {
    return QDir(pathText(folder)).filePath(pathText(relative)).toStdString();
}

bool makeFolders(const std::string& folder) {
    return QDir().mkpath(pathText(folder));
}

std::optional<std::string> readFile(const std::string& path) {
    QFile file(pathText(path));
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return file.readAll().toStdString();
}

bool writeFileAtomically(const std::string& path, const std::string& bytes) {
    QSaveFile file(pathText(path));
    const qint64 size = static_cast<qint64>(bytes.size());
    return file.open(QIODevice::WriteOnly) && file.write(bytes.data(), size) == size && file.commit();
}

std::string clientPath(const std::string& path) {
    return QFile::encodeName(pathText(path)).toStdString();
}

}  // namespace services

namespace platform_calls {

bool isFile(const std::string& path) {
    return QFileInfo(pathText(path)).isFile();
}

bool othersCanRead(const std::string& path) {
    return (QFile::permissions(pathText(path)) & (QFileDevice::ReadGroup | QFileDevice::ReadOther)) != 0;
}

// QSaveFile gives the file it replaces the old one's access, and a new one the umask's: that
// one is made the owner's alone before it takes the name.
bool writePrivateFileAtomically(const std::string& path, const std::string& bytes) {
    QSaveFile file(pathText(path));
    const bool isNew = !QFileInfo::exists(pathText(path));
    const qint64 size = static_cast<qint64>(bytes.size());
    if (!file.open(QIODevice::WriteOnly) ||
        (isNew && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))) {
        return false;
    }
    return file.write(bytes.data(), size) == size && file.commit();
}

}  // namespace platform_calls
