#pragma once
// Opening a plugin file and resolving its entry points by name, as the voice client does on
// its platform (dlopen on Linux, LoadLibrary on Windows); the loaders of both plugin
// interfaces open their files through it (opened_module.h).

#include <string>

namespace sim {

// Linux: dlopen with RTLD_NOW | RTLD_LOCAL. Windows: LoadLibraryW of the UTF-8 path. Null,
// with the reason in error, when it fails ("LoadLibrary error: N" on Windows, as the client
// logs it).
void* openPlugin(const std::string& path, std::string* error);
// Linux: with RTLD_LAZY, so that an unresolved symbol of another interface does not matter.
void* openPluginLazily(const std::string& path);
void closePlugin(void* handle);
// The entry point's address; null when the file has none of that name.
void* findEntry(void* handle, const char* symbol);

}  // namespace sim
