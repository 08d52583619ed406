/*
 * Turns messages into stamped lines for stderr and a file, and keeps the latest ones in memory for
 * contains(). Text is escaped on its way in, then say() echoes it, holds it until openFile() has
 * been called, or hands it to writeToFile(), which rotates the file when it is full. The usual
 * order is openFile(), then startRun(), which writes the run's marker and the held lines beneath
 * it. repeated() lets a burst of each kind through and folds the rest into a count that
 * sayQuietCounts() says later. The public methods that touch this state take mutex_ first; the
 * private helpers expect it to be held.
 */
#include "platform/log.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "platform/player_file.h"
#include "platform/text.h"

namespace vk {

namespace {
// "2026-12-24 18:03:07.250": local time, to the millisecond.
std::string stamp() {
    using namespace std::chrono;
    // One reading of the clock feeds both the seconds and the milliseconds, so the two parts
    // belong to the same moment.
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[48];
    size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    // Written over strftime's terminator at buf + n: 19 characters of date and time, then ".250",
    // make 23.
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

// Steady, so that a change of the wall clock neither stretches nor cuts the quiet periods measured
// with it.
double steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Characters that are printable but can make a line read as something
// else: the direction marks, embeddings, overrides and isolates (a name
// that shows its end first), and the line and paragraph separators.
bool misleading(char32_t cp) {
    return cp == 0x061C || cp == 0x200E || cp == 0x200F || (cp >= 0x202A && cp <= 0x202E) ||
           (cp >= 0x2066 && cp <= 0x2069) || cp == 0x2028 || cp == 0x2029;
}

void appendEscape(std::string& out, char32_t cp, bool asByte) {
    char buf[12];
    switch (cp) {
        case '\n': out += "\\n"; return;
        case '\r': out += "\\r"; return;
        case '\t': out += "\\t"; return;
        default: break;
    }
    if (asByte)
        std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned>(cp));
    else
        std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(cp));
    out += buf;
}
}  // namespace

// A comma goes in wherever the digits still to come are a multiple of three: 1234567 has 6 left at
// i = 1 and 3 left at i = 4, giving 1,234,567. The test i > 0 keeps 123456 from starting with a
// comma.
std::string groupedNumber(uint64_t n) {
    std::string digits = std::to_string(n);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
        out.push_back(digits[i]);
    }
    return out;
}

// maxBytes bounds the escaped text, and the note about the full length comes on top of it. With
// maxBytes 5, the seven bytes a, b, newline, c, d, e, f give ab\nc (5 bytes out), then " ... (7
// bytes in all)".
std::string escapeControls(std::string_view text, size_t maxBytes) {
    std::string out;
    out.reserve(std::min(text.size(), maxBytes) + 16);
    std::string piece;
    for (size_t i = 0; i < text.size();) {
        piece.clear();
        char32_t cp = 0;
        size_t n = utf8Decode(text, i, cp);
        if (n == 0) {
            appendEscape(piece, static_cast<unsigned char>(text[i]), true);  // broken UTF-8: the byte itself
            // Stepping over a single byte keeps the loop moving and lets decoding start again at
            // the next one.
            n = 1;
        } else if (cp < 0x20 || cp == 0x7F) {
            appendEscape(piece, cp, true);
        } else if ((cp >= 0x80 && cp <= 0x9F) || misleading(cp)) {
            appendEscape(piece, cp, false);
        } else {
            piece.assign(text.substr(i, n));
        }
        // Whole pieces are added or left out, so neither an escape nor a multi-byte character is
        // cut in half.
        if (out.size() + piece.size() > maxBytes)
            return out + " ... (" + groupedNumber(text.size()) + " bytes in all)";
        out += piece;
        i += n;
    }
    return out;
}

Log::Log() : clock_(steadySeconds) {}

Log::~Log() {
    std::lock_guard lock(mutex_);
    // Counts still waiting have no later call to bring them out, so they are said here, before the
    // file closes.
    sayQuietCounts(clock_(), true);
    if (file_) std::fclose(file_);
}

// An empty function brings the steady clock back, so clock_ can be called at any time. It is
// called with mutex_ held.
void Log::setClock(std::function<double()> secondsNow) {
    std::lock_guard lock(mutex_);
    clock_ = secondsNow ? std::move(secondsNow) : std::function<double()>(steadySeconds);
}

void Log::openFile(const std::string& path, uint64_t rotateBytes) {
    std::lock_guard lock(mutex_);
    if (file_) std::fclose(file_);
    file_ = nullptr;
    // Set whatever the outcome: from now on say() holds no more lines, even if the file cannot be
    // opened.
    opened_ = true;
    path_ = path;
    rotateBytes_ = rotateBytes > 0 ? rotateBytes : kRotateBytes;
    std::string why;
    if (std::string what = notRegularFile(path); !what.empty()) {
        why = what;
    } else {
        std::error_code ec;
        // A file that is not there yet gives an error here and counts as 0 bytes.
        const auto size = std::filesystem::file_size(path, ec);
        fileBytes_ = ec ? 0 : static_cast<uint64_t>(size);
        if (fileBytes_ >= rotateBytes_) {
            // rotate() opens the new file and reports its own failure, so nothing below may run
            // after it.
            rotate();
            return;
        }
        const int fd = openPlayerFileToAppend(path, why);
        if (fd >= 0) {
            // On success the stream owns fd and fclose() closes it; on failure fd is still ours to
            // close, after errno has been read.
            file_ = ::fdopen(fd, "a");
            if (!file_) {
                why = std::string("cannot be opened: ") + std::strerror(errno);
                ::close(fd);
            }
        }
    }
    if (!file_) {
        const std::string text = escapeControls("cannot write the log file " + path + ": " + why, kLineBytes);
        std::fprintf(stderr, "%s\n", text.c_str());
        held_.clear();
    }
}

// The full file becomes <file>.1 and a fresh one is begun, which says again
// which run it belongs to. When the rename fails the file is still begun
// afresh rather than growing without end.
void Log::rotate() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    std::error_code ec;
    // Replaces an older .1 file, so one earlier file is kept at most.
    std::filesystem::rename(path_, path_ + ".1", ec);
    if (ec) std::filesystem::remove(path_, ec);
    std::string why;
    const int fd = openPlayerFileToAppend(path_, why);
    if (fd >= 0) {
        file_ = ::fdopen(fd, "a");
        if (!file_) ::close(fd);
    }
    // Must come before the marker: writeMarker() goes through writeToFile(), which would see the
    // old size and rotate again.
    fileBytes_ = 0;
    if (!file_) {
        const std::string text = escapeControls("cannot write the log file " + path_ + ": " + why, kLineBytes);
        std::fprintf(stderr, "%s\n", text.c_str());
        return;
    }
    if (!runWhat_.empty()) writeMarker(true);
}

void Log::writeMarker(bool continued) {
    writeToFile("==== run started " + runDate_ + ": " + runWhat_ +
                    (continued ? " (continued from " + std::filesystem::path(path_).filename().string() + ".1)" : ""),
                stamp());
}

// The size is tested before the write, so a line is not split between two files and the last one
// may run past rotateBytes_.
void Log::writeToFile(std::string_view text, const std::string& when) {
    if (!file_) return;
    if (fileBytes_ >= rotateBytes_) {
        rotate();
        if (!file_) return;
    }
    std::fwrite(when.data(), 1, when.size(), file_);
    std::fputc(' ', file_);
    std::fwrite(text.data(), 1, text.size(), file_);
    std::fputc('\n', file_);
    // Each line is handed to the system at once, so a crash of the program does not take it along
    // in the stream's buffer.
    std::fflush(file_);
    // Stamp, space, text and newline: a 23-byte stamp with 10 bytes of text adds 35.
    fileBytes_ += when.size() + 1 + text.size() + 1;
}

// Held lines keep the stamp of the moment they were said. Without a file they stay held.
void Log::writeHeld() {
    if (!file_) return;
    std::vector<Held> held;
    held.swap(held_);
    for (const Held& h : held) writeToFile(h.text, h.stamp);
    if (heldDropped_ > 0)
        writeToFile("(" + groupedNumber(heldDropped_) + " more lines said before the log file opened are not here)",
                    stamp());
    heldDropped_ = 0;
}

void Log::startRun(std::string_view what) {
    std::lock_guard lock(mutex_);
    runDate_ = dateWithZone();
    runWhat_ = escapeControls(what, kLineBytes);
    // The marker goes first, so lines said before the file opened stand under the run they belong
    // to.
    writeMarker(false);
    writeHeld();
}

void Log::say(const std::string& text, bool toStderr) {
    if (toStderr && echo_) {
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fputc('\n', stderr);
    }
    if (!opened_) {
        // The earliest lines are kept; once kHeldLines are held, later ones are counted for
        // writeHeld() to mention.
        if (held_.size() < kHeldLines)
            held_.push_back({stamp(), text});
        else
            ++heldDropped_;
        return;
    }
    // Older lines go out before this one, which keeps the file in order even if startRun() has not
    // been called.
    if (!held_.empty()) writeHeld();
    writeToFile(text, stamp());
}

// Looks at each kind whose period has run out, or at all of them with all set. A kind with nothing
// kept is forgotten and later starts with a full burst; otherwise its last line is said, with a
// count if there were more. With five kept, the line says "and 4 more".
void Log::sayQuietCounts(double now, bool all) {
    for (auto it = quiet_.begin(); it != quiet_.end();) {
        Quiet& q = it->second;
        if (!all && now - q.since < kRepeatPeriod) {
            ++it;
            continue;
        }
        if (q.kept == 0) {
            it = quiet_.erase(it);
            continue;
        }
        // The last one stands for the others: "(and N more ...)".
        std::string text = q.last;
        if (q.kept > 1) {
            const double span = std::max(kRepeatPeriod, std::floor(now - q.since));
            text += " (and " + groupedNumber(q.kept - 1) + " more in the last " +
                    std::to_string(static_cast<long>(span)) + " s)";
        }
        say(text, true);
        recent_.push_back(text);
        if (recent_.size() > kRecent) recent_.pop_front();
        // A new period begins with this line said, so a flood that goes on
        // says a line and its count once a period.
        q.since = now;
        // The line just said counts towards the new burst, leaving kRepeatBurst - 1 before the
        // kind goes quiet again.
        q.said = 1;
        q.kept = 0;
        q.last.clear();
        if (all) it = quiet_.erase(it);
        else ++it;
    }
}

void Log::line(std::string_view text) {
    std::lock_guard lock(mutex_);
    if (!quiet_.empty()) sayQuietCounts(clock_(), false);
    std::string safe = escapeControls(text, kLineBytes);
    say(safe, true);
    recent_.push_back(std::move(safe));
    if (recent_.size() > kRecent) recent_.pop_front();
}

// Lines past the burst replace each other in q.last and reach neither stderr, file nor recent_ by
// themselves. No timer brings the count out: it waits for a later line() or repeated(), or for the
// destructor.
void Log::repeated(std::string_view kind, std::string_view text) {
    std::lock_guard lock(mutex_);
    const double now = clock_();
    if (!quiet_.empty()) sayQuietCounts(now, false);
    // Looked up after sayQuietCounts(), which may have erased this very kind.
    auto it = quiet_.find(kind);
    if (it == quiet_.end()) it = quiet_.emplace(std::string(kind), Quiet{now, 0, 0, {}}).first;
    Quiet& q = it->second;
    std::string safe = escapeControls(text, kLineBytes);
    if (q.said >= kRepeatBurst) {
        ++q.kept;
        q.last = std::move(safe);
        return;
    }
    ++q.said;
    say(safe, true);
    recent_.push_back(std::move(safe));
    if (recent_.size() > kRecent) recent_.pop_front();
}

// Not added to recent_, so contains() does not find these lines.
void Log::fileOnly(std::string_view text) {
    std::lock_guard lock(mutex_);
    say(escapeControls(text, kLineBytes), false);
}

// Searches the last kRecent lines in their escaped form, so a fragment with a real newline in it
// does not match.
bool Log::contains(std::string_view fragment) const {
    std::lock_guard lock(mutex_);
    for (auto& l : recent_)
        if (l.find(fragment) != std::string::npos) return true;
    return false;
}

}  // namespace vk
