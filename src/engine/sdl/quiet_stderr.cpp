/*
 * Points file descriptor 2 at a temporary file with dup and dup2, until finish restores it and
 * reads the file back; the destructor calls finish, so the descriptor returns even if the caller
 * did not.
 */
#include "engine/sdl/quiet_stderr.h"

#include <unistd.h>

#include "platform/log.h"

namespace vk::sdl {

QuietStderr::QuietStderr() {
    std::fflush(stderr);
    // A file, not a pipe: a library that prints a lot must never block on it.
    held_ = std::tmpfile();
    if (!held_) return;
    saved_ = ::dup(STDERR_FILENO);
    if (saved_ < 0 || ::dup2(::fileno(held_), STDERR_FILENO) < 0) {
        if (saved_ >= 0) ::close(saved_);
        saved_ = -1;
        std::fclose(held_);
        held_ = nullptr;
    }
}

QuietStderr::~QuietStderr() { finish(); }

std::string QuietStderr::finish() {
    // saved_ is -1 after a failed setup or an earlier finish, so such a call touches no
    // descriptor.
    if (saved_ < 0) return {};
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    saved_ = -1;
    std::string text;
    std::rewind(held_);
    char buf[4096];
    for (size_t n; text.size() < 64 * 1024 && (n = std::fread(buf, 1, sizeof buf, held_)) > 0;) text.append(buf, n);
    std::fclose(held_);
    held_ = nullptr;
    return text;
}

void keepInLogFile(Log& log, const std::string& source, const std::string& held) {
    size_t start = 0;
    while (start < held.size()) {
        size_t end = held.find('\n', start);
        if (end == std::string::npos) end = held.size();
        // Empty lines are dropped; text after the last newline still counts as a line.
        if (end > start) log.fileOnly(source + ": " + held.substr(start, end - start));
        start = end + 1;
    }
}

}  // namespace vk::sdl
