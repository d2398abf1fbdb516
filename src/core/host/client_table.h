#pragma once
// Something per client id, in a vector kept sorted by id: the plugin walks its tables whole on
// every record and every change of the mix, and a contiguous walk costs a fraction of a
// tree's. Entries move when one is added or removed: no reference is kept across that.

#include "host/voice_types.h"

#include <algorithm>
#include <utility>
#include <vector>

template <typename Value>
class ClientTable {
public:
    using Entry = std::pair<ClientId, Value>;
    using iterator = typename std::vector<Entry>::iterator;
    using const_iterator = typename std::vector<Entry>::const_iterator;

    iterator begin() { return entries.begin(); }
    iterator end() { return entries.end(); }
    const_iterator begin() const { return entries.begin(); }
    const_iterator end() const { return entries.end(); }
    bool empty() const { return entries.empty(); }
    size_t size() const { return entries.size(); }

    iterator find(ClientId client) {
        const iterator found = lowerBound(client);
        return found != entries.end() && found->first == client ? found : entries.end();
    }
    const_iterator find(ClientId client) const {
        const const_iterator found = lowerBound(client);
        return found != entries.end() && found->first == client ? found : entries.end();
    }
    size_t count(ClientId client) const { return find(client) != end() ? 1 : 0; }
    const Value& at(ClientId client) const { return find(client)->second; }  // the client must be there

    // The client's entry, made with a default value when it has none.
    Value& operator[](ClientId client) {
        const iterator found = lowerBound(client);
        if (found != entries.end() && found->first == client) {
            return found->second;
        }
        return entries.emplace(found, client, Value())->second;
    }
    // Stores the value under the client, replacing (and so releasing) an entry it had.
    void put(ClientId client, Value&& value) {
        const iterator found = lowerBound(client);
        if (found != entries.end() && found->first == client) {
            found->second = std::move(value);
        } else {
            entries.emplace(found, client, std::move(value));
        }
    }
    void erase(ClientId client) {
        const iterator found = find(client);
        if (found != entries.end()) {
            entries.erase(found);
        }
    }
    void clear() { entries.clear(); }

private:
    static bool idBelow(const Entry& entry, ClientId client) { return entry.first < client; }
    iterator lowerBound(ClientId client) { return std::lower_bound(entries.begin(), entries.end(), client, idBelow); }
    const_iterator lowerBound(ClientId client) const {
        return std::lower_bound(entries.begin(), entries.end(), client, idBelow);
    }

    std::vector<Entry> entries;
};
