/*
 * The same four functions are written twice, and _WIN32 picks the Windows or the dlopen set at
 * compile time. A non-null handle from either open function is what findEntry searches and
 * closePlugin releases; addresses found through it must not be used once the library is unloaded.
 */
#include "player/client/entry_points.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace sim {

#if defined(_WIN32)

namespace {

HMODULE loadLibrary(const std::string& path, DWORD* error) {
    // This first call only measures; the second fills the buffer. The byte count is passed
    // explicitly, so no NUL is counted: a six-byte "é.dll" needs five wide characters.
    const int size = MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
    std::wstring widePath(static_cast<size_t>(size > 0 ? size : 0), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), widePath.data(), size);
    // The error code is read straight after the load, before another system call can replace it.
    const HMODULE module = LoadLibraryW(widePath.c_str());
    *error = module == nullptr ? GetLastError() : 0;
    return module;
}

}  // namespace

void* openPlugin(const std::string& path, std::string* error) {
    DWORD code = 0;
    const HMODULE module = loadLibrary(path, &code);
    if (module == nullptr) {
        *error = "LoadLibrary error: " + std::to_string(code);
    }
    return reinterpret_cast<void*>(module);
}

void* openPluginLazily(const std::string& path) {
    DWORD code = 0;
    return reinterpret_cast<void*>(loadLibrary(path, &code));
}

void closePlugin(void* handle) {
    FreeLibrary(reinterpret_cast<HMODULE>(handle));
}

void* findEntry(void* handle, const char* symbol) {
    return reinterpret_cast<void*>(GetProcAddress(reinterpret_cast<HMODULE>(handle), symbol));
}

#else

void* openPlugin(const std::string& path, std::string* error) {
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        // dlerror clears its message when read, so the one result is kept for both the test and
        // the copy.
        const char* reason = dlerror();
        *error = reason != nullptr ? reason : "dlopen failed: " + path;
    }
    return handle;
}

void* openPluginLazily(const std::string& path) {
    return dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
}

void closePlugin(void* handle) {
    dlclose(handle);
}

void* findEntry(void* handle, const char* symbol) {
    return dlsym(handle, symbol);
}

#endif

}  // namespace sim
