#pragma once
// Something per client id, in a vector kept sorted by id: the plugin walks its tables whole on
// every record and every change of the mix, and a contiguous walk costs a fraction of a
// tree's. Entries move when a client new to the table is added: no reference is kept across
// that.
//
// The events of one client (a peer who starts or stops talking, its voice, its position) look
// it up by id through an index of positions, one slot per id up to the largest one seen (4
// bytes an id, 256 KiB at most), so that they cost the same with 1 peer or 256.
//
// A table that keeps places (kKeepsPlaces) leaves an erased entry where it is, unused, until
// the client comes back, or until the unused ones outnumber the others and the table is
// packed: a peer who stops talking and talks again moves no other entry. Its walk steps over
// the unused entries. Any other table erases an entry at once, and its walk is the vector's.

#include "host/voice_types.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <type_traits>
#include <utility>
#include <vector>

template <typename Value, bool kKeepsPlaces = false>
class ClientTable {
public:
    // A client and its value. The mark of an unused entry sits in the padding after the id, so
    // that an entry is no larger than the pair it was.
    class Entry {
    public:
        Entry(ClientId client, Value&& value) : first(client), second(std::move(value)) {}

        ClientId first;

    private:
        friend class ClientTable;
        bool used = false;

    public:
        Value second;
    };

private:
    using Places = std::vector<Entry>;

    // Walks the used entries in the order of their ids.
    template <typename PlaceIterator, typename Shown>
    class Walker {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Entry;
        using difference_type = std::ptrdiff_t;
        using pointer = Shown*;
        using reference = Shown&;

        Walker() = default;
        Walker(PlaceIterator at, PlaceIterator end) : at(at), end(end) { skipUnused(); }
        // A non-const walker where a const one is asked for.
        template <typename Other, typename OtherShown>
        Walker(const Walker<Other, OtherShown>& other) : at(other.at), end(other.end) {}

        Shown& operator*() const { return *at; }
        Shown* operator->() const { return &*at; }
        Walker& operator++() {
            ++at;
            skipUnused();
            return *this;
        }
        Walker operator++(int) {
            Walker before = *this;
            ++*this;
            return before;
        }
        bool operator==(const Walker& other) const { return at == other.at; }
        bool operator!=(const Walker& other) const { return at != other.at; }

    private:
        template <typename, typename>
        friend class Walker;

        void skipUnused() {
            while (at != end && !at->used) {
                ++at;
            }
        }

        PlaceIterator at{};
        PlaceIterator end{};
    };

public:
    using iterator =
        std::conditional_t<kKeepsPlaces, Walker<typename Places::iterator, Entry>, typename Places::iterator>;
    using const_iterator = std::conditional_t<kKeepsPlaces, Walker<typename Places::const_iterator, const Entry>,
                                              typename Places::const_iterator>;

    iterator begin() { return walkFrom(places.begin(), places.end()); }
    iterator end() { return walkFrom(places.end(), places.end()); }
    const_iterator begin() const { return walkFrom(places.begin(), places.end()); }
    const_iterator end() const { return walkFrom(places.end(), places.end()); }
    bool empty() const { return used == 0; }
    size_t size() const { return used; }

    iterator find(ClientId client) {
        const size_t at = usedPlace(client);
        return at != kNone ? walkFrom(places.begin() + static_cast<std::ptrdiff_t>(at), places.end()) : end();
    }
    const_iterator find(ClientId client) const {
        const size_t at = usedPlace(client);
        return at != kNone ? walkFrom(places.begin() + static_cast<std::ptrdiff_t>(at), places.end()) : end();
    }
    size_t count(ClientId client) const { return usedPlace(client) != kNone ? 1 : 0; }
    const Value& at(ClientId client) const { return find(client)->second; }  // the client must be there

    // The client's entry, made with a default value when it has none.
    Value& operator[](ClientId client) { return entryFor(client).second; }
    // Stores the value under the client, replacing (and so releasing) an entry it had.
    void put(ClientId client, Value&& value) { entryFor(client).second = std::move(value); }
    // Releases the client's value at once.
    void erase(ClientId client) {
        const size_t at = usedPlace(client);
        if (at == kNone) {
            return;
        }
        --used;
        if constexpr (kKeepsPlaces) {
            places[at].second = Value();
            places[at].used = false;
            if (places.size() - used > std::max(used, kUnusedKept)) {
                pack();
            }
        } else {
            positions[client] = 0;
            places.erase(places.begin() + static_cast<std::ptrdiff_t>(at));
            renumberFrom(at);
        }
    }
    void clear() {
        places.clear();
        positions.clear();
        used = 0;
    }

private:
    static constexpr size_t kNone = static_cast<size_t>(-1);
    // Unused entries kept however few are used: packing for each of them would cost as much
    // as moving the entries did.
    static constexpr size_t kUnusedKept = 32;

    template <typename PlaceIterator>
    static auto walkFrom(PlaceIterator at, PlaceIterator end) {
        if constexpr (kKeepsPlaces) {
            return Walker<PlaceIterator, std::remove_reference_t<decltype(*at)>>(at, end);
        } else {
            return at;
        }
    }

    // The client's entry, used or not, or kNone.
    size_t placeOf(ClientId client) const {
        return client < positions.size() && positions[client] != 0 ? positions[client] - 1 : kNone;
    }
    size_t usedPlace(ClientId client) const {
        const size_t at = placeOf(client);
        return at != kNone && places[at].used ? at : kNone;
    }

    // The client's entry in use, with a default value when it had none.
    Entry& entryFor(ClientId client) {
        size_t at = placeOf(client);
        if (at == kNone) {
            at = insertEntry(client);
        }
        Entry& entry = places[at];
        if (!entry.used) {
            entry.used = true;
            ++used;
        }
        return entry;
    }

    size_t insertEntry(ClientId client) {
        const auto place = std::lower_bound(places.begin(), places.end(), client,
                                            [](const Entry& entry, ClientId id) { return entry.first < id; });
        const size_t at = static_cast<size_t>(place - places.begin());
        places.insert(place, Entry(client, Value()));
        if (positions.size() <= client) {
            positions.resize(static_cast<size_t>(client) + 1, 0);
        }
        renumberFrom(at);
        return at;
    }

    // Drops the unused entries, keeping the order of the others.
    void pack() {
        for (const Entry& entry : places) {
            if (!entry.used) {
                positions[entry.first] = 0;
            }
        }
        places.erase(std::remove_if(places.begin(), places.end(), [](const Entry& entry) { return !entry.used; }),
                     places.end());
        renumberFrom(0);
    }

    void renumberFrom(size_t first) {
        for (size_t i = first; i < places.size(); ++i) {
            positions[places[i].first] = static_cast<uint32_t>(i + 1);
        }
    }

    Places places;
    std::vector<uint32_t> positions;  // by client id: its entry's place + 1, 0 for none
    size_t used = 0;
};
