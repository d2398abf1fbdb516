#pragma once
// The peers a radio hears, by client id: a vector kept sorted by id, since the mix walks the
// whole table on every change and a contiguous walk costs a fraction of a tree's.

#include "radio/radio_voice.h"
#include "voice_types.h"

#include <utility>
#include <vector>

class ReceiverTable {
public:
    using Entry = std::pair<ClientId, RadioVoice>;
    using iterator = std::vector<Entry>::iterator;
    using const_iterator = std::vector<Entry>::const_iterator;

    iterator begin() { return entries.begin(); }
    iterator end() { return entries.end(); }
    const_iterator begin() const { return entries.begin(); }
    const_iterator end() const { return entries.end(); }
    bool empty() const { return entries.empty(); }
    size_t size() const { return entries.size(); }

    iterator find(ClientId peer);
    const_iterator find(ClientId peer) const;
    size_t count(ClientId peer) const { return find(peer) != end() ? 1 : 0; }
    const RadioVoice& at(ClientId peer) const { return find(peer)->second; }  // the peer must be there

    // Stores the voice under the peer, replacing (and so releasing) an entry it had.
    void put(ClientId peer, RadioVoice&& voice);
    void erase(ClientId peer);
    void clear() { entries.clear(); }

private:
    iterator lowerBound(ClientId peer);
    const_iterator lowerBound(ClientId peer) const;

    std::vector<Entry> entries;
};
