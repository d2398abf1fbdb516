#pragma once
// The Windows clipboard: the services' window listens for its changes while a watch exists.

#include "services/platform_services.h"

#include <cstdint>

class Win32ClipboardWatch final : public platform::ClipboardWatch {
public:
    explicit Win32ClipboardWatch(std::function<void()> changed);
    ~Win32ClipboardWatch() override;

    void changed() const { changed_(); }

private:
    std::function<void()> changed_;
    uintptr_t id;
};
