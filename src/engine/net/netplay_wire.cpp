// Netplay packets to bytes and back. Decoding reads nothing past the end
// and takes nothing it did not check: a packet is either wholly understood
// or refused.
#include "engine/net/netplay_wire.h"

#include "platform/hash.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace vk::netplay {

namespace {

// One bit for each axis, from bit 0 up.
constexpr uint16_t kAxisMask = (1u << kNetplayAxes) - 1;

// Axes are compared by their bits, so 0.0 and -0.0 count as different and the other side gets back
// exactly what was sent.
uint32_t bitsOf(float v) { return std::bit_cast<uint32_t>(v); }

}  // namespace

// Sorted by name first, so the order in which the parts were listed does not change the digest.
// Pointers are sorted, which leaves the caller's list as it is.
uint64_t contentDigest(const std::vector<ContentPart>& parts) {
    std::vector<const ContentPart*> sorted;
    for (const auto& p : parts) sorted.push_back(&p);
    std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->name < b->name; });
    uint64_t h = kFnv1a64Basis;
    for (const ContentPart* p : sorted) {
        h = fnv1a64(p->name.data(), p->name.size(), h);
        // The first byte stays zero and ends the name, so name and digest do not run together; the
        // other eight are the digest, lowest byte first on any machine.
        uint8_t d[9] = {0};
        for (int i = 0; i < 8; ++i) d[i + 1] = static_cast<uint8_t>(p->digest >> (8 * i));
        h = fnv1a64(d, sizeof d, h);
    }
    return h;
}

bool validAxisValue(float v) { return std::isfinite(v) && v >= -1.f && v <= 1.f; }

// --- payload helpers ------------------------------------------------------------

void PayloadWriter::u8(unsigned v) { bytes.push_back(static_cast<char>(v & 0xff)); }
// Low byte first: 0x1234 is written as 34 12. u8 masks its argument, so bits above the sixteenth
// are dropped.
void PayloadWriter::u16(unsigned v) {
    u8(v);
    u8(v >> 8);
}
void PayloadWriter::u32(uint32_t v) {
    for (int i = 0; i < 4; ++i) u8(v >> (8 * i));
}
void PayloadWriter::u64(uint64_t v) {
    for (int i = 0; i < 8; ++i) u8(static_cast<unsigned>(v >> (8 * i)));
}
void PayloadWriter::raw(const void* p, size_t n) { bytes.append(static_cast<const char*>(p), n); }
void PayloadWriter::text(std::string_view t) {
    // The length goes out as one byte, so 255 is the longest it can state.
    if (t.size() > 255) t = t.substr(0, 255);
    u8(static_cast<unsigned>(t.size()));
    bytes.append(t);
}

// A failed read clears ok for good, and later reads then return zero or an empty view. Callers can
// thus do several reads and check ok once.
uint8_t PayloadReader::u8() {
    if (!ok || pos + 1 > data.size()) {
        ok = false;
        return 0;
    }
    return static_cast<uint8_t>(data[pos++]);
}
uint16_t PayloadReader::u16() {
    uint16_t lo = u8();
    return static_cast<uint16_t>(lo | (u8() << 8));
}
uint32_t PayloadReader::u32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(u8()) << (8 * i);
    return v;
}
uint64_t PayloadReader::u64() {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(u8()) << (8 * i);
    return v;
}
std::string_view PayloadReader::raw(size_t n) {
    // pos never passes the end, so the subtraction cannot wrap, while pos + n could with a huge n.
    if (!ok || data.size() - pos < n) {
        ok = false;
        return {};
    }
    std::string_view v = data.substr(pos, n);
    pos += n;
    return v;
}
std::string_view PayloadReader::text() {
    size_t n = u8();
    return raw(n);
}

// --- packets ----------------------------------------------------------------------

EncodeResult encodePacket(const WirePacket& p, std::string& out) {
    EncodeResult r;
    PayloadWriter w;
    // Takes over what `out` already holds, so the packet is appended; sizes below are measured
    // from start, not from zero.
    w.bytes.swap(out);
    const size_t start = w.bytes.size();
    w.u8(kMagic);
    w.u8(kProtocol);
    w.u8(kKindSession);
    // A placeholder, like the message count further down: both are filled in once the content is
    // known.
    const size_t flagsAt = w.bytes.size();
    w.u8(0);
    w.u64(p.number);
    w.u32(p.sendTime);
    w.u32(p.echoTime);
    w.u16(p.echoHold);
    w.u32(p.reliableAck);
    const size_t countAt = w.bytes.size();
    w.u8(0);

    // The inputs are sized first, so the messages know how much room is left.
    std::string inputs;
    if (p.hasInputs) {
        PayloadWriter iw;
        iw.u16(p.inputs.fight);
        iw.u32(p.inputs.localFrame);
        iw.u32(p.inputs.ack);
        iw.u32(p.inputs.first);
        const size_t inputCountAt = iw.bytes.size();
        iw.u8(0);
        // The first input is written as its difference from all zero. If it sets one axis, it
        // takes 2 + 4 = 6 bytes; an identical input after it takes only the 2 bytes of an empty
        // mask.
        const NetplayInput zero{};
        const NetplayInput* prev = &zero;
        for (const NetplayInput& in : p.inputs.send) {
            if (r.inputs == kMaxInputsPerPacket) break;
            uint16_t mask = 0;
            for (size_t k = 0; k < kNetplayAxes; ++k)
                if (bitsOf(in.axes[k]) != bitsOf(prev->axes[k])) mask |= static_cast<uint16_t>(1u << k);
            // Worked out before writing, so an input goes in whole or not at all.
            const size_t need = 2 + 4 * static_cast<size_t>(std::popcount(mask));
            // The budget comes to 1200 - 32 - 27 - 7 - 512 - 15 = 607 bytes, so the section with
            // its header stays within 622.
            if (iw.bytes.size() + need > kInputSectionHeaderBytes + kInputBudget) break;
            iw.u16(mask);
            for (size_t k = 0; k < kNetplayAxes; ++k)
                if (mask & (1u << k)) iw.u32(bitsOf(in.axes[k]));
            prev = &in;
            ++r.inputs;
        }
        iw.bytes[inputCountAt] = static_cast<char>(r.inputs);
        inputs = std::move(iw.bytes);
        w.bytes[flagsAt] = 1;
    }

    // With a full input section this leaves 1200 - 32 - 622 = 546 bytes, exactly the header, one
    // message header and the longest payload (27 + 7 + 512).
    const size_t room = kMaxPacket - kMacBytes - inputs.size();
    for (const WireMessage& m : p.messages) {
        // Stops instead of skipping, so what goes in is an unbroken run from the front and the
        // returned count says where the caller goes on.
        if (r.messages == kMaxMessagesPerPacket || m.payload.size() > kMaxMessagePayload) break;
        if (w.bytes.size() - start + kMessageHeaderBytes + m.payload.size() > room) break;
        w.u32(m.id);
        w.u8(m.type);
        w.u16(static_cast<unsigned>(m.payload.size()));
        w.raw(m.payload.data(), m.payload.size());
        ++r.messages;
    }
    w.bytes[countAt] = static_cast<char>(r.messages);
    w.bytes += inputs;
    out.swap(w.bytes);
    return r;
}

WireVerdict decodePacket(std::string_view bytes, WirePacket& out) {
    PayloadReader rd(bytes);
    // A packet too short for these reads gives 0, which is not the magic, and is refused here too.
    if (rd.u8() != kMagic || rd.u8() != kProtocol || rd.u8() != kKindSession) return WireVerdict::Malformed;
    const uint8_t flags = rd.u8();
    if (flags & ~1u) return WireVerdict::Malformed;
    // Fields are filled as they are read, so after a refusal `out` may be half new; use it only on
    // Ok.
    out.number = rd.u64();
    out.sendTime = rd.u32();
    out.echoTime = rd.u32();
    out.echoHold = rd.u16();
    out.reliableAck = rd.u32();
    const int count = rd.u8();
    if (!rd.ok || count > kMaxMessagesPerPacket) return WireVerdict::Malformed;
    out.messages.clear();
    for (int i = 0; i < count; ++i) {
        WireMessage m;
        m.id = rd.u32();
        m.type = rd.u8();
        const size_t len = rd.u16();
        if (len > kMaxMessagePayload) return WireVerdict::Malformed;
        // A view into the datagram, not a copy: the datagram must outlive the packet.
        m.payload = rd.raw(len);
        if (!rd.ok) return WireVerdict::Malformed;
        out.messages.push_back(m);
    }
    out.hasInputs = flags & 1u;
    // Cleared even when no section follows, so a reused packet keeps no old inputs. The section's
    // other fields then still hold their former values.
    out.inputs.inputs.clear();
    if (out.hasInputs) {
        out.inputs.fight = rd.u16();
        out.inputs.localFrame = rd.u32();
        out.inputs.ack = rd.u32();
        out.inputs.first = rd.u32();
        const int n = rd.u8();
        if (!rd.ok || n > kMaxInputsPerPacket) return WireVerdict::Malformed;
        // Carried from one input to the next: axes outside the mask keep the value they had.
        NetplayInput cur{};
        bool badValue = false;
        for (int i = 0; i < n; ++i) {
            const uint16_t mask = rd.u16();
            // Bits past the fighter's axes would name axes it does not have.
            if (mask & ~kAxisMask) return WireVerdict::Malformed;
            for (size_t k = 0; k < kNetplayAxes; ++k)
                if (mask & (1u << k)) {
                    cur.axes[k] = std::bit_cast<float>(rd.u32());
                    // Only noted here, so the rest of the layout is still checked: BadValue means
                    // the packet was well formed but held a number out of range.
                    if (!validAxisValue(cur.axes[k])) badValue = true;
                }
            if (!rd.ok) return WireVerdict::Malformed;
            out.inputs.inputs.push_back(cur);
        }
        if (badValue) return rd.done() ? WireVerdict::BadValue : WireVerdict::Malformed;
    }
    // Bytes left over after the last field also make the packet malformed.
    return rd.done() ? WireVerdict::Ok : WireVerdict::Malformed;
}

}  // namespace vk::netplay
