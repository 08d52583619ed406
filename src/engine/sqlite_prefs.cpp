#include "engine/sqlite_prefs.h"

#include <sqlite3.h>

#include <cctype>
#include <chrono>
#include <filesystem>

#include "platform/log.h"
#include "platform/player_file.h"

namespace vk {

namespace {
// Value kinds as stored; a read of another kind gives the reader's default.
// The numbers are also the alternatives' order in the in-memory value.
constexpr int kInt = 0, kFloat = 1, kText = 2;

constexpr const char* kLoad = "SELECT key, kind, ival, fval, sval FROM prefs";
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

// A file we may read but not write (a read-only folder or file): its values
// are still the player's settings.
bool writeRefused(int rc) {
    rc &= 0xff;
    return rc == SQLITE_READONLY || rc == SQLITE_CANTOPEN || rc == SQLITE_PERM || rc == SQLITE_AUTH;
}

// A URI naming `path`, for the open flags only a URI can carry. Everything
// but plain characters is escaped, so no part of the path reads as a
// query or fragment.
std::string fileUri(const std::string& path, const char* query) {
    static const char* hex = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri + "?" + query;
}
}  // namespace

struct SqlitePreferenceStore::Attempt {
    std::unique_ptr<SqlitePreferenceStore> store;
    Fault fault = Fault::None;
    std::string why;
};

// One try at the file: writable (creating it when absent), or read-only.
// A read-only try with `immutable` also reads a file whose folder does not
// let SQLite make its lock files (WAL mode needs them even to read).
SqlitePreferenceStore::Attempt SqlitePreferenceStore::tryOpen(const std::string& path, Log& log, bool readOnly,
                                                              bool immutable) {
    Attempt a;
    sqlite3* db = nullptr;
    sqlite3_stmt* loadAll = nullptr;
    sqlite3_stmt* upsert = nullptr;
    auto fail = [&](Fault f, const std::string& what) {
        a.fault = f;
        a.why = what + (db ? std::string(": ") + sqlite3_errmsg(db) : std::string());
        sqlite3_finalize(loadAll);
        sqlite3_finalize(upsert);
        if (db) sqlite3_close(db);
        return std::move(a);
    };
    auto faultOf = [&]() {
        const int code = db ? sqlite3_extended_errcode(db) : SQLITE_CANTOPEN;
        if (fileFault(code)) return Fault::Unusable;
        if (writeRefused(code) || (db && sqlite3_db_readonly(db, "main") == 1)) return Fault::ReadOnly;
        return Fault::Unavailable;
    };

    const std::string name = immutable ? fileUri(path, "immutable=1") : path;
    const int flags = readOnly ? SQLITE_OPEN_READONLY | (immutable ? SQLITE_OPEN_URI : 0)
                               : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    if (sqlite3_open_v2(name.c_str(), &db, flags, nullptr) != SQLITE_OK) return fail(faultOf(), "cannot open");
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 2000);
    // SQLite quietly opens a file it may not write read-only; every write
    // would then fail.
    if (!readOnly && sqlite3_db_readonly(db, "main") == 1) return fail(Fault::ReadOnly, "the file is read-only");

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
        return sqlite3_prepare_v2(db, kLoad, -1, &loadAll, nullptr) == SQLITE_OK &&
               (readOnly || sqlite3_prepare_v2(db, kUpsert, -1, &upsert, nullptr) == SQLITE_OK);
    };
    auto layoutFault = [&]() {
        int code = sqlite3_extended_errcode(db) & 0xff;
        return code == SQLITE_ERROR || fileFault(code) ? Fault::Unusable : faultOf();
    };
    if (hasPrefs && !prepareBoth()) return fail(layoutFault(), "the preference table has the wrong layout");

    if (!readOnly) {
        const char* setup =
            "PRAGMA journal_mode=WAL;"
            "PRAGMA synchronous=FULL;"
            "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL,"
            " ival INTEGER, fval REAL, sval TEXT);";
        if (sqlite3_exec(db, setup, nullptr, nullptr, nullptr) != SQLITE_OK) return fail(faultOf(), "cannot set up");
        if (!hasPrefs && !prepareBoth()) return fail(layoutFault(), "cannot prepare the preference table");
    }

    std::unique_ptr<SqlitePreferenceStore> store(new SqlitePreferenceStore(nullptr, nullptr, log));
    if (loadAll) {
        while ((rc = sqlite3_step(loadAll)) == SQLITE_ROW) {
            const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(loadAll, 0));
            if (!k) continue;
            std::string key(k, static_cast<size_t>(sqlite3_column_bytes(loadAll, 0)));
            switch (sqlite3_column_int(loadAll, 1)) {
                case kInt:
                    store->values_.set(key, static_cast<int32_t>(sqlite3_column_int64(loadAll, 2)));
                    break;
                case kFloat:
                    store->values_.set(key, static_cast<float>(sqlite3_column_double(loadAll, 3)));
                    break;
                case kText: {
                    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(loadAll, 4));
                    store->values_.set(
                        key, t ? std::string(t, static_cast<size_t>(sqlite3_column_bytes(loadAll, 4))) : std::string());
                    break;
                }
                default:
                    break;  // a kind we never write: as if absent
            }
        }
        if (rc != SQLITE_DONE) return fail(fileFault(rc) ? Fault::Unusable : faultOf(), "cannot read the stored values");
        sqlite3_finalize(loadAll);
        loadAll = nullptr;
    }
    if (readOnly) {
        sqlite3_close(db);  // everything is in memory; nothing will be written
    } else {
        store->db_ = db;
        store->upsert_ = upsert;
    }
    a.store = std::move(store);
    return a;
}

std::unique_ptr<PreferenceStore> SqlitePreferenceStore::open(const std::string& path, Log& log) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path parent = fs::path(path).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);
    // SQLite would open a pipe or device put in place of the store or one of
    // its side files and fail on it with "disk I/O error", or take it over:
    // it is left alone, and said so.
    for (const char* side : {"", "-wal", "-shm", "-journal"}) {
        if (const std::string what = notRegularFile(path + side); !what.empty()) {
            log.line("the preference store " + path + " cannot be used (" + path + side + " " + what +
                     "); settings and progress will not be kept this time");
            return std::make_unique<MemoryPreferenceStore>();
        }
    }
    Attempt a = tryOpen(path, log, false, false);
    if (a.store) return std::move(a.store);
    if (a.fault == Fault::Unusable && moveAside(path, a.why, log)) {
        a = tryOpen(path, log, false, false);
        if (a.store) return std::move(a.store);
    }
    if (a.fault == Fault::ReadOnly) {
        Attempt r = tryOpen(path, log, true, false);
        if (!r.store && r.fault == Fault::ReadOnly) r = tryOpen(path, log, true, true);
        if (r.store) {
            log.line("the preference store " + path + " cannot be written (" + a.why +
                     "); its settings are used, but changes will not be kept this time");
            return std::move(r.store);
        }
    }
    log.line("the preference store " + path + " cannot be used (" + a.why +
             "); settings and progress will not be kept this time");
    return std::make_unique<MemoryPreferenceStore>();
}

SqlitePreferenceStore::SqlitePreferenceStore(sqlite3* db, sqlite3_stmt* upsert, Log& log)
    : db_(db), upsert_(upsert), log_(log) {}

SqlitePreferenceStore::~SqlitePreferenceStore() {
    std::string why;
    if (db_ && !unsaved_.empty() && !flush(why))
        log_.line(std::to_string(unsaved_.size()) + " changed settings could not be saved in the preference store: " + why);
    sqlite3_finalize(upsert_);
    if (db_) sqlite3_close(db_);
}

bool SqlitePreferenceStore::upsert(const std::string& key, const Value& value) {
    sqlite3_reset(upsert_);
    sqlite3_clear_bindings(upsert_);
    sqlite3_bind_text(upsert_, 1, textPtr(key), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(upsert_, 2, static_cast<int>(value.index()));  // kInt, kFloat, kText in variant order
    if (auto* i = std::get_if<int32_t>(&value)) sqlite3_bind_int64(upsert_, 3, *i);
    // A float widens to double exactly, so a read gives back the float written.
    if (auto* f = std::get_if<float>(&value)) sqlite3_bind_double(upsert_, 4, static_cast<double>(*f));
    if (auto* s = std::get_if<std::string>(&value))
        sqlite3_bind_text(upsert_, 5, textPtr(*s), static_cast<int>(s->size()), SQLITE_TRANSIENT);
    const bool ok = sqlite3_step(upsert_) == SQLITE_DONE;
    sqlite3_reset(upsert_);
    return ok;
}

bool SqlitePreferenceStore::flush(std::string& why) {
    bool ok = true;
    if (unsaved_.size() == 1) {
        ok = upsert(*unsaved_.begin(), values_.at(*unsaved_.begin()));
        if (!ok) why = sqlite3_errmsg(db_);
    } else {
        // Changes kept back by an earlier fault go in with this one, all or none.
        ok = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        for (auto k = unsaved_.begin(); ok && k != unsaved_.end(); ++k) ok = upsert(*k, values_.at(*k));
        ok = ok && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
        if (!ok) {
            why = sqlite3_errmsg(db_);
            if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }
    if (ok) unsaved_.clear();
    return ok;
}

void SqlitePreferenceStore::write(std::string_view key, Value value) {
    const std::string& held = values_.set(key, std::move(value));
    if (!db_) return;  // read-only: said once, when the store opened
    unsaved_.insert(held);
    std::string why;
    if (!flush(why))
        log_.line("cannot save \"" + std::string(key) + "\" in the preference store: " + why +
                  "; the game tries again with the next change");
}

void SqlitePreferenceStore::setInt(std::string_view key, int32_t value) { write(key, value); }
void SqlitePreferenceStore::setFloat(std::string_view key, float value) { write(key, value); }
void SqlitePreferenceStore::setString(std::string_view key, std::string_view value) { write(key, std::string(value)); }

}  // namespace vk
