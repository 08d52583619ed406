#pragma once
// The SQLite backend: one database file in WAL mode, a pool of connections
// (one per request thread at a time), the writes of all threads committed
// together in short transactions (see WriteJob below).
//
// WAL upkeep: SQLite's own checkpoint at commit is passive, and while
// readers keep overlapping it never gets to start the log over, so under a
// steady stream of uploads and lists the -wal file grows without bound. So
// the automatic checkpoint is off, a checkpointer thread truncates the log
// whenever it is past a soft size, and a writer that finds it past the hard
// size truncates it itself before it writes (the write waits for that),
// which keeps the log near the hard size at worst.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "registry/registry_store.h"

struct sqlite3;

namespace vk::registry {

struct SqliteOptions {
    std::uint64_t walSoftBytes = 4u << 20;
    std::uint64_t walHardBytes = 32u << 20;
    int checkpointPeriodMs = 50;
    int busyTimeoutMs = 5000;
    std::size_t maxConnections = 64;
    // Off: SQLite's own automatic checkpoint only, as a plain service would
    // run; for measuring what the upkeep above is for.
    bool manageLog = true;
    // NORMAL (the default): a commit survives the process being killed,
    // and a power cut may lose the latest commits but never corrupts the
    // file. FULL also syncs every commit to the disk before the reply, at
    // a fraction of the upload rate.
    bool fullSync = false;
};

class SqliteStore : public RegistryStore {
public:
    static std::unique_ptr<SqliteStore> open(const std::string& path, const LogSink& log, std::string& error,
                                             SqliteOptions options = {});
    ~SqliteStore() override;

    std::string backendName() const override { return "sqlite"; }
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

    // Size of the -wal file now, in bytes (0 when there is none).
    std::uint64_t walBytes() const;

    struct Conn;

private:
    SqliteStore(std::string path, LogSink log, SqliteOptions options);
    bool start(std::string& error);
    Conn* acquire();
    void release(Conn* c);
    class Lease;
    void checkpointLoop();
    // Before a write: when the log is past the hard size, truncate it now.
    void boundLog(Conn& c);
    void fail(const std::string& what, sqlite3* db) const;

    std::string path_;
    LogSink log_;
    SqliteOptions options_;
    std::mutex poolMutex_;
    std::condition_variable poolFree_;
    std::vector<std::unique_ptr<Conn>> all_;
    std::vector<Conn*> idle_;
    std::size_t opening_ = 0;
    // Group commit. SQLite takes one writer at a time, and a commit's cost
    // is mostly its log write, so the writes of all request threads queue
    // here and whichever thread finds no batch under way commits the queue
    // (its own write among it) as one transaction, each write in a
    // savepoint of its own so a refused or failed one leaves the others.
    // Every write is answered only once its batch is committed. SQLite's
    // busy wait remains for other processes and the checkpointer.
    struct WriteJob {
        const std::function<StoreStatus(Conn&)>* body;
        StoreStatus result = StoreStatus::Failed;
        bool done = false;
    };
    static constexpr std::size_t kMaxBatch = 256;
    StoreStatus write(const std::function<StoreStatus(Conn&)>& body);
    void runBatch(const std::vector<WriteJob*>& batch);
    std::mutex queueMutex_;
    std::condition_variable batchDone_;
    std::vector<WriteJob*> queue_;
    bool leading_ = false;
    std::mutex checkpointMutex_;
    std::unique_ptr<Conn> checkpointer_;
    std::thread checkpointThread_;
    std::mutex stopMutex_;
    std::condition_variable stopCv_;
    bool stopping_ = false;
};

}  // namespace vk::registry
