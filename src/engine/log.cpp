#include "platform/log.h"

#include <cerrno>
#include <cstring>

namespace vk {

Log::~Log() {
    if (file_) std::fclose(file_);
}

void Log::openFile(const std::string& path) {
    std::lock_guard lock(mutex_);
    if (file_) std::fclose(file_);
    file_ = std::fopen(path.c_str(), "a");
    if (!file_) std::fprintf(stderr, "cannot write the log file %s: %s\n", path.c_str(), std::strerror(errno));
}

void Log::line(std::string_view text) {
    std::lock_guard lock(mutex_);
    if (echo_) {
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fputc('\n', stderr);
    }
    if (file_) {
        std::fwrite(text.data(), 1, text.size(), file_);
        std::fputc('\n', file_);
        std::fflush(file_);
    }
    recent_.emplace_back(text);
    if (recent_.size() > kRecent) recent_.pop_front();
}

bool Log::contains(std::string_view fragment) const {
    std::lock_guard lock(mutex_);
    for (auto& l : recent_)
        if (l.find(fragment) != std::string::npos) return true;
    return false;
}

}  // namespace vk
