#pragma once
// Two datagram paths joined by a simulated network inside the process, for
// tests and benchmarks: a delay each way, jitter, loss, duplication,
// reordering and outages, all from its own seeded random source, so the
// same seed and the same sends give the same deliveries. Nothing moves
// until the owner calls deliver(now): time is whatever the caller says.
//
// The ends have documentation addresses ("192.0.2.1:7000" the host,
// "192.0.2.2:7001" the joiner); inject() sends from anywhere.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/netplay_path.h"

namespace vk {

struct LinkConditions {
    double delayMs = 0;      // one way
    double jitterMs = 0;     // added, uniform in [0, jitterMs]
    double loss = 0;         // probability a datagram is lost
    double duplicate = 0;    // probability it arrives twice
    double reorder = 0;      // probability it is held back by reorderMs more
    double reorderMs = 0;
};

class SimulatedLink {
public:
    enum End { Host = 0, Join = 1 };
    static constexpr const char* kHostAddress = "192.0.2.1:7000";
    static constexpr const char* kJoinAddress = "192.0.2.2:7001";

    explicit SimulatedLink(uint64_t seed = 1);
    ~SimulatedLink();
    SimulatedLink(const SimulatedLink&) = delete;
    SimulatedLink& operator=(const SimulatedLink&) = delete;

    // The host's end listens (it learns its peer); the joiner's sends to the host.
    std::shared_ptr<DatagramPath> end(End e);

    // Conditions for datagrams sent from `from`; both ways by default.
    void setConditions(const LinkConditions& c);
    void setConditions(End from, const LinkConditions& c);
    // Every datagram sent in [start, stop) seconds is lost, both ways.
    void setOutage(double start, double stop);

    // Hands over, in order of arrival, every datagram due by `now`; sends
    // made from here on leave at `now`.
    void deliver(double now);
    // A datagram from `from` to an end, arriving at `at` (or the next deliver).
    void inject(End to, std::string bytes, std::string from, double at = 0);
    // What an end sent, for replaying: the last 256 datagrams.
    const std::vector<std::string>& sentBy(End e) const;

    uint64_t sent(End e) const;
    uint64_t lost(End e) const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace vk
