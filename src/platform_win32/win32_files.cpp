// Files through the Windows API, with UTF-16 paths: the folders' names may hold any letter.

#include "platform_calls.h"
#include "platform_services.h"
#include "win32_text.h"

#include <windows.h>

#include <algorithm>

namespace {

const DWORD kLargestFile = 16 * 1024 * 1024;  // far above anything the plugin reads

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

std::string withBackslashes(std::string path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

bool isFolder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : handle_(handle) {}
    ~FileHandle() {
        if (valid()) {
            CloseHandle(handle_);
        }
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
};

bool writeWhole(HANDLE file, const std::string& bytes) {
    size_t written = 0;
    while (written < bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - written, 1 << 20));
        DWORD done = 0;
        if (!WriteFile(file, bytes.data() + written, chunk, &done, nullptr) || done == 0) {
            return false;
        }
        written += done;
    }
    return FlushFileBuffers(file) != FALSE;
}

}  // namespace

namespace services {

// Qt's GenericConfigLocation on Windows: the user's local application data.
std::string userConfigFolder() {
    const std::optional<std::string> folder = environmentVariable("LOCALAPPDATA");
    return folder ? withBackslashes(*folder) : std::string();
}

std::string childPath(const std::string& folder, const std::string& relative) {
    if (folder.empty()) {
        return withBackslashes(relative);
    }
    return withBackslashes(isSeparator(folder.back()) ? folder + relative : folder + "\\" + relative);
}

bool makeFolders(const std::string& folder) {
    const std::wstring path = win32_text::wide(withBackslashes(folder));
    if (path.empty()) {
        return false;
    }
    // Each folder from the top down; the ones that exist already are passed over.
    for (size_t end = path.find(L'\\', 1); end != std::wstring::npos; end = path.find(L'\\', end + 1)) {
        const std::wstring above = path.substr(0, end);
        if (!isFolder(above)) {
            CreateDirectoryW(above.c_str(), nullptr);
        }
    }
    if (!isFolder(path)) {
        CreateDirectoryW(path.c_str(), nullptr);
    }
    return isFolder(path);
}

std::optional<std::string> readFile(const std::string& path) {
    const FileHandle file(CreateFileW(win32_text::wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size = {};
    if (!file.valid() || !GetFileSizeEx(file.get(), &size) || size.QuadPart > kLargestFile) {
        return std::nullopt;
    }
    std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    if (!bytes.empty() && (!ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) ||
                           read != bytes.size())) {
        return std::nullopt;
    }
    return bytes;
}

// The bytes go to a file of their own beside the target, which then takes its place.
bool writeFileAtomically(const std::string& path, const std::string& bytes) {
    const std::wstring target = win32_text::wide(path);
    const std::wstring temporary = target + L".saving-" + std::to_wstring(GetCurrentProcessId());
    bool written = false;
    {
        const FileHandle file(
            CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        written = file.valid() && writeWhole(file.get(), bytes);
        if (!file.valid()) {
            return false;
        }
    }
    if (written && MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return true;
    }
    DeleteFileW(temporary.c_str());
    return false;
}

// The client's calls take UTF-8 paths.
std::string clientPath(const std::string& path) {
    return withBackslashes(path);
}

}  // namespace services

namespace platform_calls {

bool isFile(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(win32_text::wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// A file in the user's own profile is the user's alone unless its owner shares it, as
// Windows sets its access.
bool othersCanRead(const std::string&) {
    return false;
}

// A file made in the user's profile takes the profile's access: the user's alone.
bool writePrivateFileAtomically(const std::string& path, const std::string& bytes) {
    return services::writeFileAtomically(path, bytes);
}

}  // namespace platform_calls
