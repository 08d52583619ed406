#pragma once
// The preference store kept in an SQLite database (WAL mode, every write
// committed and synced before it returns). Every value is read once, when
// the store opens, and kept in memory: game code reads some keys every frame
// ("GameMode" in the fighters' loop), and a read must cost no query.
#include <memory>
#include <set>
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
    // is left alone. A store that can be read but not written (a read-only
    // data folder or file) gives its values, and a line says once that
    // changes will not be kept. When no file store can be had, the game runs
    // on an in-memory store, and a line says that nothing will be kept.
    static std::unique_ptr<PreferenceStore> open(const std::string& path, Log& log);
    ~SqlitePreferenceStore() override;

    bool has(std::string_view key) const override { return values_.has(key); }
    int32_t getInt(std::string_view key, int32_t def = 0) override { return values_.getInt(key, def); }
    float getFloat(std::string_view key, float def = 0.f) override { return values_.getFloat(key, def); }
    std::string getString(std::string_view key, std::string_view def = {}) override {
        return values_.getString(key, def);
    }
    void setInt(std::string_view key, int32_t value) override;
    void setFloat(std::string_view key, float value) override;
    void setString(std::string_view key, std::string_view value) override;

    // Opened from a file that cannot be written: changes last this run only.
    bool readOnly() const { return db_ == nullptr; }

private:
    using Value = PreferenceValues::Value;
    enum class Fault { None, Unusable, Unavailable, ReadOnly };
    struct Attempt;
    SqlitePreferenceStore(sqlite3* db, sqlite3_stmt* upsert, Log& log);
    static Attempt tryOpen(const std::string& path, Log& log, bool readOnly, bool immutable);
    bool upsert(const std::string& key, const Value& value);
    void write(std::string_view key, Value value);
    bool flush(std::string& why);  // writes the unsaved keys; false (and why) when it cannot

    sqlite3* db_;            // null: read-only, nothing is written
    sqlite3_stmt* upsert_;
    Log& log_;
    PreferenceValues values_;
    // Keys whose last write failed (the store was locked, the disk full):
    // saved again with the next write, so a passing fault loses nothing.
    std::set<std::string, std::less<>> unsaved_;
};

}  // namespace vk
