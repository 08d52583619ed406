#include "registry/list_cache.h"

#include <cstdlib>

namespace vk::registry {

std::shared_ptr<const ListCandidates> ListCache::find(int target, std::int64_t now) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(target);
    if (it == entries_.end()) return nullptr;
    // Out of date, or made "in the future" by a clock that stepped back.
    if (now - it->second->madeAt >= lifetimeMs_ || now < it->second->madeAt) {
        entries_.erase(it);
        return nullptr;
    }
    return it->second;
}

std::uint64_t ListCache::writes() {
    std::lock_guard lock(mutex_);
    return seq_;
}

void ListCache::put(std::shared_ptr<const ListCandidates> entry, std::uint64_t writesBefore) {
    std::lock_guard lock(mutex_);
    // Writes since the read began: too many to tell, or one that reaches it.
    if (seq_ - writesBefore > recent_.size() || writesBefore < clearedAt_) return;
    for (std::uint64_t s = writesBefore + 1; s <= seq_; ++s) {
        const Write& w = recent_[s % recent_.size()];
        if (w.seq != s || reaches(*entry, w.before) || reaches(*entry, w.after)) return;
    }
    if (entries_.size() >= maxEntries_) entries_.clear();
    entries_[entry->target] = std::move(entry);
}

void ListCache::wrote(int before, int after) {
    std::lock_guard lock(mutex_);
    ++seq_;
    recent_[seq_ % recent_.size()] = Write{seq_, before, after};
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (reaches(*it->second, before) || reaches(*it->second, after))
            it = entries_.erase(it);
        else
            ++it;
    }
}

void ListCache::clear() {
    std::lock_guard lock(mutex_);
    clearedAt_ = ++seq_;
    entries_.clear();
}

}  // namespace vk::registry
