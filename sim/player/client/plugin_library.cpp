/*
 * Looks up a plugin's entry points by name and makes private copies of library files. The loader
 * opens the file through its base class and then resolves each name, so that missing ones gather
 * in a single error text. copyLibrary places each copy in a folder of its own and registers both
 * with a process-wide list, whose destructor deletes them at exit.
 */
#include "player/client/plugin_library.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <type_traits>
#include <vector>

namespace sim {
namespace {

// The copies made by copyLibrary, removed when the process ends.
class LibraryCopies {
public:
    ~LibraryCopies() {
        for (const auto& copy : copies_) {
            // The file goes first, because rmdir removes only an empty folder.
            std::remove(copy.first.c_str());
            rmdir(copy.second.c_str());
        }
    }
    void add(const std::string& file, const std::string& folder) { copies_.emplace_back(file, folder); }

private:
    std::vector<std::pair<std::string, std::string>> copies_;
};

LibraryCopies& libraryCopies() {
    static LibraryCopies copies;
    return copies;
}

std::string temporaryRoot() {
    const char* root = std::getenv("TMPDIR");
    return root != nullptr && root[0] != '\0' ? root : "/tmp";
}

// Replaces other characters with an underscore, so a slash cannot add a path level: "a/b 1"
// becomes "a_b_1".
std::string fileSafe(const std::string& tag) {
    std::string safe;
    for (char c : tag) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        safe += plain ? c : '_';
    }
    return safe;
}

std::string baseName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

PluginLibrary::PluginLibrary(const std::string& path) : OpenedModule(path) {
    resolveDescriptionAndLifeCycle(*this);
    resolve(currentServerConnectionChanged, "ts3plugin_currentServerConnectionChanged");
    resolve(registerPluginCommandID, "ts3plugin_registerPluginCommandID");
    resolve(onConnectStatusChangeEvent, "ts3plugin_onConnectStatusChangeEvent");
    resolve(onTalkStatusChangeEvent, "ts3plugin_onTalkStatusChangeEvent");
    resolve(onFMODChannelCreatedEvent, "ts3plugin_onFMODChannelCreatedEvent");
    resolve(onPluginCommandEvent, "ts3plugin_onPluginCommandEvent");
}

std::string copyLibrary(const std::string& path, const std::string& tag) {
    std::string folderTemplate = temporaryRoot() + "/valdra-" + fileSafe(tag) + "-XXXXXX";
    // mkdtemp writes the final name over the X characters, so it needs a writable, null-terminated
    // buffer.
    std::vector<char> folder(folderTemplate.begin(), folderTemplate.end());
    folder.push_back('\0');
    if (mkdtemp(folder.data()) == nullptr) {
        return "";
    }
    const std::string folderPath = folder.data();
    const std::string copyPath = folderPath + "/" + baseName(path);
    std::ifstream source(path, std::ios::binary);
    std::ofstream target(copyPath, std::ios::binary);
    if (source && target) {
        target << source.rdbuf();
    }
    // Closing flushes the last bytes, so a write error that shows up only then still counts in the
    // check below.
    target.close();
    bool copied = source && !target.fail() && !source.bad();
    // Registered even after a failed copy, so that the folder and any partial file are removed
    // too.
    libraryCopies().add(copyPath, folderPath);
    return copied ? copyPath : "";
}

}  // namespace sim
