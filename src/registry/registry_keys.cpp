/*
 * Derives everything keyed from one 32-byte secret: device owner keys and the sealed offer tokens
 * that lists hand out. The constructor hashes the two HMAC pads once, and macInto starts each MAC
 * from copies of those states. Offers go out through OfferWriter (pack 32 bytes, MAC them, encode)
 * and come back through readOffer, which checks the MAC before it reads a field. A secret that
 * does not parse leaves the object invalid, and owner keys and offers then come out empty.
 */
#include "registry/registry_keys.h"

// HMAC-SHA256 on SHA256's own contexts (OpenSSL marks them deprecated in
// favour of EVP, whose MAC costs a context copy with allocations per call;
// a list seals 50 offers, and this is most of what a cached list costs).
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <array>
#include <cstring>

namespace vk::registry {

namespace {

constexpr std::string_view kOfferPrefix = "o.";
// The MAC is cut to the first 16 of its 32 bytes. The total of 48 must stay a multiple of 3, since
// the encoder and decoder work in whole groups and know no padding; kOfferChars has to change with
// it.
constexpr size_t kTagBytes = 16, kMacBytes = 16;
constexpr size_t kOfferBytes = kTagBytes + 8 + 8 + kMacBytes;
constexpr size_t kOfferChars = 64;  // base64url of 48 bytes, no padding

const char* kHex = "0123456789abcdef";
// The position of a character is its 6-bit value, so '-' is 62 and '_' is 63; append and
// fromBase64url share this table.
const char* kB64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

std::string toHex(const unsigned char* p, size_t n) {
    std::string s;
    s.reserve(n * 2);
    for (size_t i = 0; i < n; ++i) {
        s.push_back(kHex[p[i] >> 4]);
        s.push_back(kHex[p[i] & 15]);
    }
    return s;
}

// Takes exactly 2n lower-case digits: "a7" gives 10 * 16 + 7 = 167. On failure `out` may be partly
// written.
bool fromHex(std::string_view s, unsigned char* out, size_t n) {
    if (s.size() != n * 2) return false;
    auto v = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    for (size_t i = 0; i < n; ++i) {
        int hi = v(s[2 * i]), lo = v(s[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        out[i] = static_cast<unsigned char>(hi * 16 + lo);
    }
    return true;
}

bool fromBase64url(std::string_view s, unsigned char* out, size_t n) {
    // Exact length without division: 64 characters * 3 = 48 bytes * 4. The loop writes three bytes
    // per group, so n must be a multiple of 3.
    if (s.size() * 3 != n * 4) return false;
    auto v = [](char c) -> int {
        const char* f = std::strchr(kB64, c);
        // strchr also finds the string's terminating NUL, so a zero byte needs its own test or it
        // would decode as 64.
        return c && f ? static_cast<int>(f - kB64) : -1;
    };
    for (size_t i = 0, o = 0; i < s.size(); i += 4, o += 3) {
        unsigned acc = 0;
        for (int k = 0; k < 4; ++k) {
            int d = v(s[i + k]);
            if (d < 0) return false;
            acc = (acc << 6) | static_cast<unsigned>(d);
        }
        out[o] = static_cast<unsigned char>(acc >> 16);
        out[o + 1] = static_cast<unsigned char>(acc >> 8);
        out[o + 2] = static_cast<unsigned char>(acc);
    }
    return true;
}

void putBE(unsigned char* p, std::int64_t v) {
    // Shifting the unsigned form keeps negative values well defined, and getBE turns the same bits
    // back.
    auto u = static_cast<std::uint64_t>(v);
    for (int i = 7; i >= 0; --i, u >>= 8) p[i] = static_cast<unsigned char>(u & 0xFF);
}

std::int64_t getBE(const unsigned char* p) {
    std::uint64_t u = 0;
    for (int i = 0; i < 8; ++i) u = (u << 8) | p[i];
    return static_cast<std::int64_t>(u);
}

}  // namespace

// HMAC-SHA256 with the key's inner and outer pads hashed once: each MAC
// starts from copies of the two states (plain structs), so threads share
// them without locks and a MAC costs two more blocks of SHA-256.
struct RegistryKeys::Impl {
    SHA256_CTX inner{}, outer{};
    // The pad states are enough to compute MACs without the key, so they are wiped as the key is;
    // OPENSSL_cleanse is not optimised away as a plain memset may be.
    ~Impl() {
        OPENSSL_cleanse(&inner, sizeof inner);
        OPENSSL_cleanse(&outer, sizeof outer);
    }
};

RegistryKeys::RegistryKeys(const std::string& secret) : impl_(std::make_unique<Impl>()) {
    std::array<unsigned char, 32> key{};
    if (!fromHex(secret, key.data(), key.size())) return;
    unsigned char ipad[SHA256_CBLOCK], opad[SHA256_CBLOCK];
    for (size_t i = 0; i < SHA256_CBLOCK; ++i) {
        // HMAC pads a short key with zeros to the 64-byte block, so bytes 32 to 63 are the bare
        // pad constants.
        unsigned char k = i < key.size() ? key[i] : 0;
        ipad[i] = k ^ 0x36;
        opad[i] = k ^ 0x5c;
    }
    valid_ = SHA256_Init(&impl_->inner) == 1 && SHA256_Update(&impl_->inner, ipad, sizeof ipad) == 1 &&
             SHA256_Init(&impl_->outer) == 1 && SHA256_Update(&impl_->outer, opad, sizeof opad) == 1;
    OPENSSL_cleanse(key.data(), key.size());
    OPENSSL_cleanse(ipad, sizeof ipad);
    OPENSSL_cleanse(opad, sizeof opad);
}

// Defined here because unique_ptr needs the complete Impl to destroy it.
RegistryKeys::~RegistryKeys() = default;

std::string RegistryKeys::freshSecret() {
    std::array<unsigned char, 32> key{};
    // Without randomness the result is empty, which isSecret refuses.
    if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1) return {};
    std::string s = toHex(key.data(), key.size());
    OPENSSL_cleanse(key.data(), key.size());
    return s;
}

bool RegistryKeys::isSecret(std::string_view s) {
    std::array<unsigned char, 32> key{};
    return fromHex(s, key.data(), key.size());
}

// Does not look at valid_, so callers must: mac and OfferWriter::append both do.
void RegistryKeys::macInto(std::string_view domain, std::string_view data, unsigned char out[32]) const {
    // The domain keeps the different uses of the one key apart.
    const unsigned char zero = 0;
    unsigned char inner[SHA256_DIGEST_LENGTH];
    SHA256_CTX c = impl_->inner;
    SHA256_Update(&c, domain.data(), domain.size());
    // The zero byte marks where the domain ends; without it "offer" + "x" and "offerx" + "" would
    // hash alike.
    SHA256_Update(&c, &zero, 1);
    SHA256_Update(&c, data.data(), data.size());
    SHA256_Final(inner, &c);
    c = impl_->outer;
    SHA256_Update(&c, inner, sizeof inner);
    SHA256_Final(out, &c);
    OPENSSL_cleanse(&c, sizeof c);
}

// Returns 32 raw bytes, not text, or nothing when the keys are invalid.
std::string RegistryKeys::mac(std::string_view domain, std::string_view data) const {
    if (!valid_) return {};
    unsigned char out[SHA256_DIGEST_LENGTH];
    macInto(domain, data, out);
    return std::string(reinterpret_cast<const char*>(out), sizeof out);
}

std::string RegistryKeys::ownerKey(std::string_view deviceId) const {
    std::string m = mac("device", deviceId);
    return m.empty() ? std::string{} : toHex(reinterpret_cast<const unsigned char*>(m.data()), m.size());
}

// Holds a reference, so `keys` must outlive the writer. The tag must be exactly 32 hex digits.
RegistryKeys::OfferWriter::OfferWriter(const RegistryKeys& keys, std::string_view reporterTag) : keys_(keys) {
    valid_ = keys.valid_ && fromHex(reporterTag, tag_, kTagBytes);
}

void RegistryKeys::OfferWriter::append(std::string& out, std::int64_t fighterId, std::int64_t offeredAt) const {
    if (!valid_) return;
    unsigned char buf[kOfferBytes];
    std::memcpy(buf, tag_, kTagBytes);
    putBE(buf + kTagBytes, fighterId);
    putBE(buf + kTagBytes + 8, offeredAt);
    unsigned char m[SHA256_DIGEST_LENGTH];
    // The MAC covers the tag, fighter and time, so a change to one of them breaks the seal.
    keys_.macInto("offer", std::string_view(reinterpret_cast<const char*>(buf), kTagBytes + 16), m);
    std::memcpy(buf + kTagBytes + 16, m, kMacBytes);
    out.append(kOfferPrefix);
    for (size_t i = 0; i + 2 < sizeof buf; i += 3) {
        unsigned v = (buf[i] << 16) | (buf[i + 1] << 8) | buf[i + 2];
        for (int k = 18; k >= 0; k -= 6) out.push_back(kB64[(v >> k) & 63]);
    }
}

std::string RegistryKeys::makeOffer(const std::string& reporterTag, std::int64_t fighterId, std::int64_t offeredAt) const {
    OfferWriter w(*this, reporterTag);
    std::string out;
    w.append(out, fighterId, offeredAt);
    return out;
}

// Tests the length (2 + 64 = 66) and prefix alone; the alphabet and MAC are left to readOffer.
bool RegistryKeys::looksLikeOffer(std::string_view name) {
    return name.size() == kOfferPrefix.size() + kOfferChars && name.substr(0, kOfferPrefix.size()) == kOfferPrefix;
}

std::optional<Offer> RegistryKeys::readOffer(std::string_view token) const {
    if (!looksLikeOffer(token)) return std::nullopt;
    unsigned char buf[kOfferBytes];
    if (!fromBase64url(token.substr(kOfferPrefix.size()), buf, sizeof buf)) return std::nullopt;
    std::string m = mac("offer", std::string_view(reinterpret_cast<const char*>(buf), kTagBytes + 16));
    // The size test catches the empty MAC of invalid keys before memory is compared. CRYPTO_memcmp
    // takes the same time wherever the bytes differ. The age of the offer is not judged here.
    if (m.size() < kMacBytes || CRYPTO_memcmp(m.data(), buf + kTagBytes + 16, kMacBytes) != 0) return std::nullopt;
    Offer o;
    o.reporter = toHex(buf, kTagBytes);
    o.fighterId = getBE(buf + kTagBytes);
    o.offeredAt = getBE(buf + kTagBytes + 8);
    return o;
}

}  // namespace vk::registry
