/*
 * Opens a plugin file on construction, closes it on destruction, and gathers the reasons for a
 * failed load in one string, which loaded() requires to be empty.
 */
#include "player/client/opened_module.h"

namespace sim {

OpenedModule::OpenedModule(const std::string& path) {
    handle_ = openPlugin(path, &error_);
}

OpenedModule::~OpenedModule() {
    if (handle_ != nullptr) {
        closePlugin(handle_);
    }
}

bool OpenedModule::loaded() const {
    return handle_ != nullptr && error_.empty();
}

const std::string& OpenedModule::error() const {
    return error_;
}

void OpenedModule::noteMissing(const char* symbol) {
    // Two missing names a and b read "missing entry points: a, b".
    error_ += (error_.empty() ? "missing entry points: " : ", ") + std::string(symbol);
}

}  // namespace sim
