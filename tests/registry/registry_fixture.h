#pragma once
// Shared pieces of the registry tests: temporary folders, a PostgreSQL
// server started once per test process (skipped with a message when the
// binaries are missing), the two store backends for the typed suites, a
// hand-stepped clock and form helpers.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "registry/registry_service.h"
#include "registry/registry_store.h"

namespace vk::registry::test {

// A fighter record as the game uploads it.
inline FighterRecord fighter(const std::string& alias, const std::string& name, int index, int power, int strength, double speed,
                             int level, int win, int loss, int powerCount = 0) {
    FighterRecord r;
    r.alias = alias;
    r.fighterName = name;
    r.fighterNumber = index;
    r.power = power;
    r.strength = strength;
    r.speed = speed;
    r.level = level;
    r.win = win;
    r.loss = loss;
    r.powerCount = powerCount;
    return r;
}


struct TempDir {
    std::filesystem::path path;
    TempDir();
    ~TempDir();
    std::string file(const std::string& name) const { return (path / name).string(); }
};

// One PostgreSQL server for the whole test process, on a loopback port.
class PgServer {
public:
    // The server, started on first use; null when it cannot run (`why` says).
    static PgServer* get(std::string& why);
    std::string url() const;
    // An empty database for the next test.
    bool reset(std::string& why);
    void stop();

private:
    std::filesystem::path dir_;
    int port_ = 0;
    bool asPostgresUser_ = false;
    bool running_ = false;
};

struct SqliteBackend {
    static constexpr const char* kName = "Sqlite";
    TempDir dir;
    std::unique_ptr<RegistryStore> open(std::string& why);
};

struct PostgresBackend {
    static constexpr const char* kName = "Postgres";
    std::unique_ptr<RegistryStore> open(std::string& why);
    bool fresh = false;
};

struct BackendNames {
    template <class T>
    static std::string GetName(int) {
        return T::kName;
    }
};

using Backends = ::testing::Types<SqliteBackend, PostgresBackend>;

struct ManualClock {
    std::shared_ptr<std::atomic<std::int64_t>> ms = std::make_shared<std::atomic<std::int64_t>>(1'700'000'000'000);
    std::function<std::int64_t()> fn() const {
        return [m = ms] { return m->load(); };
    }
    void advance(std::int64_t by) { *ms += by; }
};

// A URL-encoded form body from fields in the order given.
std::string form(std::initializer_list<std::pair<std::string, std::string>> fields);

// The own-fighter upload as the game sends it (its field order).
std::string ownUpload(const std::string& device, const FighterRecord& r);
// The opponent upload as the game sends it, with `name` = the listed `player_name`.
std::string opponentUpload(const std::string& playerName, const FighterRecord& r);

std::string speedText(double v);

// prefix + decimal i (built by appending: g++ 12 at -O3 warns falsely on
// "literal" + std::to_string).
inline std::string numbered(std::string prefix, long i) { return prefix.append(std::to_string(i)); }

}  // namespace vk::registry::test
