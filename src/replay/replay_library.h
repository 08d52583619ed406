#pragma once
// The replays in the data folder: <data folder>/replays/*.vkr, the last 50
// fights (older ones are removed as new ones come), and replays/kept/,
// where "keep" moves a replay so that it is never rotated out. A finished
// fight is written on a worker thread (a temporary file renamed into
// place), so the frame that ends a fight never waits for the disk.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "replay/replay_file.h"

namespace vk {

class Log;

struct ReplayEntry {
    std::string path;
    std::string name;  // the file name
    bool kept = false;
    bool readable = false;
    std::string problem;  // why it cannot be read
    ReplayHeader header;
};

class ReplayLibrary {
public:
    static constexpr size_t kKeepLast = 50;

    // How a replay's bytes reach the disk, on the worker: writePlayerFile
    // (a temporary file renamed into place). Tests put a slow disk here.
    using Writer = std::function<bool(const std::string& path, std::string_view bytes, std::string& why)>;

    // An empty folder: a library that keeps nothing (tests, tools).
    ReplayLibrary(std::string folder, Log& log, size_t keepLast = kKeepLast, Writer writer = {});
    ~ReplayLibrary();  // writes what is still waiting
    ReplayLibrary(const ReplayLibrary&) = delete;
    ReplayLibrary& operator=(const ReplayLibrary&) = delete;

    bool enabled() const { return !folder_.empty(); }
    const std::string& folder() const { return folder_; }
    std::string keptFolder() const { return folder_ + "/kept"; }

    // Encodes now, writes on the worker, then rotates.
    void save(const ReplayFile& r);
    // Waits until every save so far is on disk.
    void flush();
    // Path of the last replay written (empty before the first).
    std::string lastSaved() const;

    // Newest first, kept ones among them (by date).
    std::vector<ReplayEntry> list() const;
    // Moves a replay into kept/ (never rotated out); false with the reason.
    bool keep(const std::string& path, std::string* why = nullptr);
    bool remove(const std::string& path, std::string* why = nullptr);

private:
    struct Job {
        std::vector<uint8_t> bytes;
        int64_t date;
    };
    void work();
    void write(const Job& job);
    void rotate();
    bool inside(const std::string& path) const;

    std::string folder_;
    Log& log_;
    size_t keepLast_;
    Writer writer_;
    // The queue, lastSaved_, and the folder's names: the pick of a new one,
    // the rotation, keep, remove and list. A replay's bytes go to disk
    // without it.
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<Job> queue_;
    bool stop_ = false;
    int busy_ = 0;
    std::string lastSaved_;
    bool writeTroubleSaid_ = false;  // the worker's: a replay that cannot be saved is said once, until one is
    std::thread worker_;
};

}  // namespace vk
