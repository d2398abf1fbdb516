#pragma once
// The small calls to its system that each platform defines for the logic the platforms share
// (this folder), beside the services it defines for the core. The core sees none of them.

#include <string>

namespace platform_calls {

// Whether the path names a file that exists, and not a folder.
bool isFile(const std::string& path);
// Whether a user other than the file's owner may read it.
bool othersCanRead(const std::string& path);

}  // namespace platform_calls
