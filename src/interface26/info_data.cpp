/*
 * Answers the client's request for an item's panel text: it turns away what the plugin has nothing
 * to say about, then builds the lines from the core's status and returns them as a block the
 * client has to give back. The own client's text is also noted with the refresher, which later
 * compares new lines against it.
 */
#include "info_data.h"

#include "api26/host_table.h"
#include "handed_out_memory.h"
#include "host/host.h"
#include "info_panel.h"
#include "info_refresh.h"
#include "plugin/plugin_status.h"

#include <optional>
#include <string>

char* infoDataText(ConnectionId connection, uint64_t id, int type) {
    // Before init, or with a table that has holes, the plugin knows nothing to show.
    if (type != api26::kItemClient || connection == 0 || connection != host::currentConnection || id == 0 ||
        id > 0xffff || !host::tableComplete()) {
        return nullptr;
    }
    // Ids above 0xffff were turned away above; otherwise 65537 would be cut down to client 1 in a
    // 16-bit id.
    const ClientId client = static_cast<ClientId>(id);
    ClientId own = 0;
    if (host::getOwnClientId(&own) == 0 && own == client) {
        const std::string text = InfoPanel::text(InfoPanel::ownLines(ownStatus()));
        if (InfoRefresh* refresh = infoRefresh()) {
            refresh->shown(connection, own, text);
        }
        return handedOutMemory().copyText(text);
    }
    // Reached too when the own id could not be read; a client without a status gives null, not an
    // empty text.
    const std::optional<PeerStatus> peer = peerStatus(client);
    return peer ? handedOutMemory().copyText(InfoPanel::text(InfoPanel::peerLines(*peer))) : nullptr;
}
