/*
 * Rewrites paths between Unix form and drive Z: by swapping the prefix and turning every slash; a
 * path that does not qualify comes back unchanged.
 */
#include "player/windows_path.h"

#include <algorithm>

namespace sim {

std::string WindowsPath::fromUnix(const std::string& path) {
    if (path.empty() || path[0] != '/') {
        return path;
    }
    std::string windows = "Z:" + path;
    std::replace(windows.begin(), windows.end(), '/', '\\');
    return windows;
}

std::string WindowsPath::toUnix(const std::string& path) {
    // Three characters are needed, so a bare "Z:" and the drive-relative "Z:a" both pass through
    // as they are.
    const bool onZ =
        path.size() >= 3 && (path[0] == 'Z' || path[0] == 'z') && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
    if (!onZ) {
        return path;
    }
    std::string unix = path.substr(2);
    std::replace(unix.begin(), unix.end(), '\\', '/');
    return unix;
}

}  // namespace sim
