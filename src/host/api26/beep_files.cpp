/*
 * Copies the beep sounds from the program's resources into a folder below the client's
 * configuration and hands out their paths. beepFolder links the two steps: installBeepFiles sets
 * it once each file is in place, and beepFilePath returns an empty path until then or after
 * forgetBeepFiles.
 */
#include "host/api26/beep_files.h"

#include "host/host.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QResource>
#include <QSaveFile>

namespace {

const char* const kBeeps[] = {"rbt_short.wav", "rbt_long.wav", "beep_in_long.wav"};

QString beepFolder;  // empty while the files are not in place

QByteArray resourceBytes(const char* name) {
    const QResource resource(QStringLiteral(":/sound/") + QLatin1String(name));
    if (!resource.isValid() || resource.data() == nullptr || resource.size() <= 0) {
        return QByteArray();
    }
    // This constructor copies the bytes, so the result does not depend on the local resource
    // object.
    return QByteArray(reinterpret_cast<const char*>(resource.data()), static_cast<int>(resource.size()));
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes the file whole or not at all, so that the client never plays half a beep.
bool holdsOrWrites(const QString& path, const QByteArray& bytes) {
    // An unreadable file also gives empty bytes, so bytes must not be empty here, or a missing
    // file would count as present; installBeepFiles checks that first.
    if (fileBytes(path) == bytes) {
        return true;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        return false;
    }
    // Reads the file back, so success means that the expected content is really there.
    return fileBytes(path) == bytes;
}

}  // namespace

bool installBeepFiles(const QString& configFolder) {
    // Clearing first keeps a failed install from leaving the folder of an earlier one in use.
    forgetBeepFiles();
    const QString folder = QDir(configFolder).filePath(QStringLiteral("valdra_radio/sounds"));
    bool ok = !configFolder.isEmpty() && QDir().mkpath(folder);
    for (const char* name : kBeeps) {
        const QByteArray bytes = resourceBytes(name);
        // After the first failure ok stays false and the remaining files are not written.
        ok = ok && !bytes.isEmpty() && holdsOrWrites(QDir(folder).filePath(QLatin1String(name)), bytes);
    }
    if (!ok) {
        logNotice("cannot write the beep sounds to " + QFile::encodeName(folder) + "; the radios work without beeps",
                  kLogWarning);
        return false;
    }
    beepFolder = folder;
    return true;
}

void forgetBeepFiles() {
    beepFolder.clear();
}

QByteArray beepFilePath(const char* name) {
    return beepFolder.isEmpty() ? QByteArray() : QFile::encodeName(QDir(beepFolder).filePath(QLatin1String(name)));
}
