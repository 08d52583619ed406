/*
 * Keeps one candidate list per target level under a single mutex, and numbers the writes so that a
 * list read while one went on can be refused. A caller told to refresh takes writes(), reads the
 * store and passes that number to put(). It must finish with put() or abandon(), or the slot stays
 * marked as refreshing.
 */
#include "registry/list_cache.h"

#include <cstdlib>

namespace vk::registry {

std::shared_ptr<const ListCandidates> ListCache::find(int target, std::int64_t now, bool& refresh) {
    std::lock_guard lock(mutex_);
    refresh = true;
    auto it = entries_.find(target);
    if (it == entries_.end() || !it->second.entry) return nullptr;
    Slot& slot = it->second;
    const std::int64_t age = now - slot.entry->madeAt;
    // Made "in the future" by a clock that stepped back, or long out of date.
    if (age < 0 || age >= 2 * lifetimeMs_) {
        entries_.erase(it);
        return nullptr;
    }
    // With a lifetime of 1000 ms, ages 0 to 999 are served as they are, 1000 to 1999 send one
    // caller to refresh, and 2000 drops the entry.
    if (age < lifetimeMs_ || slot.refreshing) {
        refresh = false;
        return slot.entry;
    }
    slot.refreshing = true;
    return nullptr;
}

void ListCache::abandon(int target) {
    std::lock_guard lock(mutex_);
    if (auto it = entries_.find(target); it != entries_.end()) it->second.refreshing = false;
}

std::uint64_t ListCache::writes() {
    std::lock_guard lock(mutex_);
    return seq_;
}

void ListCache::put(std::shared_ptr<const ListCandidates> entry, std::uint64_t writesBefore) {
    std::lock_guard lock(mutex_);
    // Writes since the read began: too many to tell, or one that reaches it.
    auto dropped = [&] {
        if (auto it = entries_.find(entry->target); it != entries_.end()) it->second.refreshing = false;
    };
    // The ring remembers the last 256 writes; with more than that since the read, some can no
    // longer be checked.
    if (seq_ - writesBefore > recent_.size() || writesBefore < clearedAt_) return dropped();
    for (std::uint64_t s = writesBefore + 1; s <= seq_; ++s) {
        const Write& w = recent_[s % recent_.size()];
        if (w.seq != s || reaches(*entry, w.before) || reaches(*entry, w.after)) return dropped();
    }
    if (entries_.size() >= maxEntries_) entries_.clear();
    const int target = entry->target;
    entries_[target] = Slot{std::move(entry), false};
}

void ListCache::wrote(int before, int after) {
    std::lock_guard lock(mutex_);
    ++seq_;
    recent_[seq_ % recent_.size()] = Write{seq_, before, after};
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (reaches(*it->second.entry, before) || reaches(*it->second.entry, after))
            it = entries_.erase(it);
        else
            ++it;
    }
}

void ListCache::clear() {
    std::lock_guard lock(mutex_);
    // Clearing takes a number too, so put() refuses lists whose read began before it.
    clearedAt_ = ++seq_;
    entries_.clear();
}

}  // namespace vk::registry
