#pragma once
// The registry's four requests, apart from HTTP: a form body in, a status
// and a reply text out. The HTTP server (registry_server.h) and the tests
// both drive this.
//
// Replies the game relies on: "1" when a player or an upload was stored; a
// record document {"Items":[...]} for the list and the own record, whose
// members are named as the client's `FighterData` fields (an empty array has
// no "name" in it, which the client reads as "nothing"). Every refusal is a
// non-2xx status with a short text that holds neither "1" nor "name", so
// the client never mistakes it for success; the detailed reason goes to the
// log only.
//
// Uploads: one path serves the player's own fighter and the opponent record
// after a match. They carry the same fields; what tells them apart is
// "name": the own upload sends the device identifier, the opponent upload
// sends back the `player_name` of the listed record, which is an offer
// (registry_keys.h). An offer says who it was made to, so the opponent
// upload is accepted only as the result of a match the reporter could have
// played: the fighter was offered to it, the offer is at least a match
// length old and not stale, no earlier report of it used the offer up, and
// the record moves by exactly one result step.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "registry/list_cache.h"
#include "registry/rate_limiter.h"
#include "registry/registry_keys.h"
#include "registry/registry_rules.h"
#include "registry/registry_store.h"

namespace vk::registry {

inline constexpr std::string_view kRegisterPath = "/VornakeltrixNewUser.php";
inline constexpr std::string_view kUploadPath = "/VornakeltrixNewFighter.php";
inline constexpr std::string_view kOwnRecordPath = "/VornakeltrixFighterData.php";
inline constexpr std::string_view kListPath = "/VornakeltrixListFighters.php";

// The owner key of the house fighters; never the shape of a device's key.
inline constexpr std::string_view kHouseOwner = "house";

struct Reply {
    int status = 200;
    std::string body;
    std::string contentType = "text/plain; charset=utf-8";
};

struct ServiceConfig {
    int rosterSize = kRosterSize;
    int listLimit = 50;
    // At most this many requests in any window (registration, uploads,
    // lists and own records alike); a count of 0 switches a limit off.
    RateLimit perAddress{600, 60'000};
    RateLimit perDevice{60, 60'000};
    // With a store that keeps windows for several processes (PostgreSQL),
    // count in those, so the limits hold for all processes together.
    bool shareRateLimits = true;
    // How often the list's candidates for a level are read (list_cache.h;
    // an entry serves at most twice this long); 0 reads them from the store
    // for every list.
    std::int64_t listCacheMs = 1000;
    // An offer can be reported only this long after it was made (a match
    // takes at least the versus screen and two knock-outs) ...
    std::int64_t minMatchMs = 10'000;
    // ... and no later than this.
    std::int64_t offerLifetimeMs = 2 * 3600 * 1000;
    // Milliseconds since the epoch; the system clock when empty.
    std::function<std::int64_t()> clock;
    RegistryStore::LogSink log;
};

class RegistryService {
public:
    // Loads (or makes, on a fresh database) the server's secret.
    static std::unique_ptr<RegistryService> create(RegistryStore& store, ServiceConfig config, std::string& error);

    // Seeds a fresh database with the house fighters (once per database).
    bool seed(const std::vector<FighterRecord>& houseFighters);

    // Before a body is read: the address's rate limit.
    std::optional<Reply> admit(const std::string& address);

    // One request of `path` with its form `body`, from `address`.
    Reply handle(std::string_view path, std::string_view body, const std::string& address);

    static bool knownPath(std::string_view path);
    static Reply refusal(int status);

    std::int64_t now() const;

private:
    RegistryService(RegistryStore& store, ServiceConfig config, const std::string& secret);
    Reply registerPlayer(const Form& form, const std::string& address);
    Reply uploadOwn(const Form& form, const std::string& address);
    Reply reportResult(const Form& form, const std::string& address);
    Reply ownRecord(const Form& form, const std::string& address);
    Reply list(const Form& form, const std::string& address);
    Reply listUncached(const std::string& owner, const std::string& tag, std::int64_t t);
    // The candidates for `target`, from the cache or the store; null when
    // the store failed.
    std::shared_ptr<const ListCandidates> candidates(int target);
    // Candidates kept beyond the list's length, so a caller's own fighters
    // among them still leave a full list.
    static constexpr int kListSpare = 16;
    // The owner key of a request's "name", or empty (and `reply` set) when
    // the name is not a device identifier or the device is over its limit.
    std::string deviceOwner(const Form& form, const std::string& address, const char* what, Reply& reply);
    void log(const std::string& line) const;
    Reply refused(int status, const std::string& what, const std::string& address, const std::string& why) const;
    // A 429. A flood must not turn into a flood of log lines: these are
    // counted and said at most every 10 seconds.
    Reply limited(const std::string& what);

    RegistryStore& store_;
    ServiceConfig config_;
    RegistryKeys keys_;
    RateLimiter byAddress_, byDevice_;
    ListCache cache_;
    std::atomic<std::int64_t> limitSaidAt_{0};
    std::atomic<long> limitCount_{0};
};

// Writes the record document for `rows`, each with its `player_name`.
std::string recordDocument(const std::vector<std::pair<const FighterRecord*, std::string>>& rows);

// Reads a house-fighters file: {"fighters": [{record fields}, ...]}.
// Entries out of range are skipped and said in `problems`.
bool loadHouseFighters(const std::string& path, std::vector<FighterRecord>& out, std::string& problems);

}  // namespace vk::registry
