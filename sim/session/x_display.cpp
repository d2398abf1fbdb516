#include "session/x_display.h"

namespace sim {

namespace {

constexpr int kStartTimeoutMs = 10000;

}  // namespace

XDisplay::XDisplay(QObject* parent) : QObject(parent) {}

XDisplay::~XDisplay() {
    for (QProcess* writer : writers_) {
        writer->kill();
        writer->waitForFinished(1000);
        delete writer;
    }
    if (server_.state() != QProcess::NotRunning) {
        server_.terminate();
        if (!server_.waitForFinished(3000)) {
            server_.kill();
            server_.waitForFinished(1000);
        }
    }
}

bool XDisplay::start(QString* error) {
    // Xvfb picks a free display itself and writes its number once it accepts clients.
    server_.setProcessChannelMode(QProcess::SeparateChannels);
    server_.setStandardErrorFile(QProcess::nullDevice());
    server_.start("Xvfb", {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "320x240x24"});
    if (!server_.waitForStarted(kStartTimeoutMs)) {
        *error = "cannot start Xvfb: " + server_.errorString();
        return false;
    }
    QByteArray output;
    while (!output.contains('\n')) {
        if (!server_.waitForReadyRead(kStartTimeoutMs)) {
            *error = "Xvfb did not name its display";
            return false;
        }
        output += server_.readAllStandardOutput();
    }
    display_ = ":" + QString::fromLatin1(output.trimmed());
    return true;
}

void XDisplay::writeClipboard(const QString& text) {
    // A writer whose selection was taken over has ended by itself.
    for (auto it = writers_.begin(); it != writers_.end();) {
        if ((*it)->state() == QProcess::NotRunning) {
            delete *it;
            it = writers_.erase(it);
        } else {
            ++it;
        }
    }
    auto* writer = new QProcess();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", display_);
    writer->setProcessEnvironment(environment);
    writer->setStandardOutputFile(QProcess::nullDevice());
    writer->setStandardErrorFile(QProcess::nullDevice());
    // In the foreground, so that it stays this process's child until another record replaces it.
    writer->start("xclip", {"-selection", "clipboard", "-quiet"});
    writer->write(text.toUtf8());
    writer->closeWriteChannel();
    writers_.push_back(writer);
}

}  // namespace sim
