#pragma once
// The clipboard of the client's Qt application: the watch follows its dataChanged signal.

#include "platform_services.h"

#include <QObject>

class QtClipboardWatch final : public services::ClipboardWatch {
public:
    explicit QtClipboardWatch(std::function<void()> changed);

private:
    QObject receiver;  // its connection ends with it
};
