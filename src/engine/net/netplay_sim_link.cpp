// The simulated link: a queue of datagrams ordered by arrival time.
#include "platform/netplay_sim_link.h"

#include <algorithm>
#include <array>
#include <queue>
#include <string_view>

namespace vk {

namespace {

// One datagram under way. The queue compares these with std::greater, so the earliest arrival
// comes out first.
struct Flight {
    double at = 0;
    uint64_t order = 0;  // ties keep the order they were sent in
    int to = 0;
    std::string bytes;
    std::string from;
    // Among equal times the lower order counts as earlier: two datagrams due at 1.0 with orders 4
    // and 5 leave as 4, then 5.
    bool operator>(const Flight& o) const { return at != o.at ? at > o.at : order > o.order; }
};

constexpr size_t kKeptSends = 256;

}  // namespace

struct SimulatedLink::State {
    // Seed 0 is replaced by 1, so both give the same run.
    explicit State(uint64_t seed) : rng(seed ? seed : 1) {}

    uint64_t rng;
    double now = 0;
    uint64_t order = 0;
    std::array<LinkConditions, 2> conditions{};
    // In seconds, start included and stop excluded; the equal defaults make an empty span, so
    // there is no outage until one is set.
    double outageStart = 0, outageStop = 0;
    std::priority_queue<Flight, std::vector<Flight>, std::greater<>> flights;
    std::array<DatagramPath::Receiver, 2> receivers;
    std::array<std::string, 2> peers;  // where each end sends ("" until known)
    std::array<bool, 2> closed{};
    std::array<std::vector<std::string>, 2> sends;
    std::array<uint64_t, 2> sentCount{}, lostCount{};

    // splitmix64: a small, fixed sequence for every platform.
    double uniform() {
        uint64_t z = (rng += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        // The top 53 bits divided by 2^53 give a value from 0 to just below 1. With the strict <
        // in send, a chance of 0 therefore never happens and a chance of 1 always does.
        return static_cast<double>(z >> 11) / 9007199254740992.0;
    }

    static const char* address(int e) { return e == Host ? kHostAddress : kJoinAddress; }

    // Every datagram is counted and recorded here, even one that is then lost, so the lost count
    // is part of the sent count.
    void send(int fromEnd, std::string_view bytes) {
        ++sentCount[fromEnd];
        auto& kept = sends[fromEnd];
        if (kept.size() == kKeptSends) kept.erase(kept.begin());
        kept.emplace_back(bytes);
        // Only the exact address of the other end leads anywhere; with any other peer text the
        // datagram is counted as lost.
        const int to = peers[fromEnd] == address(1 - fromEnd) ? 1 - fromEnd : -1;
        const LinkConditions& c = conditions[fromEnd];
        // Every draw is made whatever happens to the datagram, so one
        // condition changing does not shift the others' sequence.
        const double lossDraw = uniform(), jitterDraw = uniform(), dupDraw = uniform(), reorderDraw = uniform();
        const double dupJitter = uniform();
        if (to < 0 || (now >= outageStart && now < outageStop) || lossDraw < c.loss) {
            ++lostCount[fromEnd];
            return;
        }
        // With now 2.0, a delay of 50 ms, jitter of 20 ms and a draw of 0.5, the datagram is due
        // at 2.060.
        double at = now + (c.delayMs + jitterDraw * c.jitterMs) / 1000.0;
        // The extra wait lets datagrams sent later overtake this one.
        if (reorderDraw < c.reorder) at += c.reorderMs / 1000.0;
        flights.push({at, order++, to, std::string(bytes), address(fromEnd)});
        // The copy has its own jitter draw and no reorder wait, so it can arrive before the first
        // one.
        if (dupDraw < c.duplicate)
            flights.push({now + (c.delayMs + dupJitter * c.jitterMs) / 1000.0, order++, to, std::string(bytes),
                          address(fromEnd)});
    }
};

namespace {

class SimPath : public DatagramPath {
public:
    SimPath(std::shared_ptr<SimulatedLink::State> s, int end) : s_(std::move(s)), end_(end) {}
    ~SimPath() override { close(); }

    bool send(std::string_view datagram) override {
        // A refusal leaves the counts and the random sequence untouched. A datagram lost on the
        // link still returns true, as the sender of a real one could not tell.
        if (s_->closed[end_] || s_->peers[end_].empty() || datagram.size() > maxDatagram()) return false;
        s_->send(end_, datagram);
        return true;
    }
    void setReceiver(Receiver r) override { s_->receivers[end_] = std::move(r); }
    void setPeer(const std::string& address) override {
        // The first peer set stays; later calls change nothing.
        if (s_->peers[end_].empty()) s_->peers[end_] = address;
    }
    bool hasPeer() const override { return !s_->peers[end_].empty(); }
    PathKind kind() const override { return PathKind::Direct; }
    std::string peerText() const override { return s_->peers[end_]; }
    std::string localText() const override { return SimulatedLink::State::address(end_); }
    size_t maxDatagram() const override { return 1200; }
    uint64_t overflowDrops() const override { return 0; }
    void close() override {
        // The flag belongs to the end, not to this object: paths made for the same end share it,
        // and nothing clears it again. What is still in flight to this end is dropped when it
        // falls due.
        s_->closed[end_] = true;
        s_->receivers[end_] = nullptr;
    }

private:
    std::shared_ptr<SimulatedLink::State> s_;
    int end_;
};

}  // namespace

SimulatedLink::SimulatedLink(uint64_t seed) : state_(std::make_shared<State>(seed)) {
    state_->peers[Join] = kHostAddress;
}
SimulatedLink::~SimulatedLink() = default;

std::shared_ptr<DatagramPath> SimulatedLink::end(End e) { return std::make_shared<SimPath>(state_, e); }

void SimulatedLink::setConditions(const LinkConditions& c) { state_->conditions = {c, c}; }
void SimulatedLink::setConditions(End from, const LinkConditions& c) { state_->conditions[from] = c; }
void SimulatedLink::setOutage(double start, double stop) {
    state_->outageStart = start;
    state_->outageStop = stop;
}

void SimulatedLink::deliver(double now) {
    State& s = *state_;
    // The link's clock does not run backwards; an earlier time counts as the latest one seen.
    s.now = std::max(s.now, now);
    // A receiver may send at once; what it sends is due no earlier than now.
    while (!s.flights.empty() && s.flights.top().at <= s.now) {
        // Copied and popped before the receiver runs, because a send from inside it pushes into
        // this same queue and may move its elements.
        Flight f = s.flights.top();
        s.flights.pop();
        if (!s.closed[f.to] && s.receivers[f.to]) s.receivers[f.to](f.bytes, f.from);
    }
}

void SimulatedLink::inject(End to, std::string bytes, std::string from, double at) {
    // Goes straight into the queue, past conditions, outage and counts, with whatever sender text
    // the caller gives. A time already past is raised to the link's present.
    state_->flights.push({std::max(at, state_->now), state_->order++, to, std::move(bytes), std::move(from)});
}

const std::vector<std::string>& SimulatedLink::sentBy(End e) const { return state_->sends[e]; }
uint64_t SimulatedLink::sent(End e) const { return state_->sentCount[e]; }
uint64_t SimulatedLink::lost(End e) const { return state_->lostCount[e]; }

}  // namespace vk
