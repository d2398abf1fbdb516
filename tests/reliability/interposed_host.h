#pragma once
// The simulated client's function table with every slot the plugin calls passed through a
// counter, so that a test can make exactly the n-th call of one slot fail: just before that
// call reaches the client, the client is told to fail it once (leaving its out arguments as
// they are). Handed to the plugin in place of the client's own table.

#include "host_functions.h"
#include "player/client/sim_client.h"

#include <string>

class InterposedHost {
public:
    explicit InterposedHost(sim::SimClient& client);  // gives the plugin the counting table
    ~InterposedHost();                                // gives it the client's own table back
    InterposedHost(const InterposedHost&) = delete;
    InterposedHost& operator=(const InterposedHost&) = delete;

    // Counting starts now: the nth call of the slot from here on fails with code.
    void failNthCall(const std::string& slot, int nth, unsigned int code);

private:
    sim::SimClient& client_;
};
