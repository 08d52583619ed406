#pragma once
// The list's candidates for each target level, for a second or two: what
// the list offers changes slowly, and reading and writing out the same 66
// nearest fighters for every device that asks is most of a list's cost.
// Each candidate is kept as its record's JSON text around the one member
// that differs per reply (`player_name`, the offer sealed for the asking
// device at the time it asks), with its owner, so a list still leaves out
// the caller's own fighters.
//
// A write of this process that moves a fighter (an own upload, a reported
// result) drops at once every entry whose levels it reaches, so a player
// who lists again right after a match sees the record as it now is; a list
// read while such a write went on is not kept. Writes of other processes
// on a shared database show within two lifetimes.
#include <array>
#include <climits>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace vk::registry {

struct ListCandidate {
    std::int64_t id = 0;
    std::string owner;
    std::string head;  // the record's JSON up to the opening quote of player_name's value
    std::string tail;  // from the closing quote on
};

struct ListCandidates {
    std::int64_t madeAt = 0;
    int target = 0;
    // The farthest level distance among the rows, or INT_MAX when they are
    // every fighter there is: a write within it can change the rows.
    int reach = INT_MAX;
    std::vector<ListCandidate> rows;
};

class ListCache {
public:
    explicit ListCache(std::int64_t lifetimeMs, std::size_t maxEntries = 512)
        : lifetimeMs_(lifetimeMs), maxEntries_(maxEntries) {}

    bool enabled() const { return lifetimeMs_ > 0; }
    // The entry for `target`. Past its lifetime (and up to twice that) the
    // old entry is still given to every caller but one, which gets
    // `refresh` set and makes the new one (put, or abandon when the store
    // failed): a level's candidates are read once a lifetime, not by every
    // request that finds them out of date at once. Null when there is
    // nothing to give (then `refresh` is set too).
    std::shared_ptr<const ListCandidates> find(int target, std::int64_t now, bool& refresh);
    void abandon(int target);
    // The count of writes so far: taken before reading the store, given
    // back to put(), which keeps the entry only if no write since reached it.
    std::uint64_t writes();
    void put(std::shared_ptr<const ListCandidates> entry, std::uint64_t writesBefore);
    // A fighter's shown level went from `before` to `after`.
    void wrote(int before, int after);
    void clear();

private:
    static bool reaches(const ListCandidates& c, int level) {
        return c.reach == INT_MAX || std::llabs(static_cast<long long>(level) - c.target) <= c.reach;
    }
    struct Write {
        std::uint64_t seq = 0;
        int before = 0, after = 0;
    };

    std::int64_t lifetimeMs_;
    std::size_t maxEntries_;
    std::mutex mutex_;
    struct Slot {
        std::shared_ptr<const ListCandidates> entry;
        bool refreshing = false;
    };
    std::unordered_map<int, Slot> entries_;
    std::array<Write, 256> recent_{};
    std::uint64_t seq_ = 0;
    std::uint64_t clearedAt_ = 0;
};

}  // namespace vk::registry
