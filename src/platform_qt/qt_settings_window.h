#pragma once
// The settings window on Linux: a Qt Widgets dialog on the client's GUI thread, parented to
// the client's widget, modeless, so that the client's loop serves it and the entry point that
// opens it returns at once.

#include "settings_window.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;

class QtSettingsWindow final : public QDialog {
public:
    static constexpr const char* kTitle = "Valdra radio settings";

    QtSettingsWindow(QWidget* parent, services::SettingsActions actions);

private:
    // One radio set's two fields.
    struct RadioFields {
        QComboBox* ear;
        QLineEdit* volume;
    };

    QLineEdit* addText(const char* name, const char* label, const services::SettingsField& field, bool masked);
    RadioFields addRadio(const char* title, const char* earName, const char* volumeName,
                         const services::SettingsField& ear, const services::SettingsField& volume);
    void addRow(const char* label, QWidget* field, const services::SettingsField& value, QWidget* after = nullptr);
    services::SettingsForm typed() const;
    // Checks and saves what is typed; shows why not, and then writes nothing.
    bool take();

    services::SettingsActions actions_;
    services::SettingsForm shown_;  // as filled: the fields a variable sets keep these
    class QFormLayout* form_;
    QLineEdit* path_;
    QLineEdit* password_;
    RadioFields shortRange_;
    RadioFields longRange_;
    QLabel* problem_;
};
