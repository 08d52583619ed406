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
// one is kept as <file>.1 (replacing an older one) and a fresh one begun,
// which starts with the run's marker again. The times are the wall clock's:
// the log is not gameplay.
//
// Much of what is logged comes from outside: a discovery payload, a
// registry's reply, a replay's header, a file name. Every line is escaped
// here, whoever says it (control characters, direction overrides and broken
// UTF-8 become \n, \x1b, \u202e, ...) and cut to kLineBytes, so no text can
// forge a line of its own or reach the terminal as an escape sequence.
// Doing it in the one writer rather than marking outside text by type: the
// outside part of a line is usually glued into a message three calls away
// from where it came in (an error text, a path, a parse error quoting the
// file), and a caller that forgot the mark would still compile. Our own
// texts have none of these characters, so escaping them changes nothing.
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace vk {

// Outside text made safe for one line of a log or a terminal: C0 and C1
// controls and DEL (\n, \r, \t, else \xNN or \uNNNN), the direction marks,
// overrides and isolates and the line and paragraph separators (\u202e),
// and each byte of broken UTF-8 (\xNN) are written as escapes; everything
// else, a backslash too, stays as it is, so escaping twice changes nothing.
// Longer than `maxBytes` once escaped, it is cut there (between characters)
// and " ... (N bytes in all)" follows, N counting what was given.
std::string escapeControls(std::string_view text, size_t maxBytes = SIZE_MAX);

// 4893 -> "4,893": counts in log lines.
std::string groupedNumber(uint64_t n);

class Log {
public:
    static constexpr uint64_t kRotateBytes = 1024 * 1024;
    // A line is cut here (escaped): far above any line of our own, and a
    // reply or payload glued into a line cannot fill the file.
    static constexpr size_t kLineBytes = 2048;
    // What the file keeps of what was said before it opened (the engine
    // reads the player's bindings before the data folder's log is open).
    static constexpr size_t kHeldLines = 256;
    // repeated(): per kind, this many lines in a period, then a count.
    static constexpr int kRepeatBurst = 3;
    static constexpr double kRepeatPeriod = 5.0;

    Log();
    ~Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    // Opens (appends to) the log file, rotating it first when it is already
    // `rotateBytes` long. Only a regular file (or none, which is made) is
    // written, and opening never waits: a named pipe or a device put in its
    // place is said once on stderr and logging goes on without the file.
    // Lines said before the file opened go into it after the run's marker
    // (or before the first line, when no marker comes).
    void openFile(const std::string& path, uint64_t rotateBytes = kRotateBytes);
    // Writes the marker that starts a run in the file: the date with its
    // time zone, then `what` (the program, its version and its flags).
    void startRun(std::string_view what);
    void setEcho(bool toStderr) { echo_ = toStderr; }

    void line(std::string_view text);
    // A line for the file alone: details for a bug report (what a library
    // printed, say) that would only clutter the terminal.
    void fileOnly(std::string_view text);
    // For lines an outside party can make us say as often as it likes (a
    // peer connecting and closing in a loop, a fake host announcing itself
    // 60 times a second): of each `kind`, kRepeatBurst lines are said in a
    // period of kRepeatPeriod seconds and the rest counted; once the period
    // is over, at the next line of any kind, the last of them is said with
    // the count: "... (and 4,893 more in the last 5 s)".
    void repeated(std::string_view kind, std::string_view text);
    // The clock repeated() counts periods by, in seconds; the default is the
    // steady clock. Tests move it by hand (the clock must outlive the log,
    // which reads it once more as it closes).
    void setClock(std::function<double()> secondsNow);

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
    struct Quiet {
        double since = 0;      // start of the period
        int said = 0;          // lines of the kind said in it
        uint64_t kept = 0;     // lines counted instead
        std::string last;      // the last of those, said with the count
    };
    struct Held {
        std::string stamp, text;
    };
    // All with the lock held; `text` is escaped already.
    void say(const std::string& text, bool toStderr);
    void writeToFile(std::string_view text, const std::string& stamp);
    void writeHeld();
    void sayQuietCounts(double now, bool all);
    void rotate();
    void writeMarker(bool continued);

    mutable std::mutex mutex_;
    std::FILE* file_ = nullptr;
    std::string path_;
    uint64_t rotateBytes_ = kRotateBytes;
    uint64_t fileBytes_ = 0;
    bool echo_ = true;
    std::deque<std::string> recent_;
    static constexpr size_t kRecent = 512;
    std::string runWhat_, runDate_;  // the marker, written again after each rotation
    bool opened_ = false;            // openFile was called (held lines stop growing)
    std::vector<Held> held_;
    uint64_t heldDropped_ = 0;
    std::function<double()> clock_;
    std::map<std::string, Quiet, std::less<>> quiet_;
};

}  // namespace vk
