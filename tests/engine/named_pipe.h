#pragma once
// A named pipe put where a content file belongs. A loader that opens it and
// waits for a writer (the hang this guards against) is let go: the pipe's
// writer side opens as soon as a reader waits and closes at once, so the
// loader reads an empty file and the test fails on what it logged instead of
// hanging.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

namespace vktest {

class NamedPipe {
public:
    explicit NamedPipe(std::filesystem::path path) : path_(std::move(path)) {
        std::error_code ec;
        std::filesystem::remove(path_, ec);
        made_ = ::mkfifo(path_.c_str(), 0600) == 0;
        if (made_) writer_ = std::thread([this] { releaseWaitingReaders(); });
    }
    ~NamedPipe() {
        done_ = true;
        if (writer_.joinable()) writer_.join();
        std::error_code ec;
        std::filesystem::remove(path_, ec);
    }
    NamedPipe(const NamedPipe&) = delete;
    NamedPipe& operator=(const NamedPipe&) = delete;

    bool made() const { return made_; }

private:
    void releaseWaitingReaders() {
        while (!done_) {
            // Opening the write side without waiting succeeds only while a reader has it open.
            const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) ::close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    std::filesystem::path path_;
    bool made_ = false;
    std::atomic<bool> done_{false};
    std::thread writer_;
};

}  // namespace vktest
