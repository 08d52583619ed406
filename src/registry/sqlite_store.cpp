/*
 * Keeps players, fighters, reports and the server's secret in one SQLite file in WAL mode, behind
 * a pool of connections that each carry a full set of prepared statements. Reads borrow a
 * connection directly. Registrations, uploads and results queue in `write`, where one waiting
 * thread leads and `runBatch` commits the queued writes in one transaction, each in its own
 * savepoint. A background thread shortens the log, and a writer does so itself once the log passes
 * the hard limit. Setup has a fixed order: tables, then statements, then the pool, then the
 * thread.
 */
#include "registry/sqlite_store.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>

#include <algorithm>
#include <chrono>

namespace vk::registry {

namespace {

// Each fighter row holds two sets of values: the plain columns are what other players see and what
// reported results change, the `own_` columns are what the owner last uploaded. The two level
// indexes differ only in the direction of `active_at`. Read forwards, the first gives rising
// levels with the most recent first; read backwards, the second gives falling levels, again with
// the most recent first. So neither half of a list needs a sort, and its LIMIT can stop the scan
// early.
const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS players(
  pkey TEXT PRIMARY KEY, alias TEXT NOT NULL, created_at INTEGER NOT NULL, seen_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS fighters(
  id INTEGER PRIMARY KEY, owner TEXT NOT NULL, fighter_name TEXT NOT NULL, alias TEXT NOT NULL,
  power INTEGER NOT NULL, strength INTEGER NOT NULL, speed REAL NOT NULL, level INTEGER NOT NULL,
  fighternumber INTEGER NOT NULL, powercount INTEGER NOT NULL, win INTEGER NOT NULL, loss INTEGER NOT NULL,
  active_at INTEGER NOT NULL,
  own_power INTEGER NOT NULL, own_strength INTEGER NOT NULL, own_speed REAL NOT NULL, own_level INTEGER NOT NULL,
  own_win INTEGER NOT NULL, own_loss INTEGER NOT NULL,
  UNIQUE(owner, fighter_name));
CREATE INDEX IF NOT EXISTS fighters_level_up ON fighters(level, active_at DESC);
CREATE INDEX IF NOT EXISTS fighters_level_down ON fighters(level, active_at);
CREATE TABLE IF NOT EXISTS reports(
  reporter TEXT NOT NULL, fighter_id INTEGER NOT NULL, reported_at INTEGER NOT NULL,
  PRIMARY KEY(reporter, fighter_id));
)sql";

// The order here is a contract with `readFighter`, which reads by position (id is 0, `own_loss` is
// 18). A column added or moved here must be moved there too.
#define VK_FIGHTER_COLUMNS \
    "id, owner, alias, fighter_name, power, strength, speed, level, fighternumber, powercount, win, loss, active_at, " \
    "own_power, own_strength, own_speed, own_level, own_win, own_loss"

// Indexes into `kSql` and into each connection's `stmt` array. The order must match the texts
// below one for one, with `kStmtCount` last, because a misplaced entry would run another statement
// without any compile error.
enum Stmt {
    kBegin,
    kCommit,
    kRollback,
    kSavepoint,
    kRelease,
    kRollbackTo,
    kMetaGet,
    kMetaPut,
    kPlayerSeen,
    kPlayerRegister,
    kFighterGet,
    kFighterById,
    kFighterUpsert,
    kFighterResult,
    kReportGet,
    kReportPut,
    kTargetLevel,
    kListUp,
    kListDown,
    kStmtCount
};

// BEGIN IMMEDIATE takes the write lock at once, so what a write reads cannot be changed by another
// process before it commits. The first player statement keeps a known player's alias, the second
// replaces it. The fighter upsert binds one value to both column sets but keeps the higher shown
// counters: with 12 wins stored and 10 uploaded, `win` stays 12 and `own_win` becomes 10. The
// result update leaves the `own_` columns and `active_at` alone. INDEXED BY makes preparing fail
// if the named index cannot be used, instead of falling back to a slow scan.
const char* kSql[kStmtCount] = {
    "BEGIN IMMEDIATE",
    "COMMIT",
    "ROLLBACK",
    "SAVEPOINT one_write",
    "RELEASE one_write",
    "ROLLBACK TO one_write",
    "SELECT value FROM meta WHERE key = ?1",
    "INSERT OR IGNORE INTO meta(key, value) VALUES(?1, ?2)",
    "INSERT INTO players(pkey, alias, created_at, seen_at) VALUES(?1, ?2, ?3, ?3) "
    "ON CONFLICT(pkey) DO UPDATE SET seen_at = excluded.seen_at",
    "INSERT INTO players(pkey, alias, created_at, seen_at) VALUES(?1, ?2, ?3, ?3) "
    "ON CONFLICT(pkey) DO UPDATE SET alias = excluded.alias, seen_at = excluded.seen_at",
    "SELECT " VK_FIGHTER_COLUMNS " FROM fighters WHERE owner = ?1 AND fighter_name = ?2",
    "SELECT " VK_FIGHTER_COLUMNS " FROM fighters WHERE id = ?1",
    "INSERT INTO fighters(owner, fighter_name, alias, power, strength, speed, level, fighternumber, powercount, win, loss, "
    "active_at, own_power, own_strength, own_speed, own_level, own_win, own_loss) "
    "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?4, ?5, ?6, ?7, ?10, ?11) "
    "ON CONFLICT(owner, fighter_name) DO UPDATE SET alias = excluded.alias, power = excluded.power, "
    "strength = excluded.strength, speed = excluded.speed, level = excluded.level, "
    "fighternumber = excluded.fighternumber, powercount = excluded.powercount, "
    "win = max(fighters.win, excluded.win), loss = max(fighters.loss, excluded.loss), active_at = excluded.active_at, own_power = excluded.power, "
    "own_strength = excluded.strength, own_speed = excluded.speed, own_level = excluded.level, "
    "own_win = excluded.win, own_loss = excluded.loss",
    "UPDATE fighters SET power = ?2, strength = ?3, speed = ?4, level = ?5, powercount = ?6, win = ?7, loss = ?8 "
    "WHERE id = ?1",
    "SELECT reported_at FROM reports WHERE reporter = ?1 AND fighter_id = ?2",
    "INSERT INTO reports(reporter, fighter_id, reported_at) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(reporter, fighter_id) DO UPDATE SET reported_at = excluded.reported_at",
    "SELECT level FROM fighters WHERE owner = ?1 ORDER BY active_at DESC, id DESC LIMIT 1",
    "SELECT " VK_FIGHTER_COLUMNS " FROM fighters INDEXED BY fighters_level_up WHERE level >= ?1 AND owner <> ?2 "
    "ORDER BY level ASC, active_at DESC LIMIT ?3",
    "SELECT " VK_FIGHTER_COLUMNS " FROM fighters INDEXED BY fighters_level_down WHERE level < ?1 AND owner <> ?2 "
    "ORDER BY level DESC, active_at DESC LIMIT ?3",
};

// Declared ahead of its body because the template below already needs the name.
void readFighter(sqlite3_stmt* s, StoredFighter& f);

// Steps a bound query that names at most one fighter: Ok with it read,
// NotFound, or Failed (`failed` says so). The statement is reset either way.
template <class Failed>
StoreStatus oneFighter(sqlite3_stmt* g, StoredFighter& out, Failed failed) {
    // At most one row can match, since the queries used here select by primary key or by the
    // unique pair of owner and name, so a single step is enough.
    const int rc = sqlite3_step(g);
    StoreStatus st = StoreStatus::NotFound;
    if (rc == SQLITE_ROW) {
        readFighter(g, out);
        st = StoreStatus::Ok;
    } else if (rc != SQLITE_DONE) {
        failed();
        st = StoreStatus::Failed;
    }
    // Without the reset, a statement standing on a row would keep its read transaction open after
    // the connection went back to the pool.
    sqlite3_reset(g);
    return st;
}

void readFighter(sqlite3_stmt* s, StoredFighter& f) {
    // Takes the length from SQLite rather than from a terminator, and turns a NULL column into an
    // empty string. The text is copied because SQLite's pointer is valid only until the statement
    // moves on.
    auto text = [&](int i) {
        auto p = sqlite3_column_text(s, i);
        return p ? std::string(reinterpret_cast<const char*>(p), sqlite3_column_bytes(s, i)) : std::string();
    };
    f.id = sqlite3_column_int64(s, 0);
    f.owner = text(1);
    f.record.alias = text(2);
    f.record.fighterName = text(3);
    f.record.power = sqlite3_column_int(s, 4);
    f.record.strength = sqlite3_column_int(s, 5);
    f.record.speed = sqlite3_column_double(s, 6);
    f.record.level = sqlite3_column_int(s, 7);
    f.record.fighterNumber = sqlite3_column_int(s, 8);
    f.record.powerCount = sqlite3_column_int(s, 9);
    f.record.win = sqlite3_column_int(s, 10);
    f.record.loss = sqlite3_column_int(s, 11);
    f.activeAt = sqlite3_column_int64(s, 12);
    // Starts from the shown record because alias, name, fighter number and power count have no
    // `own_` column; the six values that do have one are then overwritten.
    f.own = f.record;
    f.own.power = sqlite3_column_int(s, 13);
    f.own.strength = sqlite3_column_int(s, 14);
    f.own.speed = sqlite3_column_double(s, 15);
    f.own.level = sqlite3_column_int(s, 16);
    f.own.win = sqlite3_column_int(s, 17);
    f.own.loss = sqlite3_column_int(s, 18);
}

// Waits out a lock in short steps. SQLite's own timeout handler sleeps ever
// longer (up to 100 ms a try), which makes a writer or a truncating
// checkpoint wait far longer than the sub-millisecond transactions it waits
// for. The argument is the time limit in milliseconds.
int shortWaits(void* limitMs, int tries) {
    constexpr int kStepUs = 200;
    // `tries` counts the earlier calls for the same lock, so the time is reckoned from the number
    // of steps, not from a clock. With a limit of 100, the 501st call has `tries` 500, and 500 *
    // 200 / 1000 = 100 gives up. Real sleeps run somewhat longer than asked, so the true wait can
    // exceed the limit.
    if (static_cast<long>(tries) * kStepUs / 1000 >= reinterpret_cast<intptr_t>(limitMs)) return 0;
    ::usleep(kStepUs);
    // Nonzero tells SQLite to try the lock again; the 0 above makes the blocked call return
    // SQLITE_BUSY.
    return 1;
}

// The limit travels inside the pointer argument itself, so there is no object behind it that would
// have to outlive the connection.
void setBusyLimit(sqlite3* db, int ms) { sqlite3_busy_handler(db, shortWaits, reinterpret_cast<void*>(static_cast<intptr_t>(ms))); }

// SQLITE_TRANSIENT makes SQLite copy the text, so `v` may go away before the statement is stepped.
void bindText(sqlite3_stmt* s, int i, const std::string& v) { sqlite3_bind_text(s, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT); }

// The fighter upsert's parameters: owner, the record as uploaded, the time.
void bindFighterUpsert(sqlite3_stmt* s, const std::string& owner, const FighterRecord& f, std::int64_t now) {
    // The positions follow the numbered parameters of the upsert in `kSql`. Twelve bindings fill
    // eighteen columns, since the statement reuses 4 to 7, 10 and 11 for the `own_` columns.
    bindText(s, 1, owner);
    bindText(s, 2, f.fighterName);
    bindText(s, 3, f.alias);
    sqlite3_bind_int(s, 4, f.power);
    sqlite3_bind_int(s, 5, f.strength);
    sqlite3_bind_double(s, 6, f.speed);
    sqlite3_bind_int(s, 7, f.level);
    sqlite3_bind_int(s, 8, f.fighterNumber);
    sqlite3_bind_int(s, 9, f.powerCount);
    sqlite3_bind_int(s, 10, f.win);
    sqlite3_bind_int(s, 11, f.loss);
    sqlite3_bind_int64(s, 12, now);
}

}  // namespace

// One database handle with its statements. It is opened without SQLite's own mutex, so only one
// thread may use it at a time; the pool ensures that by lending it to one holder.
struct SqliteStore::Conn {
    sqlite3* db = nullptr;
    sqlite3_stmt* stmt[kStmtCount] = {};
    ~Conn() {
        // Statements go before the handle they belong to. Entries that were never prepared are
        // null, which finalize accepts, so a connection whose setup stopped halfway is cleaned up
        // here as well.
        for (auto* s : stmt) sqlite3_finalize(s);
        sqlite3_close_v2(db);
    }
    // A statement reset and cleared, ready for new bindings.
    sqlite3_stmt* get(Stmt which) {
        // Clearing matters because a reset alone keeps the old bindings, and a parameter left
        // unbound would silently reuse the value of an earlier request.
        sqlite3_stmt* s = stmt[which];
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        return s;
    }
    // For statements that return no rows and take no parameters, such as the transaction steps.
    // Any outcome but completion counts as failure, a busy database included.
    bool exec(Stmt which) {
        sqlite3_stmt* s = get(which);
        int rc = sqlite3_step(s);
        sqlite3_reset(s);
        return rc == SQLITE_DONE;
    }
};

// A borrowed connection, given back on every path out.
class SqliteStore::Lease {
public:
    // `acquire` can return null, so every user tests the lease before going through it.
    explicit Lease(SqliteStore& s) : store_(s), conn_(s.acquire()) {}
    ~Lease() {
        if (conn_) store_.release(conn_);
    }
    Conn* operator->() { return conn_; }
    Conn& operator*() { return *conn_; }
    explicit operator bool() const { return conn_ != nullptr; }

private:
    SqliteStore& store_;
    Conn* conn_;
};

namespace {

std::unique_ptr<SqliteStore::Conn> openConn(const std::string& path, const SqliteOptions& o, std::string& error) {
    auto c = std::make_unique<SqliteStore::Conn>();
    // Even a failed open usually yields a handle. It holds the error text, and the destructor of
    // `Conn` closes it.
    int rc = sqlite3_open_v2(path.c_str(), &c->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        error = "cannot open " + path + ": " + (c->db ? sqlite3_errmsg(c->db) : sqlite3_errstr(rc));
        return nullptr;
    }
    setBusyLimit(c->db, o.busyTimeoutMs);
    sqlite3_extended_result_codes(c->db, 1);
    // The store's own checkpointer is the only one: SQLite's automatic
    // checkpoint at commit would collide with it (a checkpoint running
    // elsewhere makes another one fail at once) and never truncates.
    std::string pragmas = std::string("PRAGMA journal_mode=WAL; PRAGMA synchronous=") + (o.fullSync ? "FULL" : "NORMAL") +
                          (o.manageLog ? "; PRAGMA wal_autocheckpoint=0;" : ";");
    // With FULL, each commit is synced to disk before it returns. With NORMAL in WAL mode, a power
    // cut can lose the latest commits but does not corrupt the file.
    char* msg = nullptr;
    if (sqlite3_exec(c->db, pragmas.c_str(), nullptr, nullptr, &msg) != SQLITE_OK) {
        error = path + ": " + (msg ? msg : "cannot set WAL mode");
        sqlite3_free(msg);
        return nullptr;
    }
    return c;
}

bool prepare(SqliteStore::Conn& c, std::string& error) {
    // Needs the tables and indexes to exist, because SQLite resolves names while preparing. The
    // persistent flag tells SQLite that these statements will be kept for long.
    for (int i = 0; i < kStmtCount; ++i) {
        if (sqlite3_prepare_v3(c.db, kSql[i], -1, SQLITE_PREPARE_PERSISTENT, &c.stmt[i], nullptr) != SQLITE_OK) {
            error = std::string("cannot prepare a statement: ") + sqlite3_errmsg(c.db);
            return false;
        }
    }
    return true;
}

}  // namespace

std::unique_ptr<SqliteStore> SqliteStore::open(const std::string& path, const LogSink& log, std::string& error,
                                               SqliteOptions options) {
    // When `start` fails, the store is destroyed with only part of its members set up, so the
    // destructor has to cope with a missing checkpointer and a thread that never began.
    std::unique_ptr<SqliteStore> s(new SqliteStore(path, log, options));
    if (!s->start(error)) return nullptr;
    return s;
}

SqliteStore::SqliteStore(std::string path, LogSink log, SqliteOptions options)
    : path_(std::move(path)), log_(std::move(log)), options_(options) {}

bool SqliteStore::start(std::string& error) {
    auto first = openConn(path_, options_, error);
    if (!first) return false;
    char* msg = nullptr;
    // The schema uses IF NOT EXISTS throughout, so running it on an existing database changes
    // nothing.
    if (sqlite3_exec(first->db, "PRAGMA quick_check", nullptr, nullptr, &msg) != SQLITE_OK ||
        sqlite3_exec(first->db, kSchema, nullptr, nullptr, &msg) != SQLITE_OK) {
        error = path_ + ": " + (msg ? msg : "cannot set up the tables");
        sqlite3_free(msg);
        return false;
    }
    if (!prepare(*first, error)) return false;
    // This connection gets no prepared statements and never enters the pool; it only runs
    // checkpoints.
    checkpointer_ = openConn(path_, options_, error);
    if (!checkpointer_) return false;
    // The checkpointer only tries: busy now means it tries again next time.
    setBusyLimit(checkpointer_->db, 100);
    // `all_` owns the connections and `idle_` only points at the free ones. The raw pointer must
    // be taken before the move, which leaves `first` null.
    idle_.push_back(first.get());
    all_.push_back(std::move(first));
    // Started last, so every failure above returns with no thread running, and the loop finds the
    // checkpointer ready.
    if (options_.manageLog) checkpointThread_ = std::thread([this] { checkpointLoop(); });
    return true;
}

SqliteStore::~SqliteStore() {
    {
        // Setting the flag under the mutex keeps the loop from testing it, finding it false and
        // then missing the notification. The thread must be joined before the final checkpoint,
        // which uses the same connection. No lease may still be out at this point, since it would
        // hand its connection back to a destroyed store.
        std::lock_guard lock(stopMutex_);
        stopping_ = true;
    }
    stopCv_.notify_all();
    if (checkpointThread_.joinable()) checkpointThread_.join();
    // Leave a small file behind for the next start.
    if (checkpointer_) sqlite3_wal_checkpoint_v2(checkpointer_->db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
}

SqliteStore::Conn* SqliteStore::acquire() {
    std::unique_lock lock(poolMutex_);
    for (;;) {
        // The connection given back last is taken first, and a new one is opened only when none is
        // idle.
        if (!idle_.empty()) {
            Conn* c = idle_.back();
            idle_.pop_back();
            return c;
        }
        // `opening_` reserves a place while the lock is released. With a maximum of 4, three
        // connections open and one being opened, 3 + 1 < 4 is false, so another caller waits
        // rather than opening a fifth.
        if (all_.size() + opening_ < options_.maxConnections) {
            // Opening and preparing take a while: the others go on meanwhile.
            ++opening_;
            lock.unlock();
            std::string error;
            auto c = openConn(path_, options_, error);
            bool ready = c && prepare(*c, error);
            lock.lock();
            --opening_;
            if (ready) {
                all_.push_back(std::move(c));
                return all_.back().get();
            }
            if (log_) log_("registry database: " + error);
            if (all_.empty()) return nullptr;
        }
        poolFree_.wait(lock);
    }
}

void SqliteStore::release(Conn* c) {
    {
        // The connection must come back with no transaction open, because the next borrower may
        // begin one. The notification follows outside the lock so the woken thread need not wait
        // for it.
        std::lock_guard lock(poolMutex_);
        idle_.push_back(c);
    }
    poolFree_.notify_one();
}

// Measures the size of the file, not how much of it still waits to be copied. A passive checkpoint
// leaves the size unchanged; only a truncating one brings it down. A missing file counts as 0.
std::uint64_t SqliteStore::walBytes() const {
    struct stat st {};
    if (::stat((path_ + "-wal").c_str(), &st) != 0) return 0;
    return static_cast<std::uint64_t>(st.st_size);
}

void SqliteStore::checkpointLoop() {
    std::unique_lock lock(stopMutex_);
    // Waits one period at a time, but a stop request ends the wait at once.
    while (!stopCv_.wait_for(lock, std::chrono::milliseconds(options_.checkpointPeriodMs), [&] { return stopping_; })) {
        if (walBytes() <= options_.walSoftBytes) continue;
        // The stop mutex is released during the checkpoint so the destructor can set its flag
        // meanwhile. `checkpointMutex_` keeps this work and `boundLog` from running checkpoints
        // against each other.
        lock.unlock();
        {
            std::lock_guard cp(checkpointMutex_);
            // The copying and syncing first, beside the writers; then the
            // truncation, which holds writers back, has only the last few
            // commits left to copy.
            sqlite3_wal_checkpoint_v2(checkpointer_->db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            sqlite3_wal_checkpoint_v2(checkpointer_->db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        }
        lock.lock();
    }
}

// The fallback for when commits outrun the background thread: the writer pays for the truncation
// before its batch. It must run before BEGIN, as SQLite refuses a checkpoint on a connection that
// is inside a write transaction.
void SqliteStore::boundLog(Conn& c) {
    if (!options_.manageLog || walBytes() <= options_.walHardBytes) return;
    std::lock_guard cp(checkpointMutex_);
    // Asked again under the mutex, because whoever held it may just have truncated the log.
    if (walBytes() <= options_.walHardBytes) return;
    // This connection's busy timeout lets it wait out the readers that
    // still look at older pages; new readers start on the latest ones.
    int rc = sqlite3_wal_checkpoint_v2(c.db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    // A failure is only logged; the batch goes on and the log keeps growing until a later attempt
    // succeeds.
    if (rc != SQLITE_OK && log_) log_(std::string("registry database: log checkpoint failed: ") + sqlite3_errmsg(c.db));
}

// Reads the connection's most recent error, so it has to be called before another statement, such
// as a rollback, replaces that error.
void SqliteStore::fail(const std::string& what, sqlite3* db) const {
    if (log_) log_("registry database: " + what + ": " + sqlite3_errmsg(db) + " (" + std::to_string(sqlite3_extended_errcode(db)) + ")");
}

std::optional<std::string> SqliteStore::secret(const std::string& candidate) {
    Lease c(*this);
    if (!c) return std::nullopt;
    // Inserts first and reads afterwards. If a key is already stored, the insert is ignored and
    // the read returns the stored one, so processes starting together all end up with the same key
    // whichever came first.
    sqlite3_stmt* put = c->get(kMetaPut);
    sqlite3_bind_text(put, 1, "secret", -1, SQLITE_STATIC);
    bindText(put, 2, candidate);
    if (sqlite3_step(put) != SQLITE_DONE) {
        fail("cannot keep the secret key", c->db);
        return std::nullopt;
    }
    sqlite3_stmt* get = c->get(kMetaGet);
    sqlite3_bind_text(get, 1, "secret", -1, SQLITE_STATIC);
    std::optional<std::string> value;
    if (sqlite3_step(get) == SQLITE_ROW) value = std::string(reinterpret_cast<const char*>(sqlite3_column_text(get, 0)));
    // A statement left on a row keeps its read transaction, and a pooled
    // connection with an old snapshot would hold back every checkpoint.
    sqlite3_reset(get);
    return value;
}

bool SqliteStore::seedOnce(const std::string& owner, const std::vector<FighterRecord>& fighters, std::int64_t now) {
    Lease c(*this);
    if (!c || !c->exec(kBegin)) return false;
    // Logs before rolling back, since the rollback would overwrite the error message.
    auto abort = [&] {
        fail("cannot seed the house fighters", c->db);
        c->exec(kRollback);
        return false;
    };
    // The marker row and the fighters share one transaction. A crash halfway leaves neither, so
    // the next start seeds in full.
    sqlite3_stmt* put = c->get(kMetaPut);
    sqlite3_bind_text(put, 1, "house-seeded", -1, SQLITE_STATIC);
    sqlite3_bind_text(put, 2, "yes", -1, SQLITE_STATIC);
    if (sqlite3_step(put) != SQLITE_DONE) return abort();
    // An ignored insert changes no row, so 1 means this call placed the marker and has to seed,
    // while 0 means the database was seeded before.
    if (sqlite3_changes(c->db) == 1) {
        sqlite3_stmt* p = c->get(kPlayerRegister);
        bindText(p, 1, owner);
        sqlite3_bind_text(p, 2, "House", -1, SQLITE_STATIC);
        sqlite3_bind_int64(p, 3, now);
        if (sqlite3_step(p) != SQLITE_DONE) return abort();
        for (auto& f : fighters) {
            sqlite3_stmt* s = c->get(kFighterUpsert);
            bindFighterUpsert(s, owner, f, now);
            if (sqlite3_step(s) != SQLITE_DONE) return abort();
        }
    }
    if (!c->exec(kCommit)) return abort();
    return true;
}

// Blocks until `body` has run and its batch is settled. The job can live on this stack, and `body`
// can capture references, only because of that wait. The body may run on another caller's thread.
// It must not call `write` again: the leader would then wait for a batch that only it can finish.
StoreStatus SqliteStore::write(const std::function<StoreStatus(Conn&)>& body) {
    WriteJob job{&body};
    std::unique_lock lock(queueMutex_);
    queue_.push_back(&job);
    while (!job.done) {
        // Another thread is committing. When it is done, this job was either in its batch or is
        // still queued, in which case the loop makes this thread wait again or take the lead.
        if (leading_) {
            batchDone_.wait(lock);
            continue;
        }
        // This thread commits what is queued, its own write among it.
        leading_ = true;
        std::vector<WriteJob*> batch;
        // Takes jobs from the front, oldest first. If at least `kMaxBatch` were queued ahead of
        // this one, the first round does not contain it and the loop goes on.
        const std::size_t n = std::min(queue_.size(), kMaxBatch);
        batch.assign(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(n));
        queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(n));
        // Released during the database work so that new writes can queue up; they form the next
        // batch.
        lock.unlock();
        runBatch(batch);
        lock.lock();
        // Set under the lock, so a waiting thread that sees `done` also sees the result. All
        // waiters are woken, because those left out of the batch need one of them to lead next.
        for (WriteJob* j : batch) j->done = true;
        leading_ = false;
        batchDone_.notify_all();
    }
    return job.result;
}

// One commit serves the whole batch, which saves a sync for each write. The jobs run in order and
// see each other's changes, so a second report of the same offer in one batch finds the first
// one's report time and is refused.
void SqliteStore::runBatch(const std::vector<WriteJob*>& batch) {
    Lease c(*this);
    if (!c) return;  // every result stays Failed
    boundLog(*c);
    if (!c->exec(kBegin)) {
        fail("cannot start a write", c->db);
        return;
    }
    for (WriteJob* j : batch) {
        // The savepoint confines a refused or failed write to itself, leaving its neighbours'
        // changes in place.
        if (!c->exec(kSavepoint)) {
            fail("cannot start a write", c->db);
            continue;
        }
        try {
            j->result = (*j->body)(*c);
        } catch (...) {
            // Another thread's write: it must not take the batch down.
            j->result = StoreStatus::Failed;
        }
        // ROLLBACK TO undoes the changes but keeps the savepoint open, so the release is needed in
        // both cases.
        if (j->result != StoreStatus::Ok) c->exec(kRollbackTo);
        c->exec(kRelease);
    }
    // Nothing counts as stored until this succeeds. If it fails, results of Ok, Refused, Ok become
    // Failed, Refused, Failed: a refusal stays true, since it wrote nothing.
    if (!c->exec(kCommit)) {
        fail("cannot commit", c->db);
        c->exec(kRollback);
        for (WriteJob* j : batch)
            if (j->result == StoreStatus::Ok) j->result = StoreStatus::Failed;
    }
}

StoreStatus SqliteStore::registerPlayer(const std::string& owner, const std::string& alias, std::int64_t now) {
    return write([&](Conn& c) {
        sqlite3_stmt* s = c.get(kPlayerRegister);
        bindText(s, 1, owner);
        bindText(s, 2, alias);
        sqlite3_bind_int64(s, 3, now);
        if (sqlite3_step(s) != SQLITE_DONE) {
            fail("cannot register a player", c.db);
            return StoreStatus::Failed;
        }
        return StoreStatus::Ok;
    });
}

StoreStatus SqliteStore::writeOwnFighter(const std::string& owner, const FighterRecord& up, std::int64_t now,
                                         const OwnDecision& accept) {
    return write([&](Conn& c) {
        auto failed = [&](const char* what) {
            fail(what, c.db);
            return StoreStatus::Failed;
        };
        // Reading, deciding and writing happen in the batch's one write transaction, which is what
        // makes the decision hold against other processes.
        sqlite3_stmt* g = c.get(kFighterGet);
        bindText(g, 1, owner);
        bindText(g, 2, up.fighterName);
        StoredFighter f;
        bool found = false;
        int rc = sqlite3_step(g);
        if (rc == SQLITE_ROW) {
            readFighter(g, f);
            found = true;
        }
        // The row has been copied into `f`, so the statement can be reset before the callback
        // runs.
        sqlite3_reset(g);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) return failed("cannot read a fighter");
        // Returns before any write, so a refused upload does not even move the player's `seen_at`.
        if (!accept(found ? &f : nullptr)) return StoreStatus::Refused;
        // Comes before the fighter so that an unknown owner gets a player row in the same
        // transaction; for a known one only the time changes.
        sqlite3_stmt* p = c.get(kPlayerSeen);
        bindText(p, 1, owner);
        bindText(p, 2, up.alias);
        sqlite3_bind_int64(p, 3, now);
        if (sqlite3_step(p) != SQLITE_DONE) return failed("cannot note a player");
        sqlite3_stmt* s = c.get(kFighterUpsert);
        bindFighterUpsert(s, owner, up, now);
        if (sqlite3_step(s) != SQLITE_DONE) return failed("cannot store a fighter");
        return StoreStatus::Ok;
    });
}

StoreStatus SqliteStore::writeReportedResult(const std::string& reporter, std::int64_t fighterId, std::int64_t offeredAt,
                                             const FighterRecord& up, std::int64_t now, const ReportDecision& accept) {
    return write([&](Conn& c) {
        auto failed = [&](const char* what) {
            fail(what, c.db);
            return StoreStatus::Failed;
        };
        sqlite3_stmt* g = c.get(kFighterById);
        sqlite3_bind_int64(g, 1, fighterId);
        int rc = sqlite3_step(g);
        StoredFighter f;
        // `f` stays default when there is no row; the two checks below return before it could be
        // used.
        if (rc == SQLITE_ROW) readFighter(g, f);
        sqlite3_reset(g);
        if (rc == SQLITE_DONE) return StoreStatus::NotFound;
        if (rc != SQLITE_ROW) return failed("cannot read a fighter");
        sqlite3_stmt* r = c.get(kReportGet);
        bindText(r, 1, reporter);
        sqlite3_bind_int64(r, 2, fighterId);
        rc = sqlite3_step(r);
        // An offer made at 5000 is used up by a report stored at 20000, while one made at 21000 is
        // still open. Equal times count as used. With no earlier report the step gives no row and
        // this is false.
        const bool usedUp = rc == SQLITE_ROW && sqlite3_column_int64(r, 0) >= offeredAt;
        sqlite3_reset(r);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) return failed("cannot read the reports");
        if (usedUp || !accept(f)) return StoreStatus::Refused;
        sqlite3_stmt* u = c.get(kFighterResult);
        // The fighter number is not bound because the update leaves it as the owner uploaded it.
        sqlite3_bind_int64(u, 1, fighterId);
        sqlite3_bind_int(u, 2, up.power);
        sqlite3_bind_int(u, 3, up.strength);
        sqlite3_bind_double(u, 4, up.speed);
        sqlite3_bind_int(u, 5, up.level);
        sqlite3_bind_int(u, 6, up.powerCount);
        sqlite3_bind_int(u, 7, up.win);
        sqlite3_bind_int(u, 8, up.loss);
        if (sqlite3_step(u) != SQLITE_DONE) return failed("cannot store a result");
        // Stored together with the result: if either write fails, the savepoint undoes both, so a
        // result never stands without the report that uses up its offer.
        sqlite3_stmt* p = c.get(kReportPut);
        bindText(p, 1, reporter);
        sqlite3_bind_int64(p, 2, fighterId);
        sqlite3_bind_int64(p, 3, now);
        if (sqlite3_step(p) != SQLITE_DONE) return failed("cannot note a report");
        return StoreStatus::Ok;
    });
}

StoreStatus SqliteStore::fighter(const std::string& owner, const std::string& fighterName, StoredFighter& out) {
    Lease c(*this);
    if (!c) return StoreStatus::Failed;
    sqlite3_stmt* g = c->get(kFighterGet);
    bindText(g, 1, owner);
    bindText(g, 2, fighterName);
    // The lambda passes on the wording and connection for the log line, while `oneFighter` handles
    // the stepping and the reset.
    return oneFighter(g, out, [&] { fail("cannot read a fighter", c->db); });
}

StoreStatus SqliteStore::fighterById(std::int64_t id, StoredFighter& out) {
    Lease c(*this);
    if (!c) return StoreStatus::Failed;
    sqlite3_stmt* g = c->get(kFighterById);
    sqlite3_bind_int64(g, 1, id);
    return oneFighter(g, out, [&] { fail("cannot read a fighter", c->db); });
}

StoreStatus SqliteStore::listOpponents(const std::string& caller, int limit, std::vector<StoredFighter>& out) {
    out.clear();
    Lease c(*this);
    if (!c) return StoreStatus::Failed;
    // One read transaction, so the target level and both halves come from
    // one snapshot.
    char* msg = nullptr;
    // A plain BEGIN takes no write lock, so in WAL mode lists and writers do not hold each other
    // up.
    if (sqlite3_exec(c->db, "BEGIN", nullptr, nullptr, &msg) != SQLITE_OK) {
        sqlite3_free(msg);
        fail("cannot start a list", c->db);
        return StoreStatus::Failed;
    }
    // Later returns go through here, failures too; otherwise the connection would go back to the
    // pool with its snapshot still open.
    auto finish = [&](StoreStatus st) {
        sqlite3_exec(c->db, "COMMIT", nullptr, nullptr, nullptr);
        return st;
    };
    // Stays 1 when the caller has no fighter, in which case the query below gives no row.
    int target = 1;
    sqlite3_stmt* t = c->get(kTargetLevel);
    bindText(t, 1, caller);
    int rc = sqlite3_step(t);
    if (rc == SQLITE_ROW) target = sqlite3_column_int(t, 0);
    sqlite3_reset(t);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        fail("cannot read the caller's level", c->db);
        return finish(StoreStatus::Failed);
    }
    // Each half fetches up to the full limit, because all the nearest fighters may lie on one
    // side. For target 7 and limit 50, that is up to 50 rows of level 7 and above and 50 of level
    // 6 and below, which are then merged and cut to 50.
    for (Stmt which : {kListUp, kListDown}) {
        sqlite3_stmt* s = c->get(which);
        sqlite3_bind_int(s, 1, target);
        bindText(s, 2, caller);
        sqlite3_bind_int(s, 3, limit);
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            out.emplace_back();
            readFighter(s, out.back());
        }
        sqlite3_reset(s);
        if (rc != SQLITE_DONE) {
            fail("cannot list fighters", c->db);
            return finish(StoreStatus::Failed);
        }
    }
    orderByCloseness(out, target, static_cast<std::size_t>(limit));
    return finish(StoreStatus::Ok);
}

StoreStatus SqliteStore::targetLevel(const std::string& caller, int& level) {
    Lease c(*this);
    if (!c) return StoreStatus::Failed;
    // Set before the query so that a caller without a fighter gets level 1 together with Ok.
    level = 1;
    sqlite3_stmt* t = c->get(kTargetLevel);
    bindText(t, 1, caller);
    int rc = sqlite3_step(t);
    if (rc == SQLITE_ROW) level = sqlite3_column_int(t, 0);
    sqlite3_reset(t);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        fail("cannot read the caller's level", c->db);
        return StoreStatus::Failed;
    }
    return StoreStatus::Ok;
}

StoreStatus SqliteStore::nearest(int target, const std::string& exclude, int limit, std::vector<StoredFighter>& out) {
    out.clear();
    Lease c(*this);
    if (!c) return StoreStatus::Failed;
    // Both halves from one snapshot.
    if (sqlite3_exec(c->db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) {
        fail("cannot start a list", c->db);
        return StoreStatus::Failed;
    }
    // The status is kept in a variable so that a failure in either half still reaches the COMMIT
    // that ends the snapshot.
    StoreStatus st = StoreStatus::Ok;
    for (Stmt which : {kListUp, kListDown}) {
        sqlite3_stmt* s = c->get(which);
        sqlite3_bind_int(s, 1, target);
        bindText(s, 2, exclude);
        sqlite3_bind_int(s, 3, limit);
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            out.emplace_back();
            readFighter(s, out.back());
        }
        sqlite3_reset(s);
        if (rc != SQLITE_DONE) {
            fail("cannot list fighters", c->db);
            st = StoreStatus::Failed;
            break;
        }
    }
    sqlite3_exec(c->db, "COMMIT", nullptr, nullptr, nullptr);
    // Ordering and cutting work on the copied rows, so they can wait until the transaction is
    // over. After a failure `out` may hold part of a list, so callers must go by the status.
    if (st == StoreStatus::Ok) orderByCloseness(out, target, static_cast<std::size_t>(limit));
    return st;
}

}  // namespace vk::registry
