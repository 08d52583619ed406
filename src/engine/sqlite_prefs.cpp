#include "engine/sqlite_prefs.h"

#include <sqlite3.h>

#include <chrono>
#include <filesystem>

#include "platform/log.h"

namespace vk {

namespace {
// Value kinds as stored; a read of another kind gives the reader's default.
constexpr int kInt = 0, kFloat = 1, kText = 2;

bool moveAside(const std::string& path, Log& log) {
    namespace fs = std::filesystem;
    auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
    std::string aside = path + ".broken-" + std::to_string(stamp);
    std::error_code ec;
    if (!fs::exists(path, ec)) return true;
    fs::rename(path, aside, ec);
    if (ec) {
        log.line("the preference store " + path + " is unusable and could not be moved aside: " + ec.message());
        return false;
    }
    for (const char* side : {"-wal", "-shm"}) {
        std::error_code e2;
        if (fs::exists(path + side, e2)) fs::rename(path + side, aside + side, e2);
    }
    log.line("the preference store " + path + " was unusable; it was kept as " + aside +
             " and the game goes on with fresh settings");
    return true;
}
}  // namespace

sqlite3* SqlitePreferenceStore::tryOpen(const std::string& path, Log&, std::string& why) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    auto fail = [&](const std::string& what) -> sqlite3* {
        why = what + (db ? std::string(": ") + sqlite3_errmsg(db) : std::string());
        if (db) sqlite3_close(db);
        return nullptr;
    };
    if (rc != SQLITE_OK) return fail("cannot open");
    sqlite3_busy_timeout(db, 2000);
    // quick_check reads every page: a damaged file shows here, not mid-game.
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr) != SQLITE_OK) return fail("not a store");
    bool ok = sqlite3_step(st) == SQLITE_ROW &&
              std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)) ?: "") == "ok";
    sqlite3_finalize(st);
    if (!ok) return fail("integrity check failed");
    const char* setup =
        "PRAGMA journal_mode=WAL;"
        "PRAGMA synchronous=FULL;"
        "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL,"
        " ival INTEGER, fval REAL, sval TEXT);";
    if (sqlite3_exec(db, setup, nullptr, nullptr, nullptr) != SQLITE_OK) return fail("cannot set up");
    // A table of the right name but the wrong shape is as good as corrupt.
    if (sqlite3_prepare_v2(db, "SELECT kind, ival, fval, sval FROM prefs WHERE key = ?1", -1, &st, nullptr) != SQLITE_OK)
        return fail("unexpected layout");
    sqlite3_finalize(st);
    return db;
}

std::unique_ptr<PreferenceStore> SqlitePreferenceStore::open(const std::string& path, Log& log) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path parent = fs::path(path).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);
    std::string why;
    sqlite3* db = tryOpen(path, log, why);
    if (!db) {
        log.line("the preference store " + path + " cannot be used (" + why + ")");
        if (moveAside(path, log)) db = tryOpen(path, log, why);
    }
    if (!db) {
        log.line("settings and progress will not be kept this time: " + why);
        return std::make_unique<MemoryPreferenceStore>();
    }
    auto store = std::unique_ptr<SqlitePreferenceStore>(new SqlitePreferenceStore(db, log));
    if (!store->prepare()) return std::make_unique<MemoryPreferenceStore>();
    return store;
}

SqlitePreferenceStore::SqlitePreferenceStore(sqlite3* db, Log& log) : db_(db), log_(log) {}

SqlitePreferenceStore::~SqlitePreferenceStore() {
    sqlite3_finalize(select_);
    sqlite3_finalize(upsert_);
    sqlite3_close(db_);
}

bool SqlitePreferenceStore::prepare() {
    if (sqlite3_prepare_v2(db_, "SELECT kind, ival, fval, sval FROM prefs WHERE key = ?1", -1, &select_, nullptr) !=
            SQLITE_OK ||
        sqlite3_prepare_v2(db_,
                           "INSERT INTO prefs (key, kind, ival, fval, sval) VALUES (?1, ?2, ?3, ?4, ?5)"
                           " ON CONFLICT(key) DO UPDATE SET kind = ?2, ival = ?3, fval = ?4, sval = ?5",
                           -1, &upsert_, nullptr) != SQLITE_OK) {
        log_.line(std::string("the preference store cannot be used: ") + sqlite3_errmsg(db_));
        return false;
    }
    return true;
}

sqlite3_stmt* SqlitePreferenceStore::lookup(std::string_view key, int kind) {
    sqlite3_reset(select_);
    sqlite3_bind_text(select_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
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
    sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(upsert_, 2, kind);
    if (kind == kInt) sqlite3_bind_int64(upsert_, 3, i); else sqlite3_bind_null(upsert_, 3);
    if (kind == kFloat) sqlite3_bind_double(upsert_, 4, f); else sqlite3_bind_null(upsert_, 4);
    if (kind == kText) sqlite3_bind_text(upsert_, 5, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    else sqlite3_bind_null(upsert_, 5);
    if (sqlite3_step(upsert_) != SQLITE_DONE)
        log_.line("cannot save \"" + std::string(key) + "\" in the preference store: " + sqlite3_errmsg(db_));
    sqlite3_reset(upsert_);
}

void SqlitePreferenceStore::setInt(std::string_view key, int32_t value) { write(key, kInt, value, 0, {}); }
void SqlitePreferenceStore::setFloat(std::string_view key, float value) {
    // Stored through float so that a read gives back exactly the float written.
    write(key, kFloat, 0, static_cast<double>(value), {});
}
void SqlitePreferenceStore::setString(std::string_view key, std::string_view value) { write(key, kText, 0, 0, value); }

}  // namespace vk
