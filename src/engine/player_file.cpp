/*
 * Replaces and appends to the player's files without leaving one half written or writing into
 * something that is not a regular file. A replacement goes to a temporary file in the same folder,
 * is synced, and then takes the target's name in one rename, so any failure before that leaves the
 * old file as it was. Appending opens the file in place and checks what was really opened.
 * Temporary files that an ended run left behind are recognised by their names and removed once
 * they are old enough.
 */
#include "platform/player_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/log.h"

namespace vk {

namespace fs = std::filesystem;

namespace {

const char* kindOf(mode_t m) {
    if (S_ISDIR(m)) return "a folder";
    if (S_ISFIFO(m)) return "a named pipe";
    if (S_ISCHR(m)) return "a character device";
    if (S_ISBLK(m)) return "a block device";
    if (S_ISSOCK(m)) return "a socket";
    return "not a plain file";
}

std::string kindWhy(mode_t m) { return std::string("is ") + kindOf(m) + ", not a regular file"; }

std::string errnoWhy(const char* what, int err) { return std::string(what) + ": " + std::strerror(err); }

// Six letters for a temporary name: not a secret, only unlikely to meet
// another writer's (two copies of the game, or two files of one folder).
std::string sixLetters() {
    static std::atomic<uint64_t> counter{0};
    // Time and process id tell two running copies apart; the counter tells apart two calls within
    // one clock tick.
    uint64_t x = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                 (static_cast<uint64_t>(::getpid()) << 40) ^ (counter.fetch_add(1) * 0x9E3779B97F4A7C15ull);
    // splitmix64's finaliser spreads the bits over all six letters.
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    x ^= x >> 31;
    static const char* letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string out;
    // Six digits in base 62, lowest first.
    for (int i = 0; i < 6; ++i, x /= 62) out.push_back(letters[x % 62]);
    return out;
}

// write may take fewer bytes than asked, so it goes on from where the last call stopped, and a
// signal only means trying again. On false, errno still holds the reason for the caller.
bool writeAll(int fd, const char* p, size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

}  // namespace

// An empty result means a regular file or nothing that can be seen. stat follows links, so a link
// is judged by what it points to.
std::string notRegularFile(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};  // nothing there (or nothing we may look at: the write says)
    return S_ISREG(st.st_mode) ? std::string() : kindWhy(st.st_mode);
}

bool writePlayerFile(const std::string& path, std::string_view bytes, std::string& why) {
    std::error_code ec;
    fs::path target(path);
    // A link stays a link: the file it names is the one replaced.
    if (fs::is_symlink(target, ec)) {
        fs::path real = fs::canonical(target, ec);
        if (!ec) target = real;
    }
    struct stat st {};
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        why = kindWhy(st.st_mode);
        return false;
    }
    // A bare file name has no parent, so the current folder stands in. The temporary file has to
    // be beside the target because rename does not cross file systems.
    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const std::string name = target.filename().string();
    // O_EXCL: a fresh file of our own, never whatever was put at that name.
    std::string tmp;
    int fd = -1;
    for (int attempt = 0; attempt < 20 && fd < 0; ++attempt) {
        // For bindings.json this gives a name such as .bindings.json.aB3xY9.tmp, a form
        // isOwnTempName recognises later.
        tmp = (dir / ("." + name + "." + sixLetters() + ".tmp")).string();
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
        // Only a name already taken is worth another try; other errors are reported at once.
        if (fd < 0 && errno != EEXIST) {
            why = errnoWhy("cannot be written", errno);
            return false;
        }
    }
    if (fd < 0) {
        why = "cannot be written: no free temporary name beside it";
        return false;
    }
    if (exists) (void)::fchmod(fd, st.st_mode & 07777);  // the player's own choice of who may read it
    // Synced before the rename; otherwise a crash could leave the target's name on a file whose
    // contents never reached the disk.
    bool ok = writeAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    // Saved now, because the close below may overwrite errno.
    int err = errno;
    // A close error counts only if all went well before it, so the first failure is the one
    // reported.
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && ::rename(tmp.c_str(), target.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        why = errnoWhy("cannot be written", err);
        return false;
    }
    // The rename itself lasts once the folder is on disk.
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened or synced is no failure: the new file is already in place.
    if (dfd >= 0) {
        (void)::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

// Returns a descriptor the caller must close, or -1 with the reason in `why`. The file is created
// if missing.
int openPlayerFileToAppend(const std::string& path, std::string& why) {
    if (std::string what = notRegularFile(path); !what.empty()) {
        why = what;
        return -1;
    }
    // O_NONBLOCK: a pipe swapped in since the look above must not make the
    // open wait for a reader (it fails with ENXIO instead).
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (fd < 0) {
        why = errno == ENXIO ? kindWhy(S_IFIFO) : errnoWhy("cannot be opened", errno);
        return -1;
    }
    struct stat st {};
    // Looks at the open descriptor, not the path, so the answer is about the file that will be
    // written to.
    if (::fstat(fd, &st) != 0) {
        why = errnoWhy("cannot be examined", errno);
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        why = kindWhy(st.st_mode);
        ::close(fd);
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    // Non-blocking was wanted for the open alone; later writes wait as usual. F_SETFL sets the
    // flags as a whole, so the others are read first and kept.
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

bool isOwnTempName(std::string_view name) {
    if (name == "bindings.json.tmp" || name == "device-id.tmp") return true;  // before the names below
    // The dot and .tmp make five characters, so a longer name has something between them.
    return name.size() > 5 && name.front() == '.' && name.ends_with(".tmp") && name.find('/') == std::string_view::npos;
}

size_t removeStaleTempFiles(const std::vector<std::string>& folders, Log& log, std::chrono::seconds age) {
    // Anything changed since the cutoff stays, as another running copy may still be writing it.
    const auto cutoff = fs::file_time_type::clock::now() - age;
    std::vector<std::string> removed, stuck;
    for (const std::string& folder : folders) {
        std::error_code ec;
        // A folder that is missing or fails midway ends its own walk only; the next one is still
        // visited.
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code e2;
            // is_regular_file follows links, so links are ruled out separately.
            if (!isOwnTempName(it->path().filename().string()) || !it->is_regular_file(e2) || it->is_symlink(e2))
                continue;
            const auto when = it->last_write_time(e2);
            if (e2 || when > cutoff) continue;
            if (fs::remove(it->path(), e2))
                removed.push_back(it->path().string());
            else
                stuck.push_back(it->path().string() + " (" + e2.message() + ")");
        }
    }
    // Names at most three: five files read as "a, b, c and 2 more".
    auto listed = [](const std::vector<std::string>& names) {
        std::string out;
        for (size_t i = 0; i < names.size() && i < 3; ++i) out += (i ? ", " : "") + names[i];
        if (names.size() > 3) out += " and " + std::to_string(names.size() - 3) + " more";
        return out;
    };
    if (!removed.empty())
        log.line("removed " + std::to_string(removed.size()) + " temporary file" + (removed.size() == 1 ? "" : "s") +
                 " that a run ended while writing left behind: " + listed(removed));
    if (!stuck.empty()) log.line("could not remove temporary files left behind: " + listed(stuck));
    return removed.size();
}

}  // namespace vk
