/*
 * Chooses the storage backend by the prefix of the database text and puts candidate opponents into
 * their final order.
 */
#include "registry/registry_store.h"

#include <algorithm>
#include <cstdlib>

#include "registry/pg_store.h"
#include "registry/sqlite_store.h"

namespace vk::registry {

void orderByCloseness(std::vector<StoredFighter>& rows, int target, std::size_t limit) {
    // The subtraction is done in long long, so levels far apart cannot overflow an int.
    auto distance = [target](const StoredFighter& f) { return std::llabs(static_cast<long long>(f.record.level) - target); };
    std::sort(rows.begin(), rows.end(), [&](const StoredFighter& a, const StoredFighter& b) {
        auto da = distance(a), db = distance(b);
        if (da != db) return da < db;
        if (a.activeAt != b.activeAt) return a.activeAt > b.activeAt;
        return a.id < b.id;
    });
    // Cut only after sorting, so the rows dropped are the farthest ones.
    if (rows.size() > limit) rows.resize(limit);
}

std::unique_ptr<RegistryStore> openStore(const std::string& url, const RegistryStore::LogSink& log, std::string& error) {
    if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0) return PgStore::open(url, log, error);
    // Takes off the seven characters of "sqlite:"; other text is used whole as the path, and a
    // bare "sqlite:" ends in the error below.
    std::string path = url.rfind("sqlite:", 0) == 0 ? url.substr(7) : url;
    if (path.empty()) {
        error = "the database path is empty";
        return nullptr;
    }
    return SqliteStore::open(path, log, error);
}

}  // namespace vk::registry
