/*
 * Keeps players, fighters, reports, one-time settings and rate-limit hits in PostgreSQL through a
 * bounded pool of libpq connections. start creates the tables and opens the first pooled
 * connection; later ones are opened on demand, and each gets the whole statement table prepared
 * before use. A public operation takes a Lease, runs statements by name with text parameters,
 * turns rows into StoredFighter by column position, and gives the connection back when the Lease
 * goes out of scope. The two fighter writes lock and read in one pipeline, ask the caller's
 * callback, then write and commit in a second pipeline on the same connection. The pool's lists
 * are guarded by poolMutex_, while the rate sweep state is atomic.
 */
#include "registry/pg_store.h"

#include <libpq-fe.h>

#include <charconv>
#include <cstring>
#include <initializer_list>

namespace vk::registry {

namespace {

// Run on every start, so each statement must tolerate objects that already exist. IF NOT EXISTS
// leaves an existing table as it is, so a column added here does not reach a database that already
// has the table. In fighters, the own_ columns hold the values of the owner's last upload, while
// the plain ones also take reported results. The two level indexes match the sort orders of
// list_up and list_down, so those lists can stop after LIMIT rows.
const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS players(
  pkey TEXT PRIMARY KEY, alias TEXT NOT NULL, created_at BIGINT NOT NULL, seen_at BIGINT NOT NULL);
CREATE TABLE IF NOT EXISTS fighters(
  id BIGSERIAL PRIMARY KEY, owner TEXT NOT NULL, fighter_name TEXT NOT NULL, alias TEXT NOT NULL,
  power INTEGER NOT NULL, strength INTEGER NOT NULL, speed DOUBLE PRECISION NOT NULL, level INTEGER NOT NULL,
  fighternumber INTEGER NOT NULL, powercount INTEGER NOT NULL, win INTEGER NOT NULL, loss INTEGER NOT NULL,
  active_at BIGINT NOT NULL,
  own_power INTEGER NOT NULL, own_strength INTEGER NOT NULL, own_speed DOUBLE PRECISION NOT NULL,
  own_level INTEGER NOT NULL, own_win INTEGER NOT NULL, own_loss INTEGER NOT NULL,
  UNIQUE(owner, fighter_name));
CREATE INDEX IF NOT EXISTS fighters_level_up ON fighters(level, active_at DESC);
CREATE INDEX IF NOT EXISTS fighters_level_down ON fighters(level DESC, active_at DESC);
CREATE TABLE IF NOT EXISTS reports(
  reporter TEXT NOT NULL, fighter_id BIGINT NOT NULL, reported_at BIGINT NOT NULL,
  PRIMARY KEY(reporter, fighter_id));
CREATE UNLOGGED TABLE IF NOT EXISTS rate_hits(key TEXT NOT NULL, at BIGINT NOT NULL);
CREATE INDEX IF NOT EXISTS rate_hits_key ON rate_hits(key, at);
CREATE INDEX IF NOT EXISTS rate_hits_at ON rate_hits(at);
CREATE OR REPLACE FUNCTION vk_rate_take(k TEXT, t BIGINT, win BIGINT, lim INTEGER) RETURNS BOOLEAN AS $$
DECLARE n INTEGER;
BEGIN
  PERFORM pg_advisory_xact_lock(hashtextextended(k, 7718));
  DELETE FROM rate_hits WHERE key = k AND at <= t - win;
  SELECT count(*) INTO n FROM rate_hits WHERE key = k;
  IF n >= lim THEN RETURN FALSE; END IF;
  INSERT INTO rate_hits(key, at) VALUES (k, t);
  RETURN TRUE;
END $$ LANGUAGE plpgsql;
)sql";

// readFighter picks these up by position, 0 for id to 18 for own_loss, so the order here and the
// indexes there must change together. Note that alias comes before fighter_name.
#define VK_FIGHTER_COLUMNS \
    "id, owner, alias, fighter_name, power, strength, speed, level, fighternumber, powercount, win, loss, active_at, " \
    "own_power, own_strength, own_speed, own_level, own_win, own_loss"

struct Prepared {
    const char* name;
    const char* sql;
};

// Parameter types are left to the server to infer from each statement. meta_put keeps the first
// value written for a key, and player_seen leaves an existing alias alone where player_register
// replaces it. fighter_upsert fills 18 columns from 12 parameters by using $4 to $7, $10 and $11
// twice. On conflict it keeps the larger win and loss: with 12 wins stored and 10 uploaded, win
// stays 12 and own_win becomes 10. fighter_result touches neither the own_ columns nor active_at.
const Prepared kStatements[] = {
    {"meta_get", "SELECT value FROM meta WHERE key = $1"},
    {"meta_put", "INSERT INTO meta(key, value) VALUES($1, $2) ON CONFLICT (key) DO NOTHING"},
    {"player_seen",
     "INSERT INTO players(pkey, alias, created_at, seen_at) VALUES($1, $2, $3, $3) "
     "ON CONFLICT (pkey) DO UPDATE SET seen_at = EXCLUDED.seen_at"},
    {"player_register",
     "INSERT INTO players(pkey, alias, created_at, seen_at) VALUES($1, $2, $3, $3) "
     "ON CONFLICT (pkey) DO UPDATE SET alias = EXCLUDED.alias, seen_at = EXCLUDED.seen_at"},
    {"fighter_get", "SELECT " VK_FIGHTER_COLUMNS " FROM fighters WHERE owner = $1 AND fighter_name = $2"},
    {"fighter_get_locked", "SELECT " VK_FIGHTER_COLUMNS " FROM fighters WHERE owner = $1 AND fighter_name = $2 FOR UPDATE"},
    {"fighter_by_id", "SELECT " VK_FIGHTER_COLUMNS " FROM fighters WHERE id = $1"},
    {"fighter_by_id_locked", "SELECT " VK_FIGHTER_COLUMNS " FROM fighters WHERE id = $1 FOR UPDATE"},
    {"fighter_upsert",
     "INSERT INTO fighters(owner, fighter_name, alias, power, strength, speed, level, fighternumber, powercount, win, loss, "
     "active_at, own_power, own_strength, own_speed, own_level, own_win, own_loss) "
     "VALUES($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $4, $5, $6, $7, $10, $11) "
     "ON CONFLICT (owner, fighter_name) DO UPDATE SET alias = EXCLUDED.alias, power = EXCLUDED.power, "
     "strength = EXCLUDED.strength, speed = EXCLUDED.speed, level = EXCLUDED.level, "
     "fighternumber = EXCLUDED.fighternumber, powercount = EXCLUDED.powercount, "
     "win = GREATEST(fighters.win, EXCLUDED.win), loss = GREATEST(fighters.loss, EXCLUDED.loss), "
     "active_at = EXCLUDED.active_at, own_power = EXCLUDED.power, own_strength = EXCLUDED.strength, "
     "own_speed = EXCLUDED.speed, own_level = EXCLUDED.level, own_win = EXCLUDED.win, own_loss = EXCLUDED.loss"},
    {"fighter_result",
     "UPDATE fighters SET power = $2, strength = $3, speed = $4, level = $5, powercount = $6, win = $7, loss = $8 "
     "WHERE id = $1"},
    {"report_get", "SELECT reported_at FROM reports WHERE reporter = $1 AND fighter_id = $2"},
    {"report_put",
     "INSERT INTO reports(reporter, fighter_id, reported_at) VALUES($1, $2, $3) "
     "ON CONFLICT (reporter, fighter_id) DO UPDATE SET reported_at = EXCLUDED.reported_at"},
    {"target_level", "SELECT level FROM fighters WHERE owner = $1 ORDER BY active_at DESC, id DESC LIMIT 1"},
    {"list_up",
     "SELECT " VK_FIGHTER_COLUMNS " FROM fighters WHERE level >= $1 AND owner <> $2 "
     "ORDER BY level ASC, active_at DESC LIMIT $3"},
    {"rate_take", "SELECT vk_rate_take($1, $2, $3, $4)"},
    {"rate_sweep", "DELETE FROM rate_hits WHERE at <= $1"},
    {"list_down",
     "SELECT " VK_FIGHTER_COLUMNS " FROM fighters WHERE level < $1 AND owner <> $2 "
     "ORDER BY level DESC, active_at DESC LIMIT $3"},
};

// Callers cast to long long because a plain int converts equally well to both overloads and the
// call would be ambiguous.
std::string num(long long v) { return std::to_string(v); }

// to_chars gives the shortest text that reads back as the same double and ignores the locale, so
// the decimal separator is a point whatever the process has set.
std::string num(double v) {
    char buf[64];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, p) : std::string("1");
}

// Gives 0 for empty text, for text that does not start with a number and for a value out of range,
// since from_chars then leaves v untouched. affected() relies on this when a result has no row
// count.
long long toLong(const char* s) {
    long long v = 0;
    std::from_chars(s, s + std::strlen(s), v);
    return v;
}

double toDouble(const char* s) {
    double v = 0;
    std::from_chars(s, s + std::strlen(s), v);
    return v;
}

// The row must come from a query that selects VK_FIGHTER_COLUMNS, in text format.
void readFighter(PGresult* r, int row, StoredFighter& f) {
    auto v = [&](int c) { return PQgetvalue(r, row, c); };
    f.id = toLong(v(0));
    f.owner = v(1);
    f.record.alias = v(2);
    f.record.fighterName = v(3);
    f.record.power = static_cast<int>(toLong(v(4)));
    f.record.strength = static_cast<int>(toLong(v(5)));
    f.record.speed = toDouble(v(6));
    f.record.level = static_cast<int>(toLong(v(7)));
    f.record.fighterNumber = static_cast<int>(toLong(v(8)));
    f.record.powerCount = static_cast<int>(toLong(v(9)));
    f.record.win = static_cast<int>(toLong(v(10)));
    f.record.loss = static_cast<int>(toLong(v(11)));
    f.activeAt = toLong(v(12));
    // The copy supplies alias, name, fighterNumber and powerCount, which have no own_ column; the
    // six values that do have one are then overwritten.
    f.own = f.record;
    f.own.power = static_cast<int>(toLong(v(13)));
    f.own.strength = static_cast<int>(toLong(v(14)));
    f.own.speed = toDouble(v(15));
    f.own.level = static_cast<int>(toLong(v(16)));
    f.own.win = static_cast<int>(toLong(v(17)));
    f.own.loss = static_cast<int>(toLong(v(18)));
}

// Owns one PGresult and clears it. Moving empties the source, so a result held in a vector is
// cleared once; PQclear accepts null.
struct Result {
    PGresult* r = nullptr;
    explicit Result(PGresult* p) : r(p) {}
    ~Result() { PQclear(r); }
    Result(const Result&) = delete;
    Result(Result&& o) noexcept : r(o.r) { o.r = nullptr; }
    // Commands without rows and queries with rows end in different statuses, and both count as
    // success. A null result reads as a fatal error, and a pipeline step skipped after an earlier
    // failure is not ok either.
    bool ok() const {
        auto s = PQresultStatus(r);
        return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
    }
    int rows() const { return PQntuples(r); }
    long long affected() const { return toLong(PQcmdTuples(r)); }
};

// The one fighter a query names: Ok with it read, NotFound, or Failed
// (said in the log with the connection's message).
StoreStatus oneFighter(const Result& g, PGconn* pg, const RegistryStore::LogSink& log, StoredFighter& out) {
    if (!g.ok()) {
        if (log) log(std::string("registry database: cannot read a fighter: ") + PQerrorMessage(pg));
        return StoreStatus::Failed;
    }
    // Zero rows is the case meant here, because id is the primary key and (owner, fighter_name) is
    // unique. out is written only when the answer is Ok.
    if (g.rows() != 1) return StoreStatus::NotFound;
    readFighter(g.r, 0, out);
    return StoreStatus::Ok;
}

}  // namespace

// Owns one server connection; destroying it closes the session, and the server then rolls back
// whatever transaction was still open.
struct PgStore::Conn {
    PGconn* pg = nullptr;
    ~Conn() { PQfinish(pg); }
    // Runs a prepared statement with text parameters.
    Result run(const char* name, std::initializer_list<std::string> params) {
        // The array holds pointers into params, which outlive the call because PQexecPrepared
        // waits for the answer. The longest list here is fighter_upsert's 12 values; a statement
        // with more than 20 needs a larger array. The final 0 asks for text results, which the row
        // readers parse.
        const char* values[20];
        int n = 0;
        for (auto& p : params) values[n++] = p.c_str();
        return Result(PQexecPrepared(pg, name, n, values, nullptr, nullptr, 0));
    }
    Result exec(const char* sql) { return Result(PQexec(pg, sql)); }
    bool broken() const { return PQstatus(pg) != CONNECTION_OK; }

    // Several statements in one round trip (libpq's pipeline mode): a
    // statement is a prepared one by name with its parameters, or plain
    // SQL without any when `name` starts with a space-free keyword in
    // capitals (BEGIN, COMMIT). After a failed one the rest are not run
    // and come back failed; empty when the pipeline itself failed.
    struct Step {
        const char* name;
        std::vector<std::string> params;
    };
    std::vector<Result> pipeline(std::initializer_list<Step> steps) {
        std::vector<Result> out;
        if (PQenterPipelineMode(pg) != 1) return out;
        bool sent = true;
        for (auto& st : steps) {
            // The array can be reused for each step because libpq copies the values into its send
            // buffer before the send call returns.
            const char* values[20];
            int n = 0;
            for (auto& p : st.params) values[n++] = p.c_str();
            // Prepared names must therefore start with a lower-case letter, or they would be sent
            // as SQL text.
            bool plain = st.name[0] >= 'A' && st.name[0] <= 'Z';
            sent = sent && (plain ? PQsendQueryParams(pg, st.name, 0, nullptr, nullptr, nullptr, nullptr, 0)
                                  : PQsendQueryPrepared(pg, st.name, n, values, nullptr, nullptr, 0)) == 1;
        }
        sent = sent && PQpipelineSync(pg) == 1;
        if (sent) {
            // Answers come back in sending order, each ended by a null, so out[i] belongs to step
            // i. A step that got no answer at all is stored as a null Result and so counts as
            // failed.
            for (std::size_t i = 0; i < steps.size(); ++i) {
                out.emplace_back(PQgetResult(pg));
                while (PGresult* extra = PQgetResult(pg)) PQclear(extra);  // up to the statement's end
            }
            // The sync point.
            while (PGresult* r = PQgetResult(pg)) {
                bool sync = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
                PQclear(r);
                if (sync) break;
            }
        }
        // libpq leaves pipeline mode only when no results are pending, which is why the loops
        // above read everything up to the sync point. Plain PQexec calls such as the later
        // ROLLBACK need this mode to be off.
        PQexitPipelineMode(pg);
        if (!sent || out.size() != steps.size()) out.clear();
        return out;
    }
};

// Borrows a connection for one scope. The constructor may block while the pool is fully in use,
// and the lease is empty when connecting failed, so test it before using the arrow. Whether the
// connection is still usable is judged at the end, after the caller's last statement.
class PgStore::Lease {
public:
    explicit Lease(PgStore& s) : store_(s), conn_(s.acquire()) {}
    ~Lease() {
        if (conn_) store_.release(conn_, conn_->broken());
    }
    Conn* operator->() { return conn_; }
    explicit operator bool() const { return conn_ != nullptr; }

private:
    PgStore& store_;
    Conn* conn_;
};

namespace {

// The tables and vk_rate_take must exist already, because the server checks each statement against
// them while preparing it. On failure the half-ready connection closes with c, and error says why.
std::unique_ptr<PgStore::Conn> connect(const std::string& url, std::string& error) {
    auto c = std::make_unique<PgStore::Conn>();
    c->pg = PQconnectdb(url.c_str());
    if (!c->pg || PQstatus(c->pg) != CONNECTION_OK) {
        error = std::string("cannot connect to PostgreSQL: ") + (c->pg ? PQerrorMessage(c->pg) : "out of memory");
        while (!error.empty() && (error.back() == '\n' || error.back() == ' ')) error.pop_back();
        return nullptr;
    }
    for (auto& s : kStatements) {
        Result r(PQprepare(c->pg, s.name, s.sql, 0, nullptr));
        if (!r.ok()) {
            error = std::string("cannot prepare ") + s.name + ": " + PQerrorMessage(c->pg);
            return nullptr;
        }
    }
    return c;
}

}  // namespace

std::unique_ptr<PgStore> PgStore::open(const std::string& url, const LogSink& log, std::string& error, std::size_t maxConnections) {
    std::unique_ptr<PgStore> s(new PgStore(url, log, maxConnections));
    if (!s->start(error)) return nullptr;
    return s;
}

PgStore::PgStore(std::string url, LogSink log, std::size_t maxConnections)
    : url_(std::move(url)), log_(std::move(log)), maxConnections_(maxConnections) {}

// Defined here because destroying all_ needs the full Conn type, which the header only declares.
PgStore::~PgStore() = default;

// Opens one pooled connection at once, so a bad address or a statement that does not fit the
// tables is reported by open rather than by the first request.
bool PgStore::start(std::string& error) {
    // The tables first (the statements name them), on a plain connection.
    PGconn* pg = PQconnectdb(url_.c_str());
    if (!pg || PQstatus(pg) != CONNECTION_OK) {
        error = std::string("cannot connect to PostgreSQL: ") + (pg ? PQerrorMessage(pg) : "out of memory");
        while (!error.empty() && (error.back() == '\n' || error.back() == ' ')) error.pop_back();
        PQfinish(pg);
        return false;
    }
    // Several processes may start at once: one creates the tables at a time.
    std::string sql = std::string("SET client_min_messages = warning; SELECT pg_advisory_lock(7717); ") + kSchema + " SELECT pg_advisory_unlock(7717);";
    // PQexec takes several statements in one string, which prepared execution does not. It stops
    // at the first error and returns the last result, so checking r covers the whole script.
    Result r(PQexec(pg, sql.c_str()));
    bool ok = r.ok();
    if (!ok) error = std::string("cannot set up the tables: ") + PQerrorMessage(pg);
    // The error text belongs to the connection and has to be copied before this. Closing the
    // session also frees the advisory lock when the script failed ahead of its unlock; r stays
    // valid, as a PGresult does not depend on its connection.
    PQfinish(pg);
    if (!ok) return false;
    auto c = connect(url_, error);
    if (!c) return false;
    idle_.push_back(c.get());
    all_.push_back(std::move(c));
    return true;
}

// Returns an idle connection, the most recently returned one first, or opens a new one below the
// limit, or waits. Null means that connecting failed, not that the pool is busy.
PgStore::Conn* PgStore::acquire() {
    std::unique_lock lock(poolMutex_);
    for (;;) {
        if (!idle_.empty()) {
            Conn* c = idle_.back();
            idle_.pop_back();
            return c;
        }
        // all_ counts leased connections as well as idle ones, and connecting_ reserves places for
        // those being opened without the lock. With a limit of 64, 60 open and 4 connecting make
        // the next caller wait; without the reservation it would open a 65th.
        if (all_.size() + connecting_ < maxConnections_) {
            // Connecting takes a while: the others go on meanwhile.
            ++connecting_;
            lock.unlock();
            std::string error;
            auto c = connect(url_, error);
            lock.lock();
            --connecting_;
            if (c) {
                // The new connection goes into all_ but not idle_, since it is handed straight to
                // this caller. idle_ holds only connections that nobody has leased.
                all_.push_back(std::move(c));
                return all_.back().get();
            }
            if (log_) log_("registry database: " + error);
            return nullptr;
        }
        // The loop looks again after waking, because another thread may have taken the connection
        // first, or a broken one may have been dropped and left room to connect instead.
        poolFree_.wait(lock);
    }
}

void PgStore::release(Conn* c, bool broken) {
    {
        std::lock_guard lock(poolMutex_);
        if (broken) {
            // A lost connection is dropped; the next request opens a new one.
            for (auto it = all_.begin(); it != all_.end(); ++it)
                if (it->get() == c) {
                    all_.erase(it);
                    break;
                }
        } else {
            idle_.push_back(c);
        }
    }
    // Both cases give a waiter something to do: take the idle connection or open one in the freed
    // place. Notifying after the lock is released lets the woken thread take it at once.
    poolFree_.notify_one();
}

namespace {

// One transaction on a leased connection: rolled back unless committed.
class Transaction {
public:
    // log is kept by reference, so it must outlive this object. When BEGIN fails, open() is false
    // and the destructor sends nothing.
    Transaction(PgStore::Conn* c, const PgStore::LogSink& log) : c_(c), log_(log) { open_ = Result(PQexec(raw(), "BEGIN")).ok(); }
    ~Transaction() {
        if (open_) Result(PQexec(raw(), "ROLLBACK"));
    }
    bool open() const { return open_; }
    bool commit() {
        // Cleared before COMMIT is sent, so the destructor does not follow it with a ROLLBACK
        // whatever the outcome.
        open_ = false;
        return Result(PQexec(raw(), "COMMIT")).ok();
    }
    // Only logs and returns Failed; the rollback comes from the destructor. This order matters,
    // because the next command on the connection replaces its error message.
    StoreStatus failed(const char* what) {
        if (log_) log_(std::string("registry database: ") + what + ": " + PQerrorMessage(raw()));
        return StoreStatus::Failed;
    }

private:
    PGconn* raw();
    PgStore::Conn* c_;
    const PgStore::LogSink& log_;
    bool open_ = false;
};

}  // namespace

PGconn* Transaction::raw() { return c_->pg; }

// Offers candidate and returns whichever value is stored. If two processes start with candidates A
// and B and A is inserted first, both get A. No transaction is needed, because meta_put never
// changes an existing row.
std::optional<std::string> PgStore::secret(const std::string& candidate) {
    Lease c(*this);
    if (!c) return std::nullopt;
    if (!c->run("meta_put", {"secret", candidate}).ok()) return std::nullopt;
    Result r = c->run("meta_get", {"secret"});
    if (!r.ok() || r.rows() != 1) return std::nullopt;
    return std::string(PQgetvalue(r.r, 0, 0));
}

// True means that the seeding is in the database, whether this call did it or an earlier one. The
// mark and the fighters commit together, so a failure halfway leaves no mark and a later call
// tries again.
bool PgStore::seedOnce(const std::string& owner, const std::vector<FighterRecord>& fighters, std::int64_t now) {
    Lease c(*this);
    if (!c) return false;
    // Declared after the lease, so it is destroyed first and any rollback happens before the
    // connection goes back to the pool.
    Transaction t(c.operator->(), log_);
    if (!t.open()) return false;
    Result mark = c->run("meta_put", {"house-seeded", "yes"});
    if (!mark.ok()) return t.failed("cannot seed the house fighters") == StoreStatus::Ok;
    // A racing process waits in its own meta_put until this transaction ends. It then sees 0 rows
    // affected and skips the seeding, or inserts the mark and seeds if this one rolled back.
    if (mark.affected() == 1) {
        if (!c->run("player_register", {owner, "House", num(static_cast<long long>(now))}).ok())
            return t.failed("cannot seed the house fighters") == StoreStatus::Ok;
        for (auto& f : fighters) {
            Result r = c->run("fighter_upsert", {owner, f.fighterName, f.alias, num(static_cast<long long>(f.power)),
                                                 num(static_cast<long long>(f.strength)), num(f.speed),
                                                 num(static_cast<long long>(f.level)), num(static_cast<long long>(f.fighterNumber)),
                                                 num(static_cast<long long>(f.powerCount)), num(static_cast<long long>(f.win)),
                                                 num(static_cast<long long>(f.loss)), num(static_cast<long long>(now))});
            if (!r.ok()) return t.failed("cannot seed the house fighters") == StoreStatus::Ok;
        }
    }
    return t.commit();
}

StoreStatus PgStore::registerPlayer(const std::string& owner, const std::string& alias, std::int64_t now) {
    Lease c(*this);
    if (!c) return StoreStatus::Failed;
    if (!c->run("player_register", {owner, alias, num(static_cast<long long>(now))}).ok()) {
        if (log_) log_(std::string("registry database: cannot register a player: ") + PQerrorMessage(c->pg));
        return StoreStatus::Failed;
    }
    return StoreStatus::Ok;
}

// accept is called with the stored fighter, or null when there is none yet. It runs while the rows
// are locked and a pooled connection is held, so it should be quick and must not write the same
// rows through another connection, which would wait for these locks.
StoreStatus PgStore::writeOwnFighter(const std::string& owner, const FighterRecord& up, std::int64_t now, const OwnDecision& accept) {
    Lease c(*this);
    if (!c) return StoreStatus::Failed;
    auto failed = [&](const char* what) {
        if (log_) log_(std::string("registry database: ") + what + ": " + PQerrorMessage(c->pg));
        // Sent after logging, since it replaces the error message. If no transaction is open, the
        // server merely warns.
        c->exec("ROLLBACK");
        return StoreStatus::Failed;
    };
    // Two round trips: the reads, then the writes with the commit. The
    // player's row is the lock that puts one device's uploads in turn, also
    // for a fighter that does not exist yet; the fighter's row waits for a
    // result being reported on it.
    const std::string t = num(static_cast<long long>(now));
    // BEGIN keeps the transaction and its locks open beyond this pipeline, until the COMMIT or
    // ROLLBACK further down.
    auto read = c->pipeline({{"BEGIN", {}}, {"player_seen", {owner, up.alias, t}}, {"fighter_get_locked", {owner, up.fighterName}}});
    if (read.size() != 3 || !read[0].ok() || !read[1].ok() || !read[2].ok()) return failed("cannot read a fighter");
    StoredFighter f;
    const bool found = read[2].rows() == 1;
    if (found) readFighter(read[2].r, 0, f);
    if (!accept(found ? &f : nullptr)) {
        // Also undoes player_seen, so a refused upload neither creates the player nor moves
        // seen_at.
        c->exec("ROLLBACK");
        return StoreStatus::Refused;
    }
    auto write = c->pipeline({{"fighter_upsert",
                               {owner, up.fighterName, up.alias, num(static_cast<long long>(up.power)),
                                num(static_cast<long long>(up.strength)), num(up.speed), num(static_cast<long long>(up.level)),
                                num(static_cast<long long>(up.fighterNumber)), num(static_cast<long long>(up.powerCount)),
                                num(static_cast<long long>(up.win)), num(static_cast<long long>(up.loss)), t}},
                              {"COMMIT", {}}});
    if (write.size() != 2 || !write[0].ok() || !write[1].ok()) return failed("cannot store a fighter");
    return StoreStatus::Ok;
}

// Stores now as the time of this reporter's latest report on the fighter, to be compared with
// offeredAt on the next one. Both times must therefore come from the same clock and unit.
StoreStatus PgStore::writeReportedResult(const std::string& reporter, std::int64_t fighterId, std::int64_t offeredAt,
                                         const FighterRecord& up, std::int64_t now, const ReportDecision& accept) {
    Lease c(*this);
    if (!c) return StoreStatus::Failed;
    auto failed = [&](const char* what) {
        if (log_) log_(std::string("registry database: ") + what + ": " + PQerrorMessage(c->pg));
        c->exec("ROLLBACK");
        return StoreStatus::Failed;
    };
    auto done = [&](StoreStatus st) {
        c->exec("ROLLBACK");
        return st;
    };
    const std::string id = num(static_cast<long long>(fighterId));
    // Every report on a fighter locks its row first, so the report check
    // below sees the latest report of a racing process.
    auto read = c->pipeline({{"BEGIN", {}}, {"fighter_by_id_locked", {id}}, {"report_get", {reporter, id}}});
    if (read.size() != 3 || !read[0].ok() || !read[1].ok() || !read[2].ok()) return failed("cannot read a fighter");
    if (read[1].rows() != 1) return done(StoreStatus::NotFound);
    StoredFighter f;
    readFighter(read[1].r, 0, f);
    // One report per offer: after a report stored at 5000, an offer from 4000 or 5000 is refused
    // and one from 5001 goes on to accept.
    if (read[2].rows() == 1 && toLong(PQgetvalue(read[2].r, 0, 0)) >= offeredAt) return done(StoreStatus::Refused);
    if (!accept(f)) return done(StoreStatus::Refused);
    // If either write fails, the server skips the rest up to the sync point, COMMIT included, so a
    // result is never stored without its report time.
    auto write = c->pipeline({{"fighter_result",
                               {id, num(static_cast<long long>(up.power)), num(static_cast<long long>(up.strength)), num(up.speed),
                                num(static_cast<long long>(up.level)), num(static_cast<long long>(up.powerCount)),
                                num(static_cast<long long>(up.win)), num(static_cast<long long>(up.loss))}},
                              {"report_put", {reporter, id, num(static_cast<long long>(now))}},
                              {"COMMIT", {}}});
    if (write.size() != 3 || !write[0].ok() || !write[1].ok() || !write[2].ok()) return failed("cannot store a result");
    return StoreStatus::Ok;
}

StoreStatus PgStore::fighter(const std::string& owner, const std::string& fighterName, StoredFighter& out) {
    Lease c(*this);
    if (!c) return StoreStatus::Failed;
    return oneFighter(c->run("fighter_get", {owner, fighterName}), c->pg, log_, out);
}

StoreStatus PgStore::fighterById(std::int64_t id, StoredFighter& out) {
    Lease c(*this);
    if (!c) return StoreStatus::Failed;
    return oneFighter(c->run("fighter_by_id", {num(static_cast<long long>(id))}), c->pg, log_, out);
}

// out is meaningful only with Ok; a failure in the second list leaves the rows of the first in it.
StoreStatus PgStore::listOpponents(const std::string& caller, int limit, std::vector<StoredFighter>& out) {
    out.clear();
    Lease c(*this);
    if (!c) return StoreStatus::Failed;
    auto failed = [&](const char* what) {
        if (log_) log_(std::string("registry database: ") + what + ": " + PQerrorMessage(c->pg));
        return StoreStatus::Failed;
    };
    Result t = c->run("target_level", {caller});
    if (!t.ok()) return failed("cannot read the caller's level");
    // The level comes from the caller's most recently active fighter, the higher id winning a tie.
    // A caller without fighters is matched as level 1.
    int target = t.rows() == 1 ? static_cast<int>(toLong(PQgetvalue(t.r, 0, 0))) : 1;
    // The lists split at the target, >= in one and < in the other, so no fighter appears twice.
    // With target 10 and limit 3, up to three come from level 10 upwards and three from below, and
    // the three closest levels must be among those six.
    for (const char* which : {"list_up", "list_down"}) {
        Result r = c->run(which, {num(static_cast<long long>(target)), caller, num(static_cast<long long>(limit))});
        if (!r.ok()) return failed("cannot list fighters");
        for (int i = 0; i < r.rows(); ++i) {
            out.emplace_back();
            readFighter(r.r, i, out.back());
        }
    }
    orderByCloseness(out, target, static_cast<std::size_t>(limit));
    return StoreStatus::Ok;
}

// level is set only with Ok, and is 1 for a caller without fighters.
StoreStatus PgStore::targetLevel(const std::string& caller, int& level) {
    Lease c(*this);
    if (!c) return StoreStatus::Failed;
    Result t = c->run("target_level", {caller});
    if (!t.ok()) {
        if (log_) log_(std::string("registry database: cannot read the caller's level: ") + PQerrorMessage(c->pg));
        return StoreStatus::Failed;
    }
    level = t.rows() == 1 ? static_cast<int>(toLong(PQgetvalue(t.r, 0, 0))) : 1;
    return StoreStatus::Ok;
}

// Works like listOpponents, but the target level is given by the caller, and exclude names the
// owner whose fighters are left out.
StoreStatus PgStore::nearest(int target, const std::string& exclude, int limit, std::vector<StoredFighter>& out) {
    out.clear();
    Lease c(*this);
    if (!c) return StoreStatus::Failed;
    for (const char* which : {"list_up", "list_down"}) {
        Result r = c->run(which, {num(static_cast<long long>(target)), exclude, num(static_cast<long long>(limit))});
        if (!r.ok()) {
            if (log_) log_(std::string("registry database: cannot list fighters: ") + PQerrorMessage(c->pg));
            return StoreStatus::Failed;
        }
        for (int i = 0; i < r.rows(); ++i) {
            out.emplace_back();
            readFighter(r.r, i, out.back());
        }
    }
    orderByCloseness(out, target, static_cast<std::size_t>(limit));
    return StoreStatus::Ok;
}

// False means the window is full; nullopt means the database gave no answer, and RateLimiter then
// goes by its own count. With a window of 60000 and now at 100000, hits at 40000 or earlier are
// deleted before counting. A refused request adds no hit, so retrying does not prolong the
// refusal.
std::optional<bool> PgStore::takeRateSlot(const std::string& key, std::int64_t now, std::int64_t windowMs, int limit) {
    Lease c(*this);
    if (!c) return std::nullopt;
    Result r = c->run("rate_take", {key, num(static_cast<long long>(now)), num(static_cast<long long>(windowMs)),
                                    num(static_cast<long long>(limit))});
    if (!r.ok() || r.rows() != 1) {
        if (log_) log_(std::string("registry database: cannot take a rate-limit slot: ") + PQerrorMessage(c->pg));
        return std::nullopt;
    }
    // A boolean arrives in text format as t or f.
    const bool admitted = PQgetvalue(r.r, 0, 0)[0] == 't';
    // Now and then one process clears what every window has left behind.
    std::int64_t widest = rateWindowMax_.load();
    // Raises the stored maximum without a lock. A failed exchange reloads widest, so the loop ends
    // once another thread has stored a window at least as long.
    while (windowMs > widest && !rateWindowMax_.compare_exchange_weak(widest, windowMs)) {
    }
    std::int64_t swept = rateSweptAt_.load();
    // The exchange lets one thread through per interval: after a sweep at 100000, a call at 109999
    // skips it and the first at 110000 sweeps. The cutoff uses the widest window seen, as this
    // call's shorter one could delete hits still counted for other keys. The sweep's outcome is
    // ignored because the answer is already decided.
    if (now - swept >= 10'000 && rateSweptAt_.compare_exchange_strong(swept, now))
        c->run("rate_sweep", {num(static_cast<long long>(now - rateWindowMax_.load()))});
    return admitted;
}

}  // namespace vk::registry
