// The per-client table against std::map: the same entries, walked in the order of their ids,
// whatever was added, replaced and erased, and each value released when its entry goes.

#include "host/client_table.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <utility>
#include <vector>

namespace {

// A value that counts how many of its kind hold something, as a radio voice holds an effect.
struct Held {
    static int alive;

    Held() = default;
    explicit Held(int value) : value(value), holds(true) { ++alive; }
    Held(Held&& other) noexcept : value(other.value), holds(std::exchange(other.holds, false)) {}
    Held& operator=(Held&& other) noexcept {
        if (this != &other) {
            release();
            value = other.value;
            holds = std::exchange(other.holds, false);
        }
        return *this;
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held() { release(); }

    void release() {
        if (holds) {
            --alive;
            holds = false;
        }
    }

    int value = 0;
    bool holds = false;
};
int Held::alive = 0;

template <typename Table>
void expectSame(const Table& table, const std::map<ClientId, int>& oracle) {
    ASSERT_EQ(table.size(), oracle.size());
    EXPECT_EQ(table.empty(), oracle.empty());
    std::vector<std::pair<ClientId, int>> walked;
    for (const auto& entry : table) {
        walked.emplace_back(entry.first, entry.second.value);
    }
    const std::vector<std::pair<ClientId, int>> expected(oracle.begin(), oracle.end());
    EXPECT_EQ(walked, expected);
    EXPECT_EQ(Held::alive, static_cast<int>(oracle.size()));
}

// Both kinds: the one that erases at once, and the one that keeps an erased client's place.
template <typename Table>
class ClientTables : public ::testing::Test {};
using Kinds = ::testing::Types<ClientTable<Held>, ClientTable<Held, true>>;
TYPED_TEST_SUITE(ClientTables, Kinds);

TYPED_TEST(ClientTables, KeepWhatAMapKeepsInTheOrderOfTheIds) {
    std::mt19937 random(7);
    for (const int highestId : {8, 300, 65535}) {
        TypeParam table;
        std::map<ClientId, int> oracle;
        std::uniform_int_distribution<int> id(1, highestId);
        std::uniform_int_distribution<int> action(0, 9);
        for (int step = 0; step < 20000; ++step) {
            const ClientId client = static_cast<ClientId>(id(random));
            switch (action(random)) {
                case 0:
                case 1:
                case 2:
                    table.put(client, Held(step));
                    oracle[client] = step;
                    break;
                case 3:
                    table[client].value = step;
                    if (!table[client].holds) {
                        table.put(client, Held(step));
                    }
                    oracle[client] = step;
                    break;
                case 4:
                case 5:
                case 6:
                case 7:
                    table.erase(client);
                    oracle.erase(client);
                    break;
                case 8: {
                    const auto found = table.find(client);
                    const auto known = oracle.find(client);
                    ASSERT_EQ(found != table.end(), known != oracle.end()) << client;
                    ASSERT_EQ(table.count(client), oracle.count(client));
                    if (known != oracle.end()) {
                        EXPECT_EQ(found->first, client);
                        EXPECT_EQ(found->second.value, known->second);
                        EXPECT_EQ(table.at(client).value, known->second);
                    }
                    break;
                }
                default:
                    if (step % 997 == 0) {
                        table.clear();
                        oracle.clear();
                    }
                    break;
            }
            if (step % 101 == 0) {
                expectSame(table, oracle);
            }
        }
        expectSame(table, oracle);
    }
    EXPECT_EQ(Held::alive, 0);
}

// A client erased and added again comes back with a default value, in the order of the ids.
TYPED_TEST(ClientTables, AnErasedClientComesBackInItsOrder) {
    TypeParam table;
    for (ClientId client : {5, 2, 9, 7}) {
        table.put(client, Held(client));
    }
    table.erase(2);
    EXPECT_EQ(table.count(2), 0u);
    EXPECT_EQ(table.find(2), table.end());
    EXPECT_EQ(Held::alive, 3);
    EXPECT_EQ(table[2].value, 0);  // a default value, not the one erased
    EXPECT_FALSE(table[2].holds);
    std::vector<ClientId> ids;
    for (const auto& entry : table) {
        ids.push_back(entry.first);
    }
    EXPECT_EQ(ids, (std::vector<ClientId>{2, 5, 7, 9}));
    table.clear();
    EXPECT_EQ(Held::alive, 0);
    EXPECT_TRUE(table.empty());
    EXPECT_EQ(table.begin(), table.end());
}

// Every client of a crowd erased but one (a table that keeps places packs on the way).
TYPED_TEST(ClientTables, StillFindsWhatIsLeftWhenMostOfItIsErased) {
    TypeParam table;
    for (int client = 1; client <= 1000; ++client) {
        table.put(static_cast<ClientId>(client), Held(client));
    }
    for (int client = 1; client <= 1000; ++client) {
        if (client != 640) {
            table.erase(static_cast<ClientId>(client));
        }
    }
    EXPECT_EQ(table.size(), 1u);
    EXPECT_EQ(Held::alive, 1);
    EXPECT_EQ(table.at(640).value, 640);
    EXPECT_EQ(table.begin()->first, 640);
    EXPECT_EQ(std::next(table.begin()), table.end());
    table.put(3, Held(3));
    EXPECT_EQ(table.begin()->first, 3);
    EXPECT_EQ(table.at(640).value, 640);
}

}  // namespace
