#pragma once
// Opening a plugin file and resolving its entry points by name, as the voice client does;
// shared by the loaders of both plugin interfaces.

#include <dlfcn.h>

#include <string>
#include <type_traits>

namespace sim {

// dlopen with RTLD_NOW | RTLD_LOCAL; null, with the reason in error, when it fails.
void* openPlugin(const std::string& path, std::string* error);

// Looks the entry point up; a missing one is added to the list of missing names.
template <typename Entry>
void resolveEntry(void* handle, Entry& entry, const char* symbol, std::string* missing) {
    void* address = dlsym(handle, symbol);
    if (address == nullptr) {
        *missing += (missing->empty() ? "" : ", ") + std::string(symbol);
    }
    entry = reinterpret_cast<Entry>(address);
}

}  // namespace sim
