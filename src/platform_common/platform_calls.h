#pragma once
// The small calls to its system that each platform defines for the logic the platforms share
// (this folder), beside the services it defines for the core. The core sees none of them.

#include <string>

namespace platform_calls {

// Whether the path names a file that exists, and not a folder.
bool isFile(const std::string& path);
// Whether a user other than the file's owner may read it.
bool othersCanRead(const std::string& path);
// services::writeFileAtomically for a file that holds a secret: a file made anew is readable
// by its owner alone; one replaced keeps its access.
bool writePrivateFileAtomically(const std::string& path, const std::string& bytes);

}  // namespace platform_calls
