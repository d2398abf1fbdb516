#pragma once
// Something per client id, in a vector kept sorted by id: the plugin walks its tables whole on
// every record and every change of the mix, and a contiguous walk costs a fraction of a
// tree's. Entries move when a client new to the table is added: no reference is kept across
// that.
//
// The events of one client (a peer who starts or stops talking, its voice, its position) look
// it up by id through an index of positions, one slot per id up to the largest one seen (4
// bytes an id, 256 KiB at most), so that they cost the same with 1 peer or 256. An entry erased stays in place, empty,
// until the client comes back, or until the empty ones outnumber the others and the table is packed: a peer who stops
// talking and talks again moves no other entry.

#include "host/voice_types.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

template <typename Value>
class ClientTable {
public:
    // A client and its value; an entry erased keeps its client, marked unused, in the padding
    // after the id, so that an entry is no larger than the pair it was.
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

    // Walks the used places in the order of their ids.
    template <typename SlotIterator, typename Shown>
    class Walker {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Entry;
        using difference_type = std::ptrdiff_t;
        using pointer = Shown*;
        using reference = Shown&;

        Walker() = default;
        // sparse: some places are unused, and are stepped over.
        Walker(SlotIterator at, SlotIterator end, bool sparse) : at(at), end(end), sparse(sparse) { skipEmpty(); }
        // A non-const walker where a const one is asked for.
        template <typename Other, typename OtherShown>
        Walker(const Walker<Other, OtherShown>& other) : at(other.at), end(other.end), sparse(other.sparse) {}

        Shown& operator*() const { return *at; }
        Shown* operator->() const { return &*at; }
        Walker& operator++() {
            ++at;
            skipEmpty();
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

        void skipEmpty() {
            if (!sparse) {
                return;
            }
            while (at != end && !at->used) {
                ++at;
            }
        }

        SlotIterator at{};
        SlotIterator end{};
        bool sparse = false;
    };

public:
    using iterator = Walker<typename Places::iterator, Entry>;
    using const_iterator = Walker<typename Places::const_iterator, const Entry>;

    iterator begin() { return iterator(places.begin(), places.end(), sparse()); }
    iterator end() { return iterator(places.end(), places.end(), false); }
    const_iterator begin() const { return const_iterator(places.begin(), places.end(), sparse()); }
    const_iterator end() const { return const_iterator(places.end(), places.end(), false); }
    bool empty() const { return used == 0; }
    size_t size() const { return used; }

    iterator find(ClientId client) {
        const size_t at = usedSlot(client);
        return at != kNone ? iterator(places.begin() + static_cast<std::ptrdiff_t>(at), places.end(), sparse()) : end();
    }
    const_iterator find(ClientId client) const {
        const size_t at = usedSlot(client);
        return at != kNone ? const_iterator(places.begin() + static_cast<std::ptrdiff_t>(at), places.end(), sparse())
                           : end();
    }
    size_t count(ClientId client) const { return usedSlot(client) != kNone ? 1 : 0; }
    const Value& at(ClientId client) const { return find(client)->second; }  // the client must be there

    // The client's entry, made with a default value when it has none.
    Value& operator[](ClientId client) { return slotFor(client).second; }
    // Stores the value under the client, replacing (and so releasing) an entry it had.
    void put(ClientId client, Value&& value) { slotFor(client).second = std::move(value); }
    // Releases the client's value at once; its slot waits for the client to come back.
    void erase(ClientId client) {
        const size_t at = usedSlot(client);
        if (at == kNone) {
            return;
        }
        places[at].second = Value();
        places[at].used = false;
        --used;
        if (places.size() - used > std::max(used, kEmptyKept)) {
            pack();
        }
    }
    void clear() {
        places.clear();
        positions.clear();
        used = 0;
    }

private:
    static constexpr size_t kNone = static_cast<size_t>(-1);
    // Empty places kept however few entries are used: packing for each of them would cost as
    // much as moving entries did.
    static constexpr size_t kEmptyKept = 32;

    bool sparse() const { return used != places.size(); }

    // The client's slot, used or empty, or kNone.
    size_t slotOf(ClientId client) const {
        return client < positions.size() && positions[client] != 0 ? positions[client] - 1 : kNone;
    }
    size_t usedSlot(ClientId client) const {
        const size_t at = slotOf(client);
        return at != kNone && places[at].used ? at : kNone;
    }

    // The client's slot in use, with a default value when it had none.
    Entry& slotFor(ClientId client) {
        size_t at = slotOf(client);
        if (at == kNone) {
            at = insertSlot(client);
        }
        Entry& slot = places[at];
        if (!slot.used) {
            slot.used = true;
            ++used;
        }
        return slot;
    }

    size_t insertSlot(ClientId client) {
        const auto place = std::lower_bound(places.begin(), places.end(), client,
                                            [](const Entry& slot, ClientId id) { return slot.first < id; });
        const size_t at = static_cast<size_t>(place - places.begin());
        places.insert(place, Entry(client, Value()));
        if (positions.size() <= client) {
            positions.resize(static_cast<size_t>(client) + 1, 0);
        }
        renumberFrom(at);
        return at;
    }

    // Drops the empty places, keeping the order of the others.
    void pack() {
        for (const Entry& slot : places) {
            if (!slot.used) {
                positions[slot.first] = 0;
            }
        }
        places.erase(std::remove_if(places.begin(), places.end(), [](const Entry& slot) { return !slot.used; }),
                     places.end());
        renumberFrom(0);
    }

    void renumberFrom(size_t first) {
        for (size_t i = first; i < places.size(); ++i) {
            positions[places[i].first] = static_cast<uint32_t>(i + 1);
        }
    }

    Places places;
    std::vector<uint32_t> positions;  // by client id: its slot + 1, 0 for none
    size_t used = 0;
};
