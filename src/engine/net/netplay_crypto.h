#pragma once
// The netplay session's keys and MACs on libsodium, behind plain arrays so
// that no other file sees its header. sodium_init runs once per process,
// on first use.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vk::netplay {

using Key = std::array<uint8_t, 32>;
using Bytes32 = std::array<uint8_t, 32>;

// Whether the library started (once; later calls only answer).
bool cryptoReady();
void randomBytes(void* out, size_t n);

// A packet's keys: what this side signs with, what it checks the peer's with.
struct DirectionKeys {
    Key send{};
    Key receive{};
};

// Keys from a shared secret (a match code's, a lobby's). The host signs
// with the host-to-joiner key and the joiner with the other, so a packet
// sent back at its sender never checks out.
DirectionKeys keysFromSecret(std::span<const uint8_t> secret, bool host);

// HMAC-SHA-512-256 (crypto_auth).
void macOf(const Key& key, const void* data, size_t n, uint8_t out[32]);
bool macChecks(const Key& key, const void* data, size_t n, const uint8_t tag[32]);

// A 32-byte digest (BLAKE2b).
Bytes32 digestOf(std::string_view domain, std::span<const uint8_t> a, std::span<const uint8_t> b = {});

// What a side commits to before it shows it: its share of a fight's seed,
// the joiner's public key in a key exchange.
Bytes32 shareCommitment(const Bytes32& share);
Bytes32 keyCommitment(const Bytes32& publicKey);

// Key exchange (X25519, crypto_kx): the joiner is the client.
struct KxPair {
    Bytes32 publicKey{};
    Bytes32 secretKey{};
};
KxPair newKxPair();
// False when the peer's public key is unusable.
bool kxKeys(const KxPair& mine, const Bytes32& theirs, bool host, DirectionKeys& out);

}  // namespace vk::netplay
