#pragma once
// Plain text log lines, no levels: to standard error and to the log file in
// the data folder. The last lines are also kept in memory so tests (and the
// on-screen console) can read what was said. Lines may come from a worker
// thread (the link host's accept): writing a line takes a lock; reading the
// recent lines is for the main thread.
//
// In the file each line starts with its local date and time, and each run
// starts with a marker line (see startRun), so a player's report shows what
// happened when and in which run. Standard error and the in-memory lines
// carry the text alone. The file is rotated once it reaches a size: the full
// one is kept as <file>.1 (replacing an older one) and a fresh one begun.
// The times are the wall clock's: the log is not gameplay.
#include <cstdint>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>

namespace vk {

class Log {
public:
    static constexpr uint64_t kRotateBytes = 1024 * 1024;

    Log() = default;
    ~Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    // Opens (appends to) the log file, rotating it first when it is already
    // `rotateBytes` long; a failure is said once on stderr and logging goes
    // on without the file.
    void openFile(const std::string& path, uint64_t rotateBytes = kRotateBytes);
    // Writes the marker that starts a run in the file: the date with its
    // time zone, then `what` (the program, its version and its flags).
    void startRun(std::string_view what);
    void setEcho(bool toStderr) { echo_ = toStderr; }

    void line(std::string_view text);
    // A line for the file alone: details for a bug report (what a library
    // printed, say) that would only clutter the terminal.
    void fileOnly(std::string_view text);

    // A copy, taken under the lock: worker threads (the network, the
    // embedded registry) write lines while tests read them.
    std::deque<std::string> recent() const {
        std::lock_guard lock(mutex_);
        return recent_;
    }
    bool contains(std::string_view fragment) const;
    void clearRecent() {
        std::lock_guard lock(mutex_);
        recent_.clear();
    }

private:
    void writeToFile(std::string_view text);
    void rotate();

    mutable std::mutex mutex_;
    std::FILE* file_ = nullptr;
    std::string path_;
    uint64_t rotateBytes_ = kRotateBytes;
    uint64_t fileBytes_ = 0;
    bool echo_ = true;
    std::deque<std::string> recent_;
    static constexpr size_t kRecent = 512;
};

}  // namespace vk
