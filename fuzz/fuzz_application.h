#pragma once
// The Qt GUI application a fuzz target runs the plugin in, on the offscreen platform, as
// the voice client runs it inside its own application. Started once per process, from
// libFuzzer's LLVMFuzzerInitialize, which fuzz_application.cpp defines for every target.

void startFuzzApplication();
