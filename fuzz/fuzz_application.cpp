/*
 * Gives the process its single QGuiApplication before libFuzzer runs the first input; later calls
 * find the instance and change nothing.
 */
#include "fuzz_application.h"

#include <QGuiApplication>
#include <QtGlobal>

void startFuzzApplication() {
    // Static, since Qt keeps referring to argc and argv while the application lives.
    static int argc = 1;
    static char name[] = "valdra_fuzz";
    static char* argv[] = {name, nullptr};
    if (QGuiApplication::instance() == nullptr) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QGuiApplication(argc, argv);  // lives as long as the process
    }
}

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    startFuzzApplication();
    return 0;
}
