#pragma once
// What a count of the voice server's traffic counts.

namespace sim {

// Commands, their bytes, or the copies the server sends out of them (each command once for
// every client in the sender's channel, the sender included).
enum class TrafficQuantity { Commands, BytesSent, Deliveries, BytesDelivered };

}  // namespace sim
