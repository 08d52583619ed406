#pragma once
// A named pipe put where one of the player's files belongs, with its read
// side held open by the test. A writer that opens it as if it were a file
// (the freeze this guards against: with no reader, the open waits for good)
// then neither waits nor fails: its bytes go into the pipe, where
// bytesWritten() finds them and the test fails on that instead of hanging.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace vk::test {

class PipeReader {
public:
    explicit PipeReader(std::filesystem::path path) : path_(std::move(path)) {
        std::error_code ec;
        std::filesystem::remove(path_, ec);
        if (::mkfifo(path_.c_str(), 0600) == 0) fd_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    }
    ~PipeReader() {
        if (fd_ >= 0) ::close(fd_);
        std::error_code ec;
        std::filesystem::remove(path_, ec);
    }
    PipeReader(const PipeReader&) = delete;
    PipeReader& operator=(const PipeReader&) = delete;

    bool made() const { return fd_ >= 0; }
    // Everything written into the pipe so far.
    size_t bytesWritten() {
        char buf[4096];
        for (ssize_t n; fd_ >= 0 && (n = ::read(fd_, buf, sizeof buf)) > 0;) got_ += static_cast<size_t>(n);
        return got_;
    }
    // Whether the pipe is still there, not replaced by a file.
    bool stillAPipe() const {
        struct stat st {};
        return ::lstat(path_.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
    }

private:
    std::filesystem::path path_;
    int fd_ = -1;
    size_t got_ = 0;
};

}  // namespace vk::test
