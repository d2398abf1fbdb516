#include "info_refresh.h"

#include "api26_host.h"
#include "host/host.h"
#include "info_panel.h"
#include "plugin/plugin_instance.h"
#include "plugin/plugin_status.h"

namespace {

const char kSource[] = "info";

std::unique_ptr<InfoRefresh> theRefresh;

}  // namespace

InfoRefresh::InfoRefresh() : timer(services::makeSingleShotTimer([this] { guarded([this] { check(); }); })) {
    watchStatus(&InfoRefresh::statusChanged);
}

InfoRefresh::~InfoRefresh() {
    watchStatus(nullptr);
}

void InfoRefresh::statusChanged() {
    InfoRefresh* refresh = infoRefresh();
    if (refresh != nullptr && refresh->shownConnection != 0 && refresh->timer != nullptr && !refresh->timer->active()) {
        refresh->timer->start(kIntervalMs);
    }
}

void InfoRefresh::shown(ConnectionId connection, ClientId own, const std::string& text) {
    shownConnection = connection;
    shownClient = own;
    lastShown = text;
}

void InfoRefresh::check() {
    if (api26::hostTable.requestInfoUpdate == nullptr || shownConnection == 0) {
        return;
    }
    if (shownConnection != host::currentConnection || activePlugin() == nullptr) {
        // Another tab, or no connection: the next time the client shows the lines they are new.
        if (activePlugin() == nullptr) {
            shownConnection = 0;
        }
        return;
    }
    const std::string text = InfoPanel::text(InfoPanel::ownLines(ownStatus()));
    if (text == lastShown) {
        return;
    }
    lastShown = text;  // the client asks for the text again, and is handed this
    checkHost(api26::hostTable.requestInfoUpdate(shownConnection, api26::kItemClient, shownClient), kSource);
}

InfoRefresh* infoRefresh() {
    return theRefresh.get();
}

void startInfoRefresh() {
    theRefresh.reset();  // a second init: the first refresher stops watching before the next starts
    theRefresh = std::make_unique<InfoRefresh>();
}

void stopInfoRefresh() {
    theRefresh.reset();
}
