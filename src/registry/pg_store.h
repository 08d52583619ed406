#pragma once
// The PostgreSQL backend (libpq), for deployments that run several service
// processes on one database. Each write is one transaction that locks the
// rows it decides on (the player's row for an own upload, the fighter's row
// for a reported result), so processes racing on one fighter take turns.
// Every statement is prepared once per connection and sent with its values
// as parameters.
//
// Rate limits shared by the processes live in the unlogged table rate_hits
// (one row per admitted request still in its window) and are taken by the
// function vk_rate_take, which holds a transaction lock on the key while it
// counts and adds, so two processes cannot both take the last place. Being
// unlogged, the table is emptied by a database crash: the limits start over.
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "registry/registry_store.h"

namespace vk::registry {

class PgStore : public RegistryStore {
public:
    // `url` is a libpq connection text (postgresql://user@host:port/db).
    static std::unique_ptr<PgStore> open(const std::string& url, const LogSink& log, std::string& error,
                                         std::size_t maxConnections = 64);
    ~PgStore() override;

    std::string backendName() const override { return "postgresql"; }
    std::optional<std::string> secret(const std::string& candidate) override;
    bool seedOnce(const std::string& owner, const std::vector<FighterRecord>& fighters, std::int64_t now) override;
    StoreStatus registerPlayer(const std::string& owner, const std::string& alias, std::int64_t now) override;
    StoreStatus writeOwnFighter(const std::string& owner, const FighterRecord& upload, std::int64_t now,
                                const OwnDecision& accept) override;
    StoreStatus writeReportedResult(const std::string& reporter, std::int64_t fighterId, std::int64_t offeredAt,
                                    const FighterRecord& upload, std::int64_t now, const ReportDecision& accept) override;
    StoreStatus fighter(const std::string& owner, const std::string& fighterName, StoredFighter& out) override;
    StoreStatus fighterById(std::int64_t id, StoredFighter& out) override;
    StoreStatus listOpponents(const std::string& caller, int limit, std::vector<StoredFighter>& out) override;
    StoreStatus targetLevel(const std::string& caller, int& level) override;
    StoreStatus nearest(int target, const std::string& exclude, int limit, std::vector<StoredFighter>& out) override;
    std::optional<bool> takeRateSlot(const std::string& key, std::int64_t now, std::int64_t windowMs, int limit) override;
    bool sharesRateLimits() const override { return true; }

    struct Conn;

private:
    PgStore(std::string url, LogSink log, std::size_t maxConnections);
    bool start(std::string& error);
    Conn* acquire();
    void release(Conn* c, bool broken);
    class Lease;

    std::string url_;
    LogSink log_;
    std::size_t maxConnections_;
    std::mutex poolMutex_;
    std::condition_variable poolFree_;
    std::vector<std::unique_ptr<Conn>> all_;
    std::vector<Conn*> idle_;
    std::size_t connecting_ = 0;
    // Windows of keys that went quiet are cleared every 10 s or so.
    std::atomic<std::int64_t> rateSweptAt_{0};
    std::atomic<std::int64_t> rateWindowMax_{0};
};

}  // namespace vk::registry
