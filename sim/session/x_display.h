#pragma once
// A virtual X server (Xvfb) of one player's own, for --x11: the player's Qt application
// runs on it, and the game's records reach its clipboard through xclip.

#include <QObject>
#include <QProcess>
#include <QString>

#include <vector>

namespace sim {

class XDisplay : public QObject {
    Q_OBJECT

public:
    explicit XDisplay(QObject* parent = nullptr);
    ~XDisplay() override;

    // Starts Xvfb on a free display; false with *error set when it does not come up.
    bool start(QString* error);
    QString display() const { return display_; }  // ":3"

    // Writes the text onto this display's clipboard from a process of its own, as a game does.
    void writeClipboard(const QString& text);

private:
    QProcess server_;
    QString display_;
    std::vector<QProcess*> writers_;
};

}  // namespace sim
