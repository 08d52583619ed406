#include "platform/content_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vk {

namespace {

const char* kindOf(mode_t m) {
    if (S_ISDIR(m)) return "a folder";
    if (S_ISFIFO(m)) return "a named pipe";
    if (S_ISCHR(m)) return "a character device";
    if (S_ISBLK(m)) return "a block device";
    if (S_ISSOCK(m)) return "a socket";
    return "not a plain file";
}

// Sorts out what `st` is; fills `out` and returns false unless it is a
// regular file within the cap.
bool acceptable(const struct stat& st, size_t cap, ContentFile& out) {
    if (!S_ISREG(st.st_mode)) {
        out.status = ContentFileStatus::NotRegular;
        out.why = std::string("is ") + kindOf(st.st_mode) + ", not a regular file";
        return false;
    }
    if (static_cast<unsigned long long>(st.st_size) > cap) {
        out.status = ContentFileStatus::TooLarge;
        out.why = "is " + std::to_string(st.st_size) + " bytes, more than the " + std::to_string(cap) +
                  " a content file may hold";
        return false;
    }
    return true;
}

ContentFile failure(ContentFileStatus s, std::string why) {
    ContentFile f;
    f.status = s;
    f.why = std::move(why);
    return f;
}

ContentFile openFailure(int err) {
    if (err == ENOENT || err == ENOTDIR) return failure(ContentFileStatus::Missing, "is missing");
    return failure(ContentFileStatus::Unreadable, std::string("cannot be opened: ") + std::strerror(err));
}

}  // namespace

ContentFile readContentFile(const std::string& path, size_t cap) {
    // O_NONBLOCK: opening a named pipe must not wait for a writer. What was
    // opened is then checked through the descriptor, so nothing can be
    // swapped in between the check and the read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return openFailure(errno);
    ContentFile out;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        out = failure(ContentFileStatus::Unreadable, std::string("cannot be examined: ") + std::strerror(errno));
    } else if (acceptable(st, cap, out)) {
        // Read to the end, but never past the cap: the file may grow while it is read.
        std::string bytes;
        bytes.reserve(static_cast<size_t>(st.st_size));
        char buf[64 * 1024];
        out.status = ContentFileStatus::Ok;
        for (;;) {
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                out = failure(ContentFileStatus::Unreadable, std::string("cannot be read: ") + std::strerror(errno));
                break;
            }
            if (n == 0) break;
            if (bytes.size() + static_cast<size_t>(n) > cap) {
                out = failure(ContentFileStatus::TooLarge,
                              "holds more than the " + std::to_string(cap) + " bytes a content file may hold");
                break;
            }
            bytes.append(buf, static_cast<size_t>(n));
        }
        if (out.ok()) out.bytes = std::move(bytes);
    }
    ::close(fd);
    return out;
}

bool contentFileUsable(const std::string& path, std::string& why, size_t cap) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        why = openFailure(errno).why;
        return false;
    }
    ContentFile f;
    if (!acceptable(st, cap, f)) {
        why = f.why;
        return false;
    }
    return true;
}

}  // namespace vk
