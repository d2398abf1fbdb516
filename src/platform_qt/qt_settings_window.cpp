/*
 * Builds the dialog from the settings in force, and on OK or Apply turns its fields back into a
 * form, which the caller's actions check and then save. Opening and closing may be asked for from
 * any thread: off the main thread both functions hand themselves over to it. The pointer to the
 * one open window is used on that thread only, and it empties itself when the window is destroyed,
 * however that comes about.
 */
#include "qt_settings_window.h"

#include "platform_services.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The ears as the combo boxes list them, and as the form names them.
const char* const kEarNames[] = {"left", "right", "both"};
// Parallel to kEarNames: one index gives the label shown and the value that goes into the form.
const char* const kEarLabels[] = {"Left ear", "Right ear", "Both ears"};

QString text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

std::string utf8(const QString& text) {
    return text.toUtf8().toStdString();
}

// The one window open; gone when it is closed (it deletes itself) or its parent goes.
QPointer<QtSettingsWindow> openWindow;

}  // namespace

// Members are initialized in the order of their declaration: actions_ stands before shown_, which
// calls inForce on it.
QtSettingsWindow::QtSettingsWindow(QWidget* parent, services::SettingsActions actions)
    : QDialog(parent), actions_(std::move(actions)), shown_(actions_.inForce()) {
    setWindowTitle(QString::fromLatin1(kTitle));
    setObjectName(QStringLiteral("valdraRadioSettings"));
    auto* layout = new QVBoxLayout(this);
    form_ = new QFormLayout;
    layout->addLayout(form_);
    auto* channel = new QLabel(QStringLiteral("<b>The game's channel</b>"));
    form_->addRow(channel);
    path_ = addText("channelPath", "Path:", shown_.channelPath, false);
    password_ = addText("channelPassword", "Password:", shown_.channelPassword, true);
    shortRange_ =
        addRadio("Short-range set", "shortRadioEar", "shortRadioVolume", shown_.shortRadioEar, shown_.shortRadioVolume);
    longRange_ =
        addRadio("Long-range set", "longRadioEar", "longRadioVolume", shown_.longRadioEar, shown_.longRadioVolume);

    problem_ = new QLabel;
    problem_->setObjectName(QStringLiteral("problem"));
    problem_->setWordWrap(true);
    problem_->setStyleSheet(QStringLiteral("color: #b00020"));
    layout->addWidget(problem_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Apply | QDialogButtonBox::Cancel);
    buttons->setObjectName(QStringLiteral("buttons"));
    layout->addWidget(buttons);
    connect(buttons->button(QDialogButtonBox::Ok), &QPushButton::clicked, this, [this] {
        // On a problem the dialog stays open with the reason shown, so that the fields can be
        // corrected.
        if (take()) {
            accept();
        }
    });
    connect(buttons->button(QDialogButtonBox::Apply), &QPushButton::clicked, this, [this] {
        if (take()) {
            // Written after take, which has just set this line to its own empty answer.
            problem_->setText(QStringLiteral("Saved."));
        }
    });
    // Drops only what was typed since the last save; what an earlier Apply saved stays saved.
    connect(buttons->button(QDialogButtonBox::Cancel), &QPushButton::clicked, this, &QDialog::reject);
}

void QtSettingsWindow::addRow(const char* label, QWidget* field, const services::SettingsField& value, QWidget* after) {
    auto* row = new QHBoxLayout;
    row->addWidget(field, 1);
    if (after != nullptr) {
        row->addWidget(after);
    }
    if (!value.lockedBy.empty()) {
        // The variable wins over the file: shown, not editable, with its name.
        field->setEnabled(false);
        auto* locked = new QLabel(QStringLiteral("set by %1").arg(text(value.lockedBy)));
        // The field needs its own name before it comes here: channelPath gives
        // channelPathLockedBy.
        locked->setObjectName(field->objectName() + QStringLiteral("LockedBy"));
        row->addWidget(locked);
    }
    form_->addRow(QString::fromUtf8(label), row);
}

QLineEdit* QtSettingsWindow::addText(const char* name, const char* label, const services::SettingsField& field,
                                     bool masked) {
    auto* edit = new QLineEdit(text(field.value));
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMinimumWidth(220);
    if (masked) {
        edit->setEchoMode(QLineEdit::Password);
    }
    addRow(label, edit, field);
    return edit;
}

QtSettingsWindow::RadioFields QtSettingsWindow::addRadio(const char* title, const char* earName, const char* volumeName,
                                                         const services::SettingsField& ear,
                                                         const services::SettingsField& volume) {
    form_->addRow(new QLabel(QStringLiteral("<b>%1</b>").arg(QString::fromUtf8(title))));
    RadioFields fields{new QComboBox, new QLineEdit(text(volume.value))};
    fields.ear->setObjectName(QString::fromLatin1(earName));
    for (int i = 0; i < 3; ++i) {
        // The name goes in as the item's data, and typed reads that back, so a label can change
        // without changing what is saved.
        fields.ear->addItem(QString::fromLatin1(kEarLabels[i]), QString::fromLatin1(kEarNames[i]));
    }
    // findData gives -1 for a value that is none of the three names; the box then shows no choice,
    // and typed reads an empty string from it.
    fields.ear->setCurrentIndex(fields.ear->findData(text(ear.value)));
    addRow("Ear:", fields.ear, ear);
    fields.volume->setObjectName(QString::fromLatin1(volumeName));
    addRow("Volume:", fields.volume, volume, new QLabel(QStringLiteral("% (0 to 200)")));
    return fields;
}

services::SettingsForm QtSettingsWindow::typed() const {
    // Starting from the form as filled, a locked field reaches check and save with the value and
    // lock it was shown with, and keep passes over its widget.
    services::SettingsForm form = shown_;
    const auto keep = [](services::SettingsField& field, std::string value) {
        if (field.lockedBy.empty()) {
            field.value = std::move(value);
        }
    };
    keep(form.channelPath, utf8(path_->text()));
    keep(form.channelPassword, utf8(password_->text()));
    keep(form.shortRadioEar, utf8(shortRange_.ear->currentData().toString()));
    // Spaces around a volume are dropped, so " 80 " goes to the check as "80"; the path and the
    // password keep theirs.
    keep(form.shortRadioVolume, utf8(shortRange_.volume->text().trimmed()));
    keep(form.longRadioEar, utf8(longRange_.ear->currentData().toString()));
    keep(form.longRadioVolume, utf8(longRange_.volume->text().trimmed()));
    return form;
}

bool QtSettingsWindow::take() {
    const services::SettingsForm form = typed();
    std::string problem = actions_.check(form);
    if (problem.empty()) {
        // Reached only when the check found nothing. Like check, save answers with the problem's
        // text, and an empty one means success.
        problem = actions_.save(form);  // the GUI thread is the main thread
    }
    problem_->setText(text(problem));
    if (problem.empty()) {
        // Only a saved form becomes the new base for typed; after a failure the old base stays,
        // while the widgets keep what was typed.
        shown_ = form;
    }
    return problem.empty();
}

namespace services {

int settingsWindowOffer() {
    return kOnTheGuiThread;  // a Qt dialog, parented to the client's widget
}

void openSettingsWindow(void* parent, SettingsActions actions) {
    if (!onMainThread()) {
        // Not waited for: the window opens when the GUI thread's loop gets to this work. The
        // lambda holds its own copy of the actions, as the caller's may be gone by then.
        dispatchToMainThread([parent, actions] { openSettingsWindow(parent, actions); }, false);
        return;
    }
    // Widgets need the client's QApplication; a host with a plainer one gets no window.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        return;
    }
    // A second call brings the open window to the front as it is, with what is typed in it; the
    // parent and actions of that call go unused.
    if (openWindow != nullptr) {
        openWindow->show();
        openWindow->raise();
        openWindow->activateWindow();
        return;
    }
    auto* window = new QtSettingsWindow(static_cast<QWidget*>(parent), std::move(actions));
    // Hiding is not enough: the window must be destroyed on closing, so that openWindow empties
    // and the next call builds a dialog from the settings then in force.
    window->setAttribute(Qt::WA_DeleteOnClose);
    openWindow = window;
    window->show();
}

void closeSettingsWindow() {
    if (!onMainThread()) {
        // Waited for, so that the window is gone when the caller goes on; the GUI thread's loop
        // has to run for this to return.
        dispatchToMainThread([] { closeSettingsWindow(); }, true);
        return;
    }
    // Deleted here and now: nothing of it is left for the loop once the module is gone.
    delete openWindow.data();
}

}  // namespace services
