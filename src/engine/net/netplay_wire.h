#pragma once
// The netplay packet layout: encoding and decoding, apart from keys and
// sockets (the MAC is added and checked by the session). Integers are
// little-endian; a float is its IEEE-754 bits.
//
// Session packet (kind 1):
//   0   u8   magic 0xA7
//   1   u8   protocol version (1)
//   2   u8   kind (1)
//   3   u8   flags: bit 0 an input section follows the messages
//   4   u64  packet number, per direction, from 1, never used twice
//   12  u32  send time, the sender's clock in ms (wrapping)
//   16  u32  echo: the newest send time the sender has received
//   20  u16  hold: ms between receiving that and sending this
//   22  u32  reliable ack: the next message id the sender expects
//   26  u8   message count, then each message:
//            u32 id, u8 type, u16 length, the payload
//   [input section]
//        u16  fight number
//        u32  the sender's current frame
//        u32  input ack: remote frames the sender holds without a gap
//        u32  first frame of the inputs that follow
//        u8   input count (at most kMaxInputsPerPacket)
//        per input: u16 mask of the axes whose bits differ from the input
//        before (from all zero for the first), then those values as f32
//   32 bytes MAC (HMAC-SHA-512-256 of everything before, the sender's key)
//
// Key-exchange packet (kind 2, no MAC: it agrees on the key):
//   0 u8 magic, 1 u8 version, 2 u8 kind (2), 3 u8 step, 4..35 32 bytes
//   step 1 joiner -> host: commitment, a digest of the joiner's public key
//   step 2 host -> joiner: the host's public key
//   step 3 joiner -> host: the joiner's public key
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/netplay_session.h"

namespace vk::netplay {

inline constexpr uint8_t kMagic = 0xA7;
inline constexpr uint8_t kProtocol = 1;
inline constexpr uint8_t kKindSession = 1;
inline constexpr uint8_t kKindKeyExchange = 2;
inline constexpr size_t kMacBytes = 32;
// Under any path's MTU, TURN and ICE overheads included.
inline constexpr size_t kMaxPacket = 1200;
inline constexpr size_t kSessionHeaderBytes = 27;
inline constexpr size_t kMessageHeaderBytes = 7;
inline constexpr size_t kInputSectionHeaderBytes = 15;
inline constexpr size_t kKeyExchangeBytes = 36;
inline constexpr size_t kMaxMessagePayload = 512;
inline constexpr int kMaxMessagesPerPacket = 32;
inline constexpr int kMaxInputsPerPacket = 64;
// Room the inputs may take in a packet: what is left always fits one
// message of the longest kind.
inline constexpr size_t kInputBudget =
    kMaxPacket - kMacBytes - kSessionHeaderBytes - kMessageHeaderBytes - kMaxMessagePayload - kInputSectionHeaderBytes;

// Session message types.
enum class Msg : uint8_t {
    Hello = 1,         // u8 protocol, text version, u64 content digest, u16 part count
    ContentParts = 2,  // u16 first index, u8 count, per part: text name, u64 digest
    Fighter = 3,       // u8
    Stage = 4,         // u8
    Rounds = 5,        // u8
    Ready = 6,         // u16 fight, 32 bytes commitment to the seed share
    Reveal = 7,        // u16 fight, 32 bytes seed share
    Rematch = 8,       // u16 fight just played
    Leave = 9,         // nothing
    StateHash = 10,    // u16 fight, u32 frame, u64 hash
};

struct WireMessage {
    uint32_t id = 0;
    uint8_t type = 0;
    std::string_view payload;  // into the datagram (decode) or the sender's queue (encode)
};

struct WireInputs {
    uint16_t fight = 0;
    uint32_t localFrame = 0;
    uint32_t ack = 0;
    uint32_t first = 0;
    std::span<const NetplayInput> send;  // what encoding writes, from `first`
    std::vector<NetplayInput> inputs;    // what decoding read
};

struct WirePacket {
    uint64_t number = 0;
    uint32_t sendTime = 0;
    uint32_t echoTime = 0;
    uint16_t echoHold = 0;
    uint32_t reliableAck = 0;
    std::vector<WireMessage> messages;
    bool hasInputs = false;
    WireInputs inputs;
};

// What decoding found wrong; Ok leaves `out` filled.
enum class WireVerdict { Ok, Malformed, BadValue };

// Appends the packet (without its MAC) to `out`. Inputs go in while they
// fit kInputBudget, oldest first; messages while the packet stays within
// kMaxPacket. Returns how many inputs and messages went in.
struct EncodeResult {
    int inputs = 0;
    int messages = 0;
};
EncodeResult encodePacket(const WirePacket& p, std::string& out);

// `bytes` without the MAC. Views in `out` point into `bytes`.
WireVerdict decodePacket(std::string_view bytes, WirePacket& out);

// The hello's digest of a content list: its names and digests in name order.
uint64_t contentDigest(const std::vector<ContentPart>& parts);

// Finite and within [-1, 1]: what a remote fighter's axis may hold.
bool validAxisValue(float v);

// Little helpers for message payloads.
struct PayloadWriter {
    std::string bytes;
    void u8(unsigned v);
    void u16(unsigned v);
    void u32(uint32_t v);
    void u64(uint64_t v);
    void raw(const void* p, size_t n);
    // A text of at most 255 bytes (longer ones are cut).
    void text(std::string_view t);
};

struct PayloadReader {
    explicit PayloadReader(std::string_view b) : data(b) {}
    std::string_view data;
    size_t pos = 0;
    bool ok = true;
    uint8_t u8();
    uint16_t u16();
    uint32_t u32();
    uint64_t u64();
    std::string_view raw(size_t n);
    std::string_view text();
    bool done() const { return ok && pos == data.size(); }
};

}  // namespace vk::netplay
