/*
 * Writes time-stamped lines to a log file, echoes them to stderr if asked and keeps the latest in
 * memory for contains(). The entry points lock mutex_ and then call writeToFile() and rotate(),
 * which rely on the lock being held and take none themselves. fileBytes_ follows the file's size,
 * so a full file is replaced between two lines and not inside one. Without an open file, line()
 * still echoes and remembers.
 */
#include "platform/log.h"

#include <chrono>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>

namespace vk {

namespace {
// "2026-12-24 18:03:07.250": local time, to the millisecond.
std::string stamp() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[48];
    size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    // strftime returned the length it wrote, so the milliseconds follow the seconds directly,
    // padded to three digits: 7 becomes ".007".
    std::snprintf(buf + n, sizeof buf - n, ".%03d", static_cast<int>(ms));
    return buf;
}

// "2026-12-24 18:03:07 +0100": the date of a run, with its time zone.
std::string dateWithZone() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S %z", &tm);
    return buf;
}
}  // namespace

Log::~Log() {
    if (file_) std::fclose(file_);
}

void Log::openFile(const std::string& path, uint64_t rotateBytes) {
    std::lock_guard lock(mutex_);
    if (file_) std::fclose(file_);
    file_ = nullptr;
    path_ = path;
    rotateBytes_ = rotateBytes > 0 ? rotateBytes : kRotateBytes;
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    // A file that does not exist yet makes file_size fail and counts as empty.
    fileBytes_ = ec ? 0 : static_cast<uint64_t>(size);
    if (fileBytes_ >= rotateBytes_) {
        rotate();
        return;
    }
    file_ = std::fopen(path.c_str(), "a");
    if (!file_) std::fprintf(stderr, "cannot write the log file %s: %s\n", path.c_str(), std::strerror(errno));
}

// The full file becomes <file>.1 and a fresh one is begun. When the rename
// fails the file is still begun afresh rather than growing without end.
void Log::rotate() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    std::error_code ec;
    std::filesystem::rename(path_, path_ + ".1", ec);
    // After a successful rename nothing is left at path_ and "a" creates it; after a failed one
    // "w" empties the old file.
    file_ = std::fopen(path_.c_str(), ec ? "w" : "a");
    fileBytes_ = 0;
    if (!file_) std::fprintf(stderr, "cannot write the log file %s: %s\n", path_.c_str(), std::strerror(errno));
}

void Log::writeToFile(std::string_view text) {
    if (!file_) return;
    // Checked before the write, so the last line may carry a file past the limit.
    if (fileBytes_ >= rotateBytes_) {
        rotate();
        if (!file_) return;
    }
    const std::string head = stamp() + " ";
    std::fwrite(head.data(), 1, head.size(), file_);
    std::fwrite(text.data(), 1, text.size(), file_);
    std::fputc('\n', file_);
    std::fflush(file_);
    fileBytes_ += head.size() + text.size() + 1;
}

void Log::startRun(std::string_view what) {
    std::lock_guard lock(mutex_);
    writeToFile("==== run started " + dateWithZone() + ": " + std::string(what));
}

void Log::line(std::string_view text) {
    std::lock_guard lock(mutex_);
    if (echo_) {
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fputc('\n', stderr);
    }
    writeToFile(text);
    // The bare text is kept, without the time stamp, so contains() searches what callers passed
    // in; fileOnly() leaves this list alone.
    recent_.emplace_back(text);
    if (recent_.size() > kRecent) recent_.pop_front();
}

void Log::fileOnly(std::string_view text) {
    std::lock_guard lock(mutex_);
    writeToFile(text);
}

bool Log::contains(std::string_view fragment) const {
    std::lock_guard lock(mutex_);
    for (auto& l : recent_)
        if (l.find(fragment) != std::string::npos) return true;
    return false;
}

}  // namespace vk
