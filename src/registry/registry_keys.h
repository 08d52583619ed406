#pragma once
// The registry's keyed identities, all from one secret kept with the
// database (generated on first start, never shown or logged).
//
// - Owner key: a keyed hash of the device identifier. The identifier is the
//   player's only credential, so the store keeps this hash instead of it,
//   and no reply ever carries the identifier.
// - Offer: what a list reply puts in `player_name` for each fighter it
//   offers. It names the fighter, the device it was offered to (a short
//   tag of its owner key) and when, sealed with a MAC so nobody can make
//   one up. The client sends it back unchanged as "name" when it reports
//   the match result on that opponent, which is how the service knows who
//   reports and that the fighter was really offered to them.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vk::registry {

struct Offer {
    std::string reporter;  // the reporter tag of the device the fighter was offered to
    std::int64_t fighterId = 0;
    std::int64_t offeredAt = 0;  // milliseconds since the epoch
};

class RegistryKeys {
public:
    // `secret` is the stored key text (64 hex digits).
    explicit RegistryKeys(const std::string& secret);
    ~RegistryKeys();
    RegistryKeys(const RegistryKeys&) = delete;
    RegistryKeys& operator=(const RegistryKeys&) = delete;

    bool valid() const { return valid_; }

    static std::string freshSecret();
    static bool isSecret(std::string_view s);

    std::string ownerKey(std::string_view deviceId) const;
    // The first half of an owner key: enough to tell devices apart in
    // offers, rate limits and logs.
    static std::string reporterTag(std::string_view ownerKey) { return std::string(ownerKey.substr(0, 32)); }

    std::string makeOffer(const std::string& reporterTag, std::int64_t fighterId, std::int64_t offeredAt) const;
    // The same, for many offers to one device: the tag read once, each
    // offer appended to `out`. False when the tag is not one.
    class OfferWriter {
    public:
        OfferWriter(const RegistryKeys& keys, std::string_view reporterTag);
        bool valid() const { return valid_; }
        void append(std::string& out, std::int64_t fighterId, std::int64_t offeredAt) const;

    private:
        const RegistryKeys& keys_;
        unsigned char tag_[16];
        bool valid_ = false;
    };
    // Whether a "name" field has the shape of an offer (whether or not it
    // is a genuine one). Device identifiers of this shape are refused, so
    // the two kinds of upload never mix.
    static bool looksLikeOffer(std::string_view name);
    std::optional<Offer> readOffer(std::string_view token) const;

private:
    std::string mac(std::string_view domain, std::string_view data) const;
    void macInto(std::string_view domain, std::string_view data, unsigned char out[32]) const;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    bool valid_ = false;
};

}  // namespace vk::registry
