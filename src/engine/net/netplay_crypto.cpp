// libsodium for the netplay session: init once, derive, sign, check.
#include "engine/net/netplay_crypto.h"

#include <sodium.h>

#include <mutex>

namespace vk::netplay {

namespace {
// Key derivation's context (exactly crypto_kdf_CONTEXTBYTES characters).
constexpr char kKdfContext[crypto_kdf_CONTEXTBYTES + 1] = "VKNETPLY";
// Subkey numbers for the derivation. Both machines must use the same ones, or neither accepts the
// other's packets.
constexpr uint64_t kHostToJoiner = 1;
constexpr uint64_t kJoinerToHost = 2;
// The functions below hand 32-byte arrays to libsodium, so its sizes have to be these.
static_assert(crypto_auth_BYTES == 32 && crypto_auth_KEYBYTES == 32);
static_assert(crypto_kx_PUBLICKEYBYTES == 32 && crypto_kx_SECRETKEYBYTES == 32 && crypto_kx_SESSIONKEYBYTES == 32);
}  // namespace

bool cryptoReady() {
    static std::once_flag once;
    static bool ready = false;
    // sodium_init() returns 0 the first time, 1 when it has run already and -1 on failure, so 1
    // counts as started too. call_once makes other threads wait for the result.
    std::call_once(once, [] { ready = sodium_init() >= 0; });
    return ready;
}

void randomBytes(void* out, size_t n) {
    cryptoReady();
    randombytes_buf(out, n);
}

DirectionKeys keysFromSecret(std::span<const uint8_t> secret, bool host) {
    cryptoReady();
    // The secret may be short (a code's 64 bits): hash it to a full key
    // under this game's name first.
    Key master{};
    static constexpr char kDomain[] = "vornakeltrix netplay secret v1";
    // The name goes in as the hash's key, without its terminating zero, so the same secret hashed
    // under another name gives another master key.
    crypto_generichash(master.data(), master.size(), secret.data(), secret.size(),
                       reinterpret_cast<const unsigned char*>(kDomain), sizeof kDomain - 1);
    Key h2j{}, j2h{};
    crypto_kdf_derive_from_key(h2j.data(), h2j.size(), kHostToJoiner, kKdfContext, master.data());
    crypto_kdf_derive_from_key(j2h.data(), j2h.size(), kJoinerToHost, kKdfContext, master.data());
    // The master key could derive both directions again, so it is wiped as soon as they exist.
    sodium_memzero(master.data(), master.size());
    // Both sides derive the same pair and swap it: what the host sends with, the joiner receives
    // with.
    return host ? DirectionKeys{h2j, j2h} : DirectionKeys{j2h, h2j};
}

void macOf(const Key& key, const void* data, size_t n, uint8_t out[32]) {
    crypto_auth(out, static_cast<const unsigned char*>(data), n, key.data());
}

// tag must point at 32 readable bytes. libsodium compares in constant time and returns 0 for a
// match.
bool macChecks(const Key& key, const void* data, size_t n, const uint8_t tag[32]) {
    return crypto_auth_verify(tag, static_cast<const unsigned char*>(data), n, key.data()) == 0;
}

// The three parts are hashed as one run of bytes, so the order of a and b matters and both
// machines must agree on it.
Bytes32 digestOf(std::string_view domain, std::span<const uint8_t> a, std::span<const uint8_t> b) {
    cryptoReady();
    crypto_generichash_state st;
    crypto_generichash_init(&st, nullptr, 0, 32);
    crypto_generichash_update(&st, reinterpret_cast<const unsigned char*>(domain.data()), domain.size());
    crypto_generichash_update(&st, a.data(), a.size());
    crypto_generichash_update(&st, b.data(), b.size());
    Bytes32 out{};
    crypto_generichash_final(&st, out.data(), out.size());
    return out;
}

Bytes32 shareCommitment(const Bytes32& share) { return digestOf("vornakeltrix netplay seed share", share); }
Bytes32 keyCommitment(const Bytes32& publicKey) { return digestOf("vornakeltrix netplay commitment", publicKey); }

KxPair newKxPair() {
    cryptoReady();
    KxPair p;
    crypto_kx_keypair(p.publicKey.data(), p.secretKey.data());
    return p;
}

// The host takes crypto_kx's server part, the joiner the client's, and the two must differ for the
// keys to meet. On false, out must not be used.
bool kxKeys(const KxPair& mine, const Bytes32& theirs, bool host, DirectionKeys& out) {
    // crypto_kx's receive key of one side is the send key of the other.
    if (host)
        return crypto_kx_server_session_keys(out.receive.data(), out.send.data(), mine.publicKey.data(),
                                             mine.secretKey.data(), theirs.data()) == 0;
    return crypto_kx_client_session_keys(out.receive.data(), out.send.data(), mine.publicKey.data(),
                                         mine.secretKey.data(), theirs.data()) == 0;
}

}  // namespace vk::netplay
