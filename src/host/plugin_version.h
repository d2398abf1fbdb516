#pragma once
// The version the plugin tells the client: the project's version, nothing of the build, so
// that two builds of one commit are the same bytes.

inline const char* pluginVersionText() {
    return VALDRA_VERSION;
}
