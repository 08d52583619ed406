/*
 * Writes finished fights to disk on a background thread and trims the folder to a set number of
 * them. save() encodes on the caller's thread and queues the bytes; work() takes one job at a
 * time, writes it under a name made from its date, then rotates the oldest files out. One mutex
 * guards the queue and is held while files are rotated, listed, kept or removed. The same
 * condition variable wakes the worker for new jobs and flush() for finished ones.
 */
#include "replay/replay_library.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "platform/log.h"
#include "platform/player_file.h"

namespace vk {

namespace fs = std::filesystem;

namespace {

constexpr const char* kExtension = ".vkr";
// The header is read alone for the list: a few hundred bytes in practice.
constexpr size_t kHeaderReadCap = 24 + 64 * 1024;

// Formats in UTC, so a daylight saving change cannot put a later fight before an earlier one. The
// fields have fixed width and run from year to second, which makes text order equal time order: 0
// gives 19700101-000000 and 86400 gives 19700102-000000.
std::string dateName(int64_t date) {
    const std::time_t t = static_cast<std::time_t>(date);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

bool isReplayName(const std::string& n) {
    return n.size() > 4 && n.compare(n.size() - 4, 4, kExtension) == 0 && n.find('/') == std::string::npos &&
           n[0] != '.';
}

std::vector<std::string> replayNames(const std::string& dir) {
    std::vector<std::string> out;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        // Its own error code: a failed look at one entry skips that entry, while an error in ec
        // would end the whole walk.
        std::error_code e2;
        if (!it->is_regular_file(e2)) continue;
        const std::string n = it->path().filename().string();
        if (isReplayName(n)) out.push_back(n);
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

ReplayLibrary::ReplayLibrary(std::string folder, Log& log, size_t keepLast, Writer writer)
    : folder_(std::move(folder)), log_(log), keepLast_(keepLast), writer_(writer ? std::move(writer) : writePlayerFile) {}

// The flag is set under the lock so the worker cannot miss it between testing its condition and
// going to sleep. The join comes after the lock is released, since the worker needs the lock to
// drain the queue.
ReplayLibrary::~ReplayLibrary() {
    {
        std::lock_guard<std::mutex> g(mutex_);
        stop_ = true;
    }
    cv_.notify_all();
    if (worker_.joinable()) worker_.join();
}

void ReplayLibrary::save(const ReplayFile& r) {
    if (!enabled()) return;
    // Encoded before the hand-over, so the worker holds its own bytes and does not touch the
    // caller's replay. A header with no date counts as 0.
    Job job{encodeReplay(r), r.header.getInt("date", 0)};
    {
        std::lock_guard<std::mutex> g(mutex_);
        queue_.push_back(std::move(job));
        if (!worker_.joinable()) worker_ = std::thread([this] { work(); });
    }
    cv_.notify_all();
}

void ReplayLibrary::flush() {
    std::unique_lock<std::mutex> g(mutex_);
    // An empty queue is not enough: work() pops a job before writing it, and busy_ covers that
    // gap.
    cv_.wait(g, [this] { return queue_.empty() && busy_ == 0; });
}

std::string ReplayLibrary::lastSaved() const {
    std::lock_guard<std::mutex> g(mutex_);
    return lastSaved_;
}

void ReplayLibrary::work() {
    std::unique_lock<std::mutex> g(mutex_);
    for (;;) {
        cv_.wait(g, [this] { return stop_ || !queue_.empty(); });
        if (queue_.empty()) return;  // stopping, and nothing left to write
        Job job = std::move(queue_.front());
        queue_.pop_front();
        ++busy_;
        g.unlock();
        write(job);
        g.lock();
        // Done while busy_ still counts this job, so flush() waits for the rotation too.
        rotate();
        --busy_;
        cv_.notify_all();
    }
}

void ReplayLibrary::write(const Job& job) {
    std::error_code ec;
    fs::create_directories(folder_, ec);
    if (ec) {
        log_.line("replay not saved: cannot make " + folder_ + ": " + ec.message());
        return;
    }
    // A name of its date, numbered when several fights end in one second
    // (the names sort by age, which the rotation goes by).
    // Only the pick and the result take the lock: the open, the write, the
    // sync and the rename are the slow part, and the main thread's save()
    // at a fight's end, list() and keep() must not wait on them. Nothing
    // else makes a name here (one worker writes), so the one picked stays
    // free until the rename.
    const std::string stem = dateName(job.date);
    std::string name;
    {
        std::lock_guard<std::mutex> g(mutex_);
        for (int n = 1; n < 10000 && name.empty(); ++n) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%s-%04d%s", stem.c_str(), n, kExtension);
            // The kept folder is checked as well, so a later keep() does not meet the same name
            // there. With date 0 and -0001 taken in either folder, the pick is
            // 19700101-000000-0002.vkr.
            if (!fs::exists(folder_ + "/" + buf, ec) && !fs::exists(keptFolder() + "/" + buf, ec)) name = buf;
        }
    }
    if (name.empty()) {
        log_.line("replay not saved: no free name for " + stem);
        return;
    }
    const std::string path = folder_ + "/" + name;
    std::string why;
    if (!writer_(path, std::string_view(reinterpret_cast<const char*>(job.bytes.data()), job.bytes.size()), why)) {
        // Said once: a full disk must not add a line per fight.
        if (!writeTroubleSaid_) log_.line("replay not saved: " + path + " " + why);
        writeTroubleSaid_ = true;
        return;
    }
    writeTroubleSaid_ = false;
    std::lock_guard<std::mutex> g(mutex_);
    lastSaved_ = path;
}

void ReplayLibrary::rotate() {
    // Called with the lock held. Kept replays live in kept/ and are never counted.
    std::vector<std::string> names = replayNames(folder_);
    // This test also keeps the unsigned subtraction below from wrapping. With 52 names and
    // keepLast_ at 50, extra is 2, and names[0] and names[1], the oldest, go.
    if (names.size() <= keepLast_) return;
    const size_t extra = names.size() - keepLast_;
    for (size_t i = 0; i < extra; ++i) {
        std::error_code ec;
        fs::remove(folder_ + "/" + names[i], ec);
        if (ec) log_.line("old replay not removed: " + names[i] + ": " + ec.message());
    }
}

std::vector<ReplayEntry> ReplayLibrary::list() const {
    std::vector<ReplayEntry> out;
    if (!enabled()) return out;
    std::lock_guard<std::mutex> g(mutex_);
    for (bool kept : {false, true}) {
        const std::string dir = kept ? keptFolder() : folder_;
        for (const std::string& n : replayNames(dir)) {
            ReplayEntry e;
            e.path = dir + "/" + n;
            e.name = n;
            e.kept = kept;
            std::ifstream f(e.path, std::ios::binary);
            std::vector<uint8_t> bytes(kHeaderReadCap);
            f.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            bytes.resize(static_cast<size_t>(std::max<std::streamsize>(0, f.gcount())));
            e.readable = decodeReplayHeader(bytes.data(), bytes.size(), e.header, e.problem);
            out.push_back(std::move(e));
        }
    }
    std::sort(out.begin(), out.end(), [](const ReplayEntry& a, const ReplayEntry& b) {
        // An entry whose header has no date counts as 0 and falls behind the dated ones. Equal
        // dates go by name, so -0002 comes before -0001.
        const int64_t da = a.header.getInt("date", 0), db = b.header.getInt("date", 0);
        if (da != db) return da > db;
        return a.name > b.name;
    });
    return out;
}

// Compares the parent folder as text and resolves nothing, so a path must spell folder_ or the
// kept folder exactly; a detour through .. is refused.
bool ReplayLibrary::inside(const std::string& path) const {
    const fs::path p(path);
    const std::string dir = p.parent_path().string();
    return isReplayName(p.filename().string()) && (dir == folder_ || dir == keptFolder());
}

bool ReplayLibrary::keep(const std::string& path, std::string* why) {
    auto fail = [&](const std::string& w) {
        if (why) *why = w;
        log_.line("replay not kept: " + w);
        return false;
    };
    if (!enabled() || !inside(path)) return fail(path + " is not one of the replays");
    std::lock_guard<std::mutex> g(mutex_);
    const fs::path p(path);
    if (p.parent_path().string() == keptFolder()) return true;  // kept already
    std::error_code ec;
    fs::create_directories(keptFolder(), ec);
    if (ec) return fail("cannot make " + keptFolder() + ": " + ec.message());
    const std::string to = keptFolder() + "/" + p.filename().string();
    // Checked because a POSIX rename silently replaces an existing target, which would lose the
    // replay already kept.
    if (fs::exists(to, ec)) return fail(to + " exists already");
    fs::rename(p, to, ec);
    if (ec) return fail(path + ": " + ec.message());
    return true;
}

bool ReplayLibrary::remove(const std::string& path, std::string* why) {
    auto fail = [&](const std::string& w) {
        if (why) *why = w;
        log_.line("replay not deleted: " + w);
        return false;
    };
    if (!enabled() || !inside(path)) return fail(path + " is not one of the replays");
    std::lock_guard<std::mutex> g(mutex_);
    std::error_code ec;
    // fs::remove returns false both for an error and for a file that was not there; ec tells the
    // two apart.
    if (!fs::remove(path, ec)) return fail(path + (ec ? ": " + ec.message() : std::string(": no such replay")));
    return true;
}

}  // namespace vk
