#include "api26/plugin_exports.h"

// replaced by the settings window
extern "C" {

int ts3plugin_offersConfigure() {
    return 0;
}

void ts3plugin_configure(void* /*handle*/, void* /*qParentWidget*/) {}

}  // extern "C"
