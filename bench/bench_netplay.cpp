// What netplay costs a frame, apart from the fight it runs: two sessions
// over the simulated link, each stepping its rollback core once per
// iteration with a game that does next to nothing, so the figure is the
// session and the core alone (packets built, signed, checked and read,
// inputs compared, saves and loads asked for). Held inputs never roll back;
// mashed ones at 30 ms one way roll back most frames. Per iteration: one
// frame on each side.
//
// And one packet on its own: encoded and signed, checked and decoded, with
// eight frames of inputs and a state hash in it.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/net/netplay_crypto.h"
#include "engine/net/netplay_wire.h"
#include "platform/netplay_rollback.h"
#include "platform/netplay_session.h"
#include "platform/netplay_sim_link.h"

namespace {

using namespace vk;

// One end of the match. The core is built over *session, so it is declared after it and thereby
// destroyed before it.
struct Side {
    std::unique_ptr<NetplaySession> session;
    std::unique_ptr<RollbackCore> core;
    uint64_t state = 0;
    std::array<uint64_t, 16> saves{};
    uint64_t rng = 1;
    NetplayInput input;
};

// The callbacks hold a reference to the Side, so it must stay where it is and outlive the core
// that calls them.
RollbackCallbacks gameOf(Side& s) {
    RollbackCallbacks c;
    // Sixteen slots used in a ring: saving frame 20 overwrites frame 4, so a load can only reach
    // back to a frame whose slot has not been reused.
    c.save = [&s](uint32_t f) { s.saves[f % 16] = s.state; };
    c.load = [&s](uint32_t f) { s.state = s.saves[f % 16]; };
    c.advance = [&s](const FrameInputs& in, bool) {
        // Axis values -1, 0 and 1 become 0, 2 and 4; the offset keeps them from being negative
        // when cast to unsigned. Multiplying by 31 first makes the state depend on the order of
        // the inputs too.
        for (const auto& side : in.bySide)
            for (float v : side.axes) s.state = s.state * 31 + static_cast<uint64_t>(v * 2.f + 2.f);
    };
    c.hash = [&s] { return s.state; };
    return c;
}

void frames(benchmark::State& state, double delayMs, bool mash) {
    SimulatedLink link(3);
    LinkConditions lc;
    lc.delayMs = delayMs;
    link.setConditions(lc);
    // Simulated seconds, moved on only by tick and read by both sessions, so the link's delay
    // costs no real waiting. Declared before the sides because their clocks refer to it.
    double t = 0;
    Side host, join;
    for (Side* s : {&host, &join}) {
        NetplayConfig c;
        c.role = s == &host ? NetplayRole::Host : NetplayRole::Join;
        c.secret = {1, 2, 3, 4, 5, 6, 7, 8};
        c.gameVersion = "bench";
        c.clock = [&t] { return t; };
        // Different seeds make the two sides mash differently.
        s->rng = s == &host ? 11 : 12;
        s->session = std::make_unique<NetplaySession>(link.end(s == &host ? SimulatedLink::Host : SimulatedLink::Join), c);
    }
    // One frame for both ends: move the clock, deliver what is due, then run each side. Until a
    // side has a core, its session is updated and its events drained: Connected is answered with
    // ready(), and FightStarts creates the core. From the next tick on, that side only steps its
    // core.
    auto tick = [&] {
        t += 1.0 / 60.0;
        link.deliver(t);
        for (Side* s : {&host, &join}) {
            if (s->core) {
                if (mash) {
                    s->rng = s->rng * 6364136223846793005ull + 1442695040888963407ull;
                    // The top four bits are below 6 in 6 of 16 cases, so an axis is set in about
                    // 37% of frames, sometimes to the value it already has. Otherwise the last
                    // input stays held.
                    if ((s->rng >> 60) < 6) s->input.axes[(s->rng >> 40) % kNetplayAxes] = ((s->rng >> 20) & 1) ? 1.f : 0.f;
                }
                s->core->step(s->input);
                continue;
            }
            s->session->update();
            NetplayEvent e;
            while (s->session->nextEvent(e)) {
                if (e.kind == NetplayEvent::Kind::Connected) s->session->ready();
                if (e.kind == NetplayEvent::Kind::FightStarts) s->core = std::make_unique<RollbackCore>(*s->session, gameOf(*s));
            }
        }
    };
    // Connecting happens outside the timed loop and gets at most 600 ticks, ten simulated seconds.
    for (int i = 0; i < 600 && !(host.core && join.core); ++i) tick();
    if (!host.core || !join.core) {
        state.SkipWithError("the sessions never started a fight");
        return;
    }
    for (auto _ : state) tick();
    // Both sides are summed before dividing: 300 frames rolled back out of 600 advanced give 0.5.
    state.counters["rolled_back_per_frame"] = benchmark::Counter(
        static_cast<double>(host.core->counters().framesRolledBack + join.core->counters().framesRolledBack) /
        static_cast<double>(host.core->counters().framesAdvanced + join.core->counters().framesAdvanced));
    state.counters["packet_bytes"] = static_cast<double>(link.sentBy(SimulatedLink::Host).back().size());
}

void BM_NetplayFrameHeldInputs(benchmark::State& state) { frames(state, 0, false); }
void BM_NetplayFrameMashing30ms(benchmark::State& state) { frames(state, 30, true); }

// The caller owns inputs and hash and keeps them in scope as long as it uses the packet.
netplay::WirePacket samplePacket(std::vector<NetplayInput>& inputs, std::string& hash) {
    for (int i = 0; i < 8; ++i) {
        NetplayInput in;
        // Axis 0 runs -1, 0, 1 and repeats while the pressed axis moves from 2 to 5, so no two
        // neighbouring frames are alike.
        in.axes[0] = (i % 3) - 1.f;
        in.axes[2 + i % 4] = 1.f;
        inputs.push_back(in);
    }
    netplay::PayloadWriter w;
    w.u16(1);
    w.u32(600);
    w.u64(0x1234567890abcdefull);
    hash = w.bytes;
    netplay::WirePacket p;
    p.number = 5000;
    p.sendTime = 1000;
    p.echoTime = 990;
    p.reliableAck = 12;
    p.messages = {{40, static_cast<uint8_t>(netplay::Msg::StateHash), hash}};
    p.hasInputs = true;
    p.inputs.fight = 1;
    p.inputs.localFrame = 604;
    p.inputs.ack = 601;
    p.inputs.first = 598;
    p.inputs.send = inputs;
    return p;
}

void BM_PacketEncodeAndSign(benchmark::State& state) {
    std::vector<NetplayInput> inputs;
    std::string hash;
    const netplay::WirePacket p = samplePacket(inputs, hash);
    const netplay::DirectionKeys keys = netplay::keysFromSecret(std::vector<uint8_t>{1, 2, 3}, true);
    std::string out;
    for (auto _ : state) {
        // Clearing the string rather than making a new one lets later iterations reuse its memory.
        out.clear();
        netplay::encodePacket(p, out);
        uint8_t tag[32];
        // The tag covers the encoded bytes only, so it must be computed before it is appended to
        // them.
        netplay::macOf(keys.send, out.data(), out.size(), tag);
        out.append(reinterpret_cast<const char*>(tag), 32);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = static_cast<double>(out.size());
}

void BM_PacketCheckAndDecode(benchmark::State& state) {
    std::vector<NetplayInput> inputs;
    std::string hash;
    const netplay::WirePacket p = samplePacket(inputs, hash);
    const netplay::DirectionKeys keys = netplay::keysFromSecret(std::vector<uint8_t>{1, 2, 3}, true);
    std::string bytes;
    netplay::encodePacket(p, bytes);
    uint8_t tag[32];
    netplay::macOf(keys.send, bytes.data(), bytes.size(), tag);
    netplay::WirePacket q;
    for (auto _ : state) {
        // Checked with the sending key because the same key set signed the packet above. The tag
        // is kept apart, so bytes holds just what was signed, and decoding runs only once the
        // check has passed.
        const bool ok = netplay::macChecks(keys.send, bytes.data(), bytes.size(), tag) &&
                        netplay::decodePacket(bytes, q) == netplay::WireVerdict::Ok;
        benchmark::DoNotOptimize(ok);
    }
}

}  // namespace

BENCHMARK(BM_NetplayFrameHeldInputs);
BENCHMARK(BM_NetplayFrameMashing30ms);
BENCHMARK(BM_PacketEncodeAndSign);
BENCHMARK(BM_PacketCheckAndDecode);
BENCHMARK_MAIN();
