#pragma once
// The PostgreSQL backend (libpq), for deployments that run several service
// processes on one database. Each write is one transaction that locks the
// rows it decides on (the player's row for an own upload, the fighter's row
// for a reported result), so processes racing on one fighter take turns.
// Every statement is prepared once per connection and sent with its values
// as parameters.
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
                                         std::size_t maxConnections = 32);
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
};

}  // namespace vk::registry
