/*
 * Joins a watcher's callback to the clipboard's change signal and reads the clipboard's text as
 * UTF-8, both through one lookup that gives null when there is no QGuiApplication.
 */
#include "qt_clipboard_watch.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

QClipboard* applicationClipboard() {
    // Without a GUI application there is no clipboard.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        return nullptr;
    }
    return QGuiApplication::clipboard();
}

}  // namespace

QtClipboardWatch::QtClipboardWatch(std::function<void()> changed) {
    // The clipboard must exist here; watchClipboard checks that before it makes a watch.
    QObject::connect(applicationClipboard(), &QClipboard::dataChanged, &receiver, std::move(changed));
}

namespace services {

std::unique_ptr<ClipboardWatch> watchClipboard(std::function<void()> changed) {
    if (applicationClipboard() == nullptr) {
        return nullptr;
    }
    return std::make_unique<QtClipboardWatch>(std::move(changed));
}

std::string clipboardText() {
    const QClipboard* clipboard = applicationClipboard();
    // Empty text stands both for no clipboard and for a clipboard without text.
    return clipboard != nullptr ? clipboard->text(QClipboard::Clipboard).toUtf8().toStdString() : std::string();
}

}  // namespace services
