#include "engine/sqlite_prefs.h"

#include <sqlite3.h>

#include <chrono>
#include <filesystem>

#include "platform/log.h"

namespace vk {

namespace {
// Value kinds as stored; a read of another kind gives the reader's default.
constexpr int kInt = 0, kFloat = 1, kText = 2;

constexpr const char* kSelect = "SELECT kind, ival, fval, sval FROM prefs WHERE key = ?1";
constexpr const char* kUpsert =
    "INSERT INTO prefs (key, kind, ival, fval, sval) VALUES (?1, ?2, ?3, ?4, ?5)"
    " ON CONFLICT(key) DO UPDATE SET kind = ?2, ival = ?3, fval = ?4, sval = ?5";

// SQLite takes a null pointer as SQL NULL, even with a length of 0: an empty
// view must still bind as empty text.
const char* textPtr(std::string_view s) { return s.data() ? s.data() : ""; }

// An aside name that is not taken yet: a second damaged file in the same
// second must not replace the first one kept.
std::string asideName(const std::string& path) {
    namespace fs = std::filesystem;
    auto stamp = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
                     .count();
    std::string base = path + ".broken-" + std::to_string(stamp);
    std::string name = base;
    std::error_code ec;
    for (int n = 1; fs::exists(name, ec) || fs::exists(name + "-wal", ec); ++n) name = base + "-" + std::to_string(n);
    return name;
}

bool moveAside(const std::string& path, const std::string& why, Log& log) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::exists(path, ec)) return true;
    std::string aside = asideName(path);
    fs::rename(path, aside, ec);
    if (ec) {
        log.line("the preference store " + path + " is unusable (" + why + ") and could not be moved aside: " +
                 ec.message());
        return false;
    }
    // The side files belong to the old file: a stale log left next to a new
    // store would be replayed into it.
    for (const char* side : {"-wal", "-shm", "-journal"}) {
        std::error_code e2;
        if (fs::exists(path + side, e2)) fs::rename(path + side, aside + side, e2);
    }
    log.line("the preference store " + path + " was unusable (" + why + "); it was kept as " + aside +
             " and the game goes on with fresh settings");
    return true;
}

// Damage and foreign content are a property of the file; anything else
// (permissions, a lock, a full disk) is not, and the file is left alone.
bool fileFault(int rc) {
    rc &= 0xff;
    return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT || rc == SQLITE_FORMAT;
}
}  // namespace

struct SqlitePreferenceStore::Attempt {
    std::unique_ptr<SqlitePreferenceStore> store;
    Fault fault = Fault::None;
    std::string why;
};

SqlitePreferenceStore::Attempt SqlitePreferenceStore::tryOpen(const std::string& path, Log& log) {
    Attempt a;
    sqlite3* db = nullptr;
    sqlite3_stmt* select = nullptr;
    sqlite3_stmt* upsert = nullptr;
    auto fail = [&](Fault f, const std::string& what) {
        a.fault = f;
        a.why = what + (db ? std::string(": ") + sqlite3_errmsg(db) : std::string());
        sqlite3_finalize(select);
        sqlite3_finalize(upsert);
        if (db) sqlite3_close(db);
        return std::move(a);
    };
    auto faultOf = [&]() { return fileFault(sqlite3_extended_errcode(db)) ? Fault::Unusable : Fault::Unavailable; };

    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        return fail(Fault::Unavailable, "cannot open");
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 2000);

    // quick_check reads every page: a damaged file shows here, not mid-game.
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr) != SQLITE_OK)
        return fail(faultOf(), "not a readable database");
    int rc = sqlite3_step(st);
    const auto* verdict = rc == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(st, 0)) : nullptr;
    bool ok = verdict && std::string_view(verdict) == "ok";
    sqlite3_finalize(st);
    if (!ok) return fail(rc == SQLITE_ROW ? Fault::Unusable : faultOf(), "integrity check failed");

    // Another program's database is not ours to write into, and a file that
    // is not ours must still hold its old bytes once moved aside: every check
    // comes before the first write.
    st = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT count(*), coalesce(sum(name = 'prefs'), 0) FROM sqlite_master WHERE type = 'table'",
                           -1, &st, nullptr) != SQLITE_OK ||
        sqlite3_step(st) != SQLITE_ROW) {
        sqlite3_finalize(st);
        return fail(faultOf(), "cannot read the table list");
    }
    const bool anyTable = sqlite3_column_int(st, 0) > 0;
    const bool hasPrefs = sqlite3_column_int(st, 1) > 0;
    sqlite3_finalize(st);
    if (anyTable && !hasPrefs) return fail(Fault::Unusable, "it holds other tables and no preference table");

    // A preference table of the wrong shape (other columns, no unique key)
    // is as good as damaged: neither statement would work on it.
    auto prepareBoth = [&]() {
        return sqlite3_prepare_v2(db, kSelect, -1, &select, nullptr) == SQLITE_OK &&
               sqlite3_prepare_v2(db, kUpsert, -1, &upsert, nullptr) == SQLITE_OK;
    };
    auto layoutFault = [&]() {
        int code = sqlite3_extended_errcode(db) & 0xff;
        return code == SQLITE_ERROR || fileFault(code) ? Fault::Unusable : Fault::Unavailable;
    };
    if (hasPrefs && !prepareBoth()) return fail(layoutFault(), "the preference table has the wrong layout");

    const char* setup =
        "PRAGMA journal_mode=WAL;"
        "PRAGMA synchronous=FULL;"
        "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL,"
        " ival INTEGER, fval REAL, sval TEXT);";
    if (sqlite3_exec(db, setup, nullptr, nullptr, nullptr) != SQLITE_OK) return fail(faultOf(), "cannot set up");
    if (!hasPrefs && !prepareBoth()) return fail(layoutFault(), "cannot prepare the preference table");
    a.store.reset(new SqlitePreferenceStore(db, select, upsert, log));
    return a;
}

std::unique_ptr<PreferenceStore> SqlitePreferenceStore::open(const std::string& path, Log& log) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path parent = fs::path(path).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);
    Attempt a = tryOpen(path, log);
    if (a.store) return std::move(a.store);
    if (a.fault == Fault::Unusable && moveAside(path, a.why, log)) {
        a = tryOpen(path, log);
        if (a.store) return std::move(a.store);
    }
    log.line("the preference store " + path + " cannot be used (" + a.why +
             "); settings and progress will not be kept this time");
    return std::make_unique<MemoryPreferenceStore>();
}

SqlitePreferenceStore::SqlitePreferenceStore(sqlite3* db, sqlite3_stmt* select, sqlite3_stmt* upsert, Log& log)
    : db_(db), select_(select), upsert_(upsert), log_(log) {}

SqlitePreferenceStore::~SqlitePreferenceStore() {
    sqlite3_finalize(select_);
    sqlite3_finalize(upsert_);
    sqlite3_close(db_);
}

sqlite3_stmt* SqlitePreferenceStore::lookup(std::string_view key, int kind) {
    sqlite3_reset(select_);
    sqlite3_bind_text(select_, 1, textPtr(key), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    int rc = sqlite3_step(select_);
    if (rc == SQLITE_ROW && sqlite3_column_int(select_, 0) == kind) return select_;
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        log_.line("cannot read \"" + std::string(key) + "\" from the preference store: " + sqlite3_errmsg(db_));
    return nullptr;
}

int32_t SqlitePreferenceStore::getInt(std::string_view key, int32_t def) {
    auto* st = lookup(key, kInt);
    int32_t v = st ? static_cast<int32_t>(sqlite3_column_int64(st, 1)) : def;
    sqlite3_reset(select_);
    return v;
}

float SqlitePreferenceStore::getFloat(std::string_view key, float def) {
    auto* st = lookup(key, kFloat);
    float v = st ? static_cast<float>(sqlite3_column_double(st, 2)) : def;
    sqlite3_reset(select_);
    return v;
}

std::string SqlitePreferenceStore::getString(std::string_view key, std::string_view def) {
    auto* st = lookup(key, kText);
    std::string v(def);
    if (st) {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 3));
        v = t ? std::string(t, static_cast<size_t>(sqlite3_column_bytes(st, 3))) : std::string();
    }
    sqlite3_reset(select_);
    return v;
}

void SqlitePreferenceStore::write(std::string_view key, int kind, int64_t i, double f, std::string_view s) {
    sqlite3_reset(upsert_);
    sqlite3_bind_text(upsert_, 1, textPtr(key), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(upsert_, 2, kind);
    if (kind == kInt) sqlite3_bind_int64(upsert_, 3, i); else sqlite3_bind_null(upsert_, 3);
    if (kind == kFloat) sqlite3_bind_double(upsert_, 4, f); else sqlite3_bind_null(upsert_, 4);
    if (kind == kText) sqlite3_bind_text(upsert_, 5, textPtr(s), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    else sqlite3_bind_null(upsert_, 5);
    if (sqlite3_step(upsert_) != SQLITE_DONE)
        log_.line("cannot save \"" + std::string(key) + "\" in the preference store: " + sqlite3_errmsg(db_));
    sqlite3_reset(upsert_);
    sqlite3_clear_bindings(upsert_);
}

void SqlitePreferenceStore::setInt(std::string_view key, int32_t value) { write(key, kInt, value, 0, {}); }
void SqlitePreferenceStore::setFloat(std::string_view key, float value) {
    // A float widens to double exactly, so a read gives back the float written.
    write(key, kFloat, 0, static_cast<double>(value), {});
}
void SqlitePreferenceStore::setString(std::string_view key, std::string_view value) { write(key, kText, 0, 0, value); }

}  // namespace vk
