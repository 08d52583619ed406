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
    // A file that cannot be opened or fails its integrity check is moved
    // aside (never deleted), a line says where, and a fresh store is made.
    // When not even that works, the game runs on an in-memory store.
    static std::unique_ptr<PreferenceStore> open(const std::string& path, Log& log);
    ~SqlitePreferenceStore() override;

    int32_t getInt(std::string_view key, int32_t def = 0) override;
    float getFloat(std::string_view key, float def = 0.f) override;
    std::string getString(std::string_view key, std::string_view def = {}) override;
    void setInt(std::string_view key, int32_t value) override;
    void setFloat(std::string_view key, float value) override;
    void setString(std::string_view key, std::string_view value) override;

private:
    SqlitePreferenceStore(sqlite3* db, Log& log);
    static sqlite3* tryOpen(const std::string& path, Log& log, std::string& why);
    bool prepare();
    sqlite3_stmt* lookup(std::string_view key, int kind);
    void write(std::string_view key, int kind, int64_t i, double f, std::string_view s);

    sqlite3* db_;
    Log& log_;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
};

}  // namespace vk
