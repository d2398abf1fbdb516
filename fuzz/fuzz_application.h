#pragma once
// The Qt GUI application a fuzz target runs the plugin in, on the offscreen platform, as
// the voice client runs it inside its own application. Started once per process.

void startFuzzApplication();
