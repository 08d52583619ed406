#pragma once
// Where the registry keeps players and fighters. Two backends implement it:
// SQLite (one file, the default and the embedded one) and PostgreSQL (one
// database shared by several service processes). Nothing that matters lives
// in the process between calls, so any process may serve any request.
//
// The writes that depend on what is stored (an own upload is checked against
// the fighter's stored values, a reported result against the record and the
// reporter's earlier reports) take the decision inside the store's write
// transaction, through a callback, so two processes racing on one fighter
// cannot both pass the check against the same old values.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "registry/fighter_record.h"

namespace vk::registry {

enum class StoreStatus {
    Ok,
    NotFound,  // no such fighter
    Refused,   // the decision said no, or an earlier report covers this offer
    Failed,    // the database failed; the reason went to the store's log
};

class RegistryStore {
public:
    using LogSink = std::function<void(const std::string&)>;
    virtual ~RegistryStore() = default;

    virtual std::string backendName() const = 0;

    // The server's secret key: the one already stored, else `candidate`,
    // which is stored (the first process to start wins the race).
    virtual std::optional<std::string> secret(const std::string& candidate) = 0;

    // Stores the house fighters under `owner`, once in the life of the
    // database: later calls (other processes, restarts) do nothing.
    // Returns false only on a database failure.
    virtual bool seedOnce(const std::string& owner, const std::vector<FighterRecord>& fighters, std::int64_t now) = 0;

    // Registers (or re-registers, with a new alias) a player.
    virtual StoreStatus registerPlayer(const std::string& owner, const std::string& alias, std::int64_t now) = 0;

    // The owner's upload of one of its fighters, keyed by (owner, fighter
    // name), replacing the earlier upload (both the shown record and the
    // owner's own copy; the shown counters keep the higher of the stored and
    // the uploaded totals, so a result reported while the owner played is
    // not lost). `accept` sees what is stored (null for a first
    // upload) and decides. An unknown owner is registered with the upload's
    // alias.
    using OwnDecision = std::function<bool(const StoredFighter* stored)>;
    virtual StoreStatus writeOwnFighter(const std::string& owner, const FighterRecord& upload, std::int64_t now,
                                        const OwnDecision& accept) = 0;

    // A match result reported on fighter `fighterId` by `reporter`, from an
    // offer made at `offeredAt`. Refused without asking `accept` when the
    // reporter's previous accepted report on this fighter is not older than
    // the offer (one report per match: a report uses up every earlier offer).
    // On success the progression values and counters are written (alias,
    // name and owner's activity stay) and the report time becomes `now`.
    using ReportDecision = std::function<bool(const StoredFighter& stored)>;
    virtual StoreStatus writeReportedResult(const std::string& reporter, std::int64_t fighterId, std::int64_t offeredAt,
                                            const FighterRecord& upload, std::int64_t now,
                                            const ReportDecision& accept) = 0;

    virtual StoreStatus fighter(const std::string& owner, const std::string& fighterName, StoredFighter& out) = 0;
    virtual StoreStatus fighterById(std::int64_t id, StoredFighter& out) = 0;

    // Up to `limit` fighters not owned by `caller`, closest level to the
    // caller's most recently uploaded fighter first (level 1 when it has
    // none), then the most recently active.
    virtual StoreStatus listOpponents(const std::string& caller, int limit, std::vector<StoredFighter>& out) = 0;

    // The two halves of listOpponents, for a list built from cached
    // candidates: the level a caller's list aims at (its most recently
    // uploaded fighter's, 1 when it has none), and up to `limit` fighters
    // closest to `target` in the list's order, of every owner but `exclude`
    // (empty: of everyone).
    virtual StoreStatus targetLevel(const std::string& caller, int& level) = 0;
    virtual StoreStatus nearest(int target, const std::string& exclude, int limit, std::vector<StoredFighter>& out) = 0;

    // A rate-limit window kept for every process on this database: admits
    // one request of `key` at `now` when fewer than `limit` were admitted in
    // the `windowMs` before it, and counts it. Empty when this store keeps
    // no shared windows (SQLite: one process, its memory is enough) or the
    // database failed.
    virtual std::optional<bool> takeRateSlot(const std::string& key, std::int64_t now, std::int64_t windowMs, int limit) {
        (void)key, (void)now, (void)windowMs, (void)limit;
        return std::nullopt;
    }
    virtual bool sharesRateLimits() const { return false; }
};

// Opens the store a `--db` text names: "postgresql://..." or "postgres://..."
// for PostgreSQL, "sqlite:PATH" or a plain path for SQLite.
std::unique_ptr<RegistryStore> openStore(const std::string& url, const RegistryStore::LogSink& log, std::string& error);

// Orders candidates for the list: closest level to `target`, then most
// recently active, then the older record first so equal rows keep one order.
// Both backends fetch the nearest rows above and below and merge them here.
void orderByCloseness(std::vector<StoredFighter>& rows, int target, std::size_t limit);

}  // namespace vk::registry
