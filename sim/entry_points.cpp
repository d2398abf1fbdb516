/*
 * Loads a shared library and turns a failed load into text for the caller.
 */
#include "entry_points.h"

namespace sim {

void* openPlugin(const std::string& path, std::string* error) {
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        // dlerror forgets its message once it has returned it, so the result is kept and not asked
        // for twice.
        const char* reason = dlerror();
        *error = reason != nullptr ? reason : "dlopen failed: " + path;
    }
    return handle;
}

}  // namespace sim
