// The packet layout: what is encoded decodes to the same, the budget keeps
// every packet within the path's size with room for a message, and no cut
// or scrambled packet is taken (or crashes the reader).
#include <gtest/gtest.h>

#include <bit>

#include "engine/net/netplay_wire.h"

namespace {

using namespace vk;
using namespace vk::netplay;

NetplayInput inputOf(int seed) {
    NetplayInput in;
    for (size_t k = 0; k < kNetplayAxes; ++k) in.axes[k] = ((seed + static_cast<int>(k)) % 5 - 2) / 2.f;
    return in;
}

TEST(NetplayWire, APacketDecodesToWhatWasEncoded) {
    std::vector<NetplayInput> inputs;
    for (int i = 0; i < 20; ++i) inputs.push_back(inputOf(i / 3));
    inputs[7].axes[3] = -0.f;  // the bits, not the value, go across
    WirePacket p;
    p.number = 0x0102030405060708ull;
    p.sendTime = 77;
    p.echoTime = 66;
    p.echoHold = 12;
    p.reliableAck = 9;
    const std::string hashes(40, 'h');
    p.messages = {{9, 3, "a"}, {10, 10, hashes}, {11, 9, ""}};
    p.hasInputs = true;
    p.inputs.fight = 2;
    p.inputs.localFrame = 500;
    p.inputs.ack = 480;
    p.inputs.first = 470;
    p.inputs.send = inputs;
    std::string bytes;
    const EncodeResult r = encodePacket(p, bytes);
    EXPECT_EQ(r.inputs, 20);
    EXPECT_EQ(r.messages, 3);

    WirePacket q;
    ASSERT_EQ(decodePacket(bytes, q), WireVerdict::Ok);
    EXPECT_EQ(q.number, p.number);
    EXPECT_EQ(q.sendTime, 77u);
    EXPECT_EQ(q.echoTime, 66u);
    EXPECT_EQ(q.echoHold, 12);
    EXPECT_EQ(q.reliableAck, 9u);
    ASSERT_EQ(q.messages.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(q.messages[i].id, p.messages[i].id);
        EXPECT_EQ(q.messages[i].type, p.messages[i].type);
        EXPECT_EQ(q.messages[i].payload, p.messages[i].payload);
    }
    ASSERT_TRUE(q.hasInputs);
    EXPECT_EQ(q.inputs.fight, 2);
    EXPECT_EQ(q.inputs.localFrame, 500u);
    EXPECT_EQ(q.inputs.ack, 480u);
    EXPECT_EQ(q.inputs.first, 470u);
    ASSERT_EQ(q.inputs.inputs.size(), inputs.size());
    for (size_t i = 0; i < inputs.size(); ++i) EXPECT_EQ(q.inputs.inputs[i], inputs[i]) << i;
    EXPECT_EQ(std::bit_cast<uint32_t>(q.inputs.inputs[7].axes[3]), 0x80000000u);
}

TEST(NetplayWire, AnInputThatDoesNotChangeCostsTwoBytes) {
    NetplayInput held;
    held.axes[0] = 1.f;
    held.axes[5] = 1.f;
    const std::vector<NetplayInput> inputs(10, held);
    WirePacket p;
    p.hasInputs = true;
    p.inputs.send = inputs;
    std::string bytes;
    encodePacket(p, bytes);
    // The first names its two axes and their values; the other nine say "as before".
    EXPECT_EQ(bytes.size(), kSessionHeaderBytes + kInputSectionHeaderBytes + (2 + 8) + 9 * 2);
}

TEST(NetplayWire, TheWorstInputsStillLeaveRoomForTheLongestMessage) {
    std::vector<NetplayInput> inputs;
    for (int i = 0; i < 100; ++i) inputs.push_back(inputOf(i));  // every axis changes every frame
    WirePacket p;
    p.hasInputs = true;
    p.inputs.send = inputs;
    const std::string longest(kMaxMessagePayload, 'm');
    p.messages = {{1, 2, longest}, {2, 2, longest}};
    std::string bytes;
    const EncodeResult r = encodePacket(p, bytes);
    EXPECT_EQ(r.messages, 1);  // the second waits for the next packet
    EXPECT_GT(r.inputs, 10);
    EXPECT_LT(r.inputs, 100);
    EXPECT_LE(bytes.size() + kMacBytes, kMaxPacket);
    WirePacket q;
    ASSERT_EQ(decodePacket(bytes, q), WireVerdict::Ok);
    EXPECT_EQ(q.inputs.inputs.size(), static_cast<size_t>(r.inputs));
    EXPECT_EQ(q.inputs.first, 0u);
}

TEST(NetplayWire, CutScrambledOrStretchedPacketsAreRefused) {
    std::vector<NetplayInput> inputs = {inputOf(1), inputOf(2), inputOf(3)};
    WirePacket p;
    p.messages = {{1, 3, "x"}};
    p.hasInputs = true;
    p.inputs.send = inputs;
    std::string bytes;
    encodePacket(p, bytes);
    WirePacket q;
    for (size_t n = 0; n < bytes.size(); ++n)
        EXPECT_EQ(decodePacket(std::string_view(bytes).substr(0, n), q), WireVerdict::Malformed) << n;
    EXPECT_EQ(decodePacket(bytes + "z", q), WireVerdict::Malformed);

    // Bytes changed at random are refused or read within bounds, never more.
    uint64_t rng = 99;
    int ok = 0;
    for (int i = 0; i < 20000; ++i) {
        std::string b = bytes;
        for (int j = 0; j < 3; ++j) {
            rng = rng * 6364136223846793005ull + 1442695040888963407ull;
            b[(rng >> 33) % b.size()] = static_cast<char>(rng >> 56);
        }
        if (decodePacket(b, q) == WireVerdict::Ok) {
            ++ok;
            for (const NetplayInput& in : q.inputs.inputs)
                for (float v : in.axes) EXPECT_TRUE(validAxisValue(v));
        }
    }
    EXPECT_LT(ok, 20000);
}

}  // namespace
