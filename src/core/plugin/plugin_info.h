#pragma once
// What the plugin tells the client about itself, alike in every interface. The version is
// the commit's (cmake/version.cmake), nothing of the build's time or place, so that two builds
// of one commit are the same bytes.

#include "valdra_version.h"

namespace plugin_info {

constexpr const char* kName = "Valdra radio TS plugin";
constexpr const char* kVersion = VALDRA_VERSION;
constexpr const char* kAuthor = "The Valdra radio developers";
constexpr const char* kDescription = "Valdra radio";

}  // namespace plugin_info
