#pragma once
// The Windows clipboard: the services' window listens for its changes while a watch exists.

#include "platform_services.h"

#include <cstdint>

class Win32ClipboardWatch final : public services::ClipboardWatch {
public:
    explicit Win32ClipboardWatch(std::function<void()> changed);
    ~Win32ClipboardWatch() override;

private:
    uintptr_t id;  // the window calls back under this id
};
