#pragma once
// The preference store kept in an SQLite database (WAL mode, every write
// committed and synced before it returns).
#include <memory>
#include <string>

#include "platform/prefs.h"

struct sqlite3;
struct sqlite3_stmt;

namespace vk {

class Log;

class SqlitePreferenceStore : public PreferenceStore {
public:
    // Opens the store at `path`, creating it (and its folder) when absent.
    // A file that is not a store of ours (not a database, damaged, another
    // program's tables, a table of the wrong layout) is moved aside, never
    // deleted; a line says where it went, and a fresh store is made in its
    // place. A file that merely cannot be used now (no permission, locked)
    // is left alone. When no file store can be had, the game runs on an
    // in-memory store, and a line says that nothing will be kept.
    static std::unique_ptr<PreferenceStore> open(const std::string& path, Log& log);
    ~SqlitePreferenceStore() override;

    int32_t getInt(std::string_view key, int32_t def = 0) override;
    float getFloat(std::string_view key, float def = 0.f) override;
    std::string getString(std::string_view key, std::string_view def = {}) override;
    void setInt(std::string_view key, int32_t value) override;
    void setFloat(std::string_view key, float value) override;
    void setString(std::string_view key, std::string_view value) override;

private:
    enum class Fault { None, Unusable, Unavailable };
    struct Attempt;
    SqlitePreferenceStore(sqlite3* db, sqlite3_stmt* select, sqlite3_stmt* upsert, Log& log);
    static Attempt tryOpen(const std::string& path, Log& log);
    sqlite3_stmt* lookup(std::string_view key, int kind);
    void write(std::string_view key, int kind, int64_t i, double f, std::string_view s);

    sqlite3* db_;
    sqlite3_stmt* select_;
    sqlite3_stmt* upsert_;
    Log& log_;
};

}  // namespace vk
