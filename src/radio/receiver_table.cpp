/*
 * Keeps the entries sorted by client id, one per peer, so that lookups are binary searches; find
 * and put start from lowerBound, and erase goes through find.
 */
#include "radio/receiver_table.h"

#include <algorithm>

namespace {

bool idBelow(const ReceiverTable::Entry& entry, ClientId peer) {
    return entry.first < peer;
}

}  // namespace

ReceiverTable::iterator ReceiverTable::lowerBound(ClientId peer) {
    return std::lower_bound(entries.begin(), entries.end(), peer, idBelow);
}

ReceiverTable::const_iterator ReceiverTable::lowerBound(ClientId peer) const {
    return std::lower_bound(entries.begin(), entries.end(), peer, idBelow);
}

ReceiverTable::iterator ReceiverTable::find(ClientId peer) {
    const iterator found = lowerBound(peer);
    // The lower bound may be another peer: with ids 3 and 7, a search for 5 lands on 7 and must
    // give end.
    return found != entries.end() && found->first == peer ? found : entries.end();
}

ReceiverTable::const_iterator ReceiverTable::find(ClientId peer) const {
    const const_iterator found = lowerBound(peer);
    return found != entries.end() && found->first == peer ? found : entries.end();
}

void ReceiverTable::put(ClientId peer, RadioVoice&& voice) {
    const iterator found = lowerBound(peer);
    if (found != entries.end() && found->first == peer) {
        found->second = std::move(voice);
    } else {
        // Inserting at the lower bound keeps the order that the search relies on.
        entries.emplace(found, peer, std::move(voice));
    }
}

void ReceiverTable::erase(ClientId peer) {
    const iterator found = find(peer);
    if (found != entries.end()) {
        entries.erase(found);
    }
}
