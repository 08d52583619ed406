#pragma once
// Plain text log lines, no levels: to standard error and to the log file in
// the data folder. The last lines are also kept in memory so tests (and the
// on-screen console) can read what was said. Lines may come from a worker
// thread (the link host's accept): writing a line takes a lock; reading the
// recent lines is for the main thread.
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>

namespace vk {

class Log {
public:
    Log() = default;
    ~Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    // Opens (appends to) the log file; a failure is said once on stderr and
    // logging goes on without the file.
    void openFile(const std::string& path);
    void setEcho(bool toStderr) { echo_ = toStderr; }

    void line(std::string_view text);

    const std::deque<std::string>& recent() const { return recent_; }
    bool contains(std::string_view fragment) const;
    void clearRecent() {
        std::lock_guard lock(mutex_);
        recent_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::FILE* file_ = nullptr;
    bool echo_ = true;
    std::deque<std::string> recent_;
    static constexpr size_t kRecent = 512;
};

}  // namespace vk
