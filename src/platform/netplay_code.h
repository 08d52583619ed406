#pragma once
// The match code a host reads out and a joiner types: the host's IPv4
// address and UDP port and the match secret that keys every packet, in 25
// characters of Crockford's base-32 alphabet (digits and the letters
// without I, L, O and U), in five groups: "7ZK3M-Q0XPA-9D2RT-VW4HN-C8E5B".
//
// Layout, 125 bits, the first bit the top bit of the first character:
//   32  IPv4 address, network order
//   16  port
//   64  match secret
//   13  check: CRC-13 (x^13 + x^4 + x^3 + x + 1) of the 112 bits above
// A CRC of degree 13 catches every error inside 13 consecutive bits: any
// one mistyped character and any two neighbours swapped, always; other
// typos slip through once in 8192, and then the join finds no host or
// fails every packet's check, never a wrong match.
//
// Reading forgives what people do: lower case, spaces or hyphens anywhere,
// O for 0 and I or L for 1.
//
// The secret is 64 random bits: a match's key is derived from it, so
// someone who captured a packet would have to try 2^64 secrets to forge
// one, far longer than a match lasts.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vk {

using MatchSecret = std::array<uint8_t, 8>;

struct MatchCode {
    uint32_t ipv4 = 0;  // host order: 127.0.0.1 is 0x7f000001
    uint16_t port = 0;
    MatchSecret secret{};
};

inline constexpr size_t kMatchCodeChars = 25;

// A fresh secret from the system's random source.
MatchSecret newMatchSecret();
// "XXXXX-XXXXX-XXXXX-XXXXX-XXXXX".
std::string formatMatchCode(const MatchCode& code);
// False and a sentence for the player when the text is not a code: wrong
// length, a character outside the alphabet, or a failed check ("the code
// has a typo").
bool parseMatchCode(std::string_view text, MatchCode& out, std::string& error);

// What the join field takes: a code, or a plain ADDRESS:PORT (dotted IPv4).
// An ADDRESS:PORT join has no secret: the session agrees on a key with the
// host and both sides show its fingerprint (see netplay_session.h).
struct JoinTarget {
    std::string address;  // dotted IPv4
    uint16_t port = 0;
    std::optional<MatchSecret> secret;
};
bool parseJoinTarget(std::string_view text, JoinTarget& out, std::string& error);

// Thirty bits in six characters of the code's alphabet, "K7Q-2XM": how a
// key's fingerprint is shown, for two people to compare by voice.
std::string fingerprintText(uint32_t bits30);

std::string ipv4Text(uint32_t ipv4);
bool parseIpv4(std::string_view text, uint32_t& out);

}  // namespace vk
