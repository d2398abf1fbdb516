#pragma once
// Paths as a Windows module under Wine sees them: Wine's drive Z: is the Unix root.

#include <string>

namespace sim {

class WindowsPath {
public:
    // "/a/b/" -> "Z:\a\b\"; a path that is no absolute Unix one stays as it is.
    static std::string fromUnix(const std::string& path);
    // "Z:\a\b.wav" (or "z:/a/b.wav") -> "/a/b.wav"; a path on another drive stays as it is.
    static std::string toUnix(const std::string& path);
};

}  // namespace sim
