#pragma once
// What the plugin tells the client about itself, alike in every interface. The version is
// the project's, nothing of the build, so that two builds of one commit are the same bytes.

namespace plugin_info {

constexpr const char* kName = "Valdra radio TS plugin";
constexpr const char* kVersion = VALDRA_VERSION;
constexpr const char* kAuthor = "The Valdra radio developers";
constexpr const char* kDescription = "Valdra radio";

}  // namespace plugin_info
