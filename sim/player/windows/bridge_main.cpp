// valdra_bridge: holds one simulated player's Windows module under Wine and serves it to the
// simulated voice client over its standard input and output (bridge_protocol.h).
//   valdra_bridge MODULE.dll
// It runs itself again in a window station of its own: each player has a clipboard of its
// own while all share one Wine prefix.

#include "player/windows/bridge.h"
#include "player/windows/own_window_station.h"

#include <windows.h>

#include <cstdio>
#include <string>

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: valdra_bridge MODULE.dll\n");
        return 2;
    }
    int status = 0;
    if (!own_window_station::enter(L"ValdraPlayer", &status)) {
        return status;
    }
    Bridge bridge(argv[1]);
    return bridge.run();
}
