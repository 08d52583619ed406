// The replay file: what goes in comes out, and anything that is not a
// whole, undamaged replay of this version is refused with a message (never
// a crash, never a huge allocation), whatever its bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "replay/replay_file.h"
#include "replay/replay_units.h"

namespace vk {
namespace {

ReplayFile sample() {
    ReplayFile r;
    r.header.set("seed", static_cast<int64_t>(0x8877665544332211ull));
    r.header.set("p1Name", "Arden Vale");
    r.header.set("gameSpeed", 1.3f);
    r.header.set("clock.time", 1234.5678901234);
    r.header.set("style", 2);
    r.axes = {{"Horizontal", 0}, {"Horizontal", 1}, {"HighPunch2", 0}};
    // Fixed steps, then window frames on the tenth-of-a-millisecond grid,
    // then a duration off the grid, then the fixed step again.
    for (int i = 0; i < 100; ++i) r.durations.push_back(1.f / 60.f);
    for (int u : {167, 166, 170, 165, 400, 401, 393, 408, 400}) r.durations.push_back(replaySecondsOf(u));
    r.durations.push_back(0.0123456f);
    for (int i = 0; i < 80; ++i) r.durations.push_back(1.f / 60.f);
    r.axisEvents = {{0, 0, 1.f}, {0, 2, -1.f}, {3, 1, 0.37f}, {3, 0, 0.f}, {150, 2, 1.f}};
    r.ops = {{40, OpKind::Pause, OpPoint::FrameStart, 0.f}, {90, OpKind::Resume, OpPoint::BeforeFrame, 1.f}};
    r.checkpoints = {{60, {1, 2, 3, 0xFFFFFFFFu}}, {120, {1, 5, 3, 7}}, {186, {0, 0, 0, 0}}};
    return r;
}

TEST(ReplayFile, WhatIsWrittenReadsBackExactly) {
    const ReplayFile r = sample();
    const std::vector<uint8_t> bytes = encodeReplay(r);
    ReplayFile back;
    std::string why;
    ASSERT_TRUE(decodeReplay(bytes.data(), bytes.size(), back, why)) << why;
    EXPECT_EQ(back, r);
    ReplayHeader h;
    ASSERT_TRUE(decodeReplayHeader(bytes.data(), bytes.size(), h, why)) << why;
    EXPECT_EQ(h, r.header);
    EXPECT_EQ(h.getText("p1Name"), "Arden Vale");
    EXPECT_EQ(h.getInt("missing", -5), -5);
    EXPECT_EQ(h.getFloat("p1Name", 2.f), 2.f) << "another type reads as the default";
}

TEST(ReplayFile, FixedStepFramesCostAlmostNothing) {
    ReplayFile r;
    r.durations.assign(20000, 1.f / 60.f);
    ReplayFile w;
    for (int i = 0; i < 20000; ++i) w.durations.push_back(replaySecondsOf(166 + (i % 3)));
    EXPECT_LT(encodeReplay(r).size(), 64u);
    EXPECT_LT(encodeReplay(w).size(), 10000u + 64u) << "a window's jitter: two frames to a byte";
}

TEST(ReplayFile, RefusesWhatIsNotAWholeReplayOfThisVersion) {
    const std::vector<uint8_t> good = encodeReplay(sample());
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* message;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}, "not a Vornakeltrix replay"});
    cases.push_back({"another format", {'P', 'K', '\x03', '\x04', 0, 0}, "not a Vornakeltrix replay"});
    {
        auto b = good;
        b[4] = 2;
        cases.push_back({"a later version", b, "format version 2"});
    }
    {
        auto b = good;
        b.resize(good.size() - 1);
        cases.push_back({"cut by a byte", b, "cut short"});
    }
    {
        auto b = good;
        b.resize(20);
        cases.push_back({"cut in its first bytes", b, "cut short"});
    }
    {
        auto b = good;
        b.back() ^= 0x40;
        cases.push_back({"a flipped bit in the body", b, "checksum"});
    }
    {
        auto b = good;
        b[30] ^= 0x01;
        cases.push_back({"a flipped bit in the header", b, "header is damaged"});
    }
    {
        auto b = good;
        b.push_back(0);
        cases.push_back({"a stray byte at the end", b, "stray bytes"});
    }
    for (const Case& c : cases) {
        ReplayFile out;
        std::string why;
        EXPECT_FALSE(decodeReplay(c.bytes.data(), c.bytes.size(), out, why)) << c.what;
        EXPECT_NE(why.find(c.message), std::string::npos) << c.what << ": " << why;
    }
}

// Re-seals a body with a fresh checksum: damage that the checksum would
// catch must also be caught by the reader itself.
void reseal(std::vector<uint8_t>& b) {
    uint32_t hl = 0, bl = 0;
    std::memcpy(&hl, b.data() + 8, 4);
    std::memcpy(&bl, b.data() + 16, 4);
    if (24 + static_cast<size_t>(hl) > b.size()) return;
    const uint32_t hc = crc32(b.data() + 24, hl);
    std::memcpy(b.data() + 12, &hc, 4);
    const size_t bodyAt = 24 + hl;
    bl = static_cast<uint32_t>(b.size() - bodyAt);
    std::memcpy(b.data() + 16, &bl, 4);
    const uint32_t bc = crc32(b.data() + bodyAt, bl);
    std::memcpy(b.data() + 20, &bc, 4);
}

TEST(ReplayFile, RandomAndDamagedBytesAreRefusedWithoutACrash) {
    const std::vector<uint8_t> good = encodeReplay(sample());
    std::mt19937 rng(1234);
    int refused = 0, read = 0;
    // Every cut of a real replay.
    for (size_t n = 0; n < good.size(); ++n) {
        ReplayFile out;
        std::string why;
        EXPECT_FALSE(decodeReplay(good.data(), n, out, why)) << "cut at " << n;
        EXPECT_FALSE(why.empty());
    }
    // Random bytes, with and without the right start; damaged replays
    // resealed with a valid checksum.
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> b;
        switch (round % 3) {
            case 0:
                b.resize(rng() % 200);
                for (auto& x : b) x = static_cast<uint8_t>(rng());
                break;
            case 1:
                b = good;
                b.resize(24 + rng() % 300);
                for (size_t i = 24; i < b.size(); ++i) b[i] = static_cast<uint8_t>(rng());
                reseal(b);
                break;
            default:
                b = good;
                for (int k = 0; k < 1 + static_cast<int>(rng() % 4); ++k) b[24 + rng() % (b.size() - 24)] = static_cast<uint8_t>(rng());
                reseal(b);
                break;
        }
        ReplayFile out;
        std::string why;
        if (decodeReplay(b.data(), b.size(), out, why)) {
            ++read;
            // What a damaged file still reads as stays inside its own counts.
            for (const auto& e : out.axisEvents) EXPECT_LT(e.axis, out.axes.size());
            for (const auto& e : out.axisEvents) EXPECT_LT(e.frame, out.durations.size());
        } else {
            ++refused;
            EXPECT_FALSE(why.empty());
        }
    }
    EXPECT_GT(refused, 1500);
    (void)read;
}

}  // namespace
}  // namespace vk
