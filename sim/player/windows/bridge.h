#pragma once
// One simulated player's Windows module and the client threads around it: the main thread
// runs a message loop (the module's message-only window, its timers and its clipboard
// listener live there) and calls the entry points the client asks for between messages; a
// thread of its own calls the voice callbacks, as the client's audio thread does.

#include "player/client/client_panel26.h"
#include "player/client/plugin_library26.h"
#include "player/windows/pipe_link.h"
#include "player/windows/slot_table.h"

#include <windows.h>

#include <atomic>
#include <string>
#include <thread>

class Bridge {
public:
    explicit Bridge(const std::wstring& modulePath);
    ~Bridge();
    Bridge(const Bridge&) = delete;
    Bridge& operator=(const Bridge&) = delete;

    // Serves the client until it quits or is gone; the process's exit status.
    int run();

private:
    void handleMainRequests();
    void handleMainRequest(const PipeLink::Frame& request);
    void start(bridge::FrameReader& request, bridge::FrameWriter& done);
    void info(bridge::FrameWriter& done);
    void writeRecord(const std::string& text);
    void pumpPendingMessages();
    void audioLoop();
    void voice(bridge::FrameReader& request, bridge::FrameWriter& done);
    void mix(bridge::FrameReader& request, bridge::FrameWriter& done);
    void infoData(bridge::FrameReader& request, bridge::FrameWriter& done);
    void initMenus(bridge::FrameWriter& done);
    void panelLedger(bridge::FrameWriter& done);

    sim::PluginLibrary26 module_;
    sim::ClientPanel26 panel_{module_};
    PipeLink link_;
    SlotTable slots_;
    DWORD mainThread_;
    std::thread audio_;
    bool handling_ = false;  // main thread: inside a request, the loop's wake-ups wait
    bool quitting_ = false;
};
