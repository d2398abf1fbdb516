#pragma once
// Keeps the client's info panel fresh: once the client showed the own client's lines, after
// an event that may change them, a single-shot timer waits kIntervalMs, then the lines are
// made once and, when they differ from those last shown, the client is asked to show them
// again (requestInfoUpdate). Until the client shows them, nothing is made.
// Every event within the wait comes to nothing more, so the client is asked at most twice a
// second, whatever the events' rate. Main thread only; the audio thread never comes here.

#include "host/voice_types.h"
#include "platform_services.h"

#include <memory>
#include <string>

class InfoRefresh {
public:
    static constexpr int kIntervalMs = 500;

    InfoRefresh();
    ~InfoRefresh();  // stops watching the status
    InfoRefresh(const InfoRefresh&) = delete;
    InfoRefresh& operator=(const InfoRefresh&) = delete;

    // The own client's text was handed to the client: it shows that now.
    void shown(ConnectionId connection, ClientId own, const std::string& text);

private:
    static void statusChanged();
    void check();

    std::unique_ptr<services::Timer> timer;
    ConnectionId shownConnection = 0;  // 0: the own lines were never shown
    ClientId shownClient = 0;
    std::string lastShown;
};

// The module's refresher while the plugin runs (between init and shutdown); null otherwise.
InfoRefresh* infoRefresh();
void startInfoRefresh();
void stopInfoRefresh();
