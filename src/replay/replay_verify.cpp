#include "replay/replay_verify.h"

#include <cstdio>
#include <ctime>

#include "platform/engine.h"
#include "platform/log.h"
#include "replay/replay_file.h"
#include "replay/replay_player.h"
#include "replay/replay_setup.h"

namespace vk {

namespace {
// Of a text from the header, what a line shows: a fighter's name, a version.
constexpr size_t kShownText = 120;

// Formats in UTC, so the same replay prints the same line whatever the machine's time zone; 0
// gives "1970-01-01 00:00 UTC".
std::string dateText(int64_t d) {
    const std::time_t t = static_cast<std::time_t>(d);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M UTC", &tm);
    return buf;
}
}  // namespace

VerifyResult verifyReplay(const std::string& path, const std::string& contentDir,
                          const std::function<void(const std::string&)>& print) {
    // Every line a person reads goes through here: what the header says
    // came from whoever made the file, and must not forge a line (a second
    // "OK: ...") or send the terminal an escape.
    auto say = [&](const std::string& s) {
        if (print) print(escapeControls(s, Log::kLineBytes));
    };
    auto shown = [](const std::string& headerText) { return escapeControls(headerText, kShownText); };
    VerifyResult res;
    ReplayFile file;
    if (!loadReplay(path, file, res.problem)) {
        res.status = VerifyResult::Unreadable;
        say("cannot play the replay: " + res.problem);
        return res;
    }
    const ReplayHeader& h = file.header;
    res.recordedOutcome = h.getText("outcome");
    say("Replay: " + shown(h.getText("p1Name", "?")) + " vs " + shown(h.getText("p2Name", "?")) + ", " +
        ReplaySetup::playStyleName(static_cast<int>(h.getInt("style"))) + ", difficulty " +
        std::to_string(h.getInt("difficulty")) + "; recorded " + dateText(h.getInt("date")) + " by " +
        shown(h.getText("game", "?")));
    auto engine = ReplayPlayer::makeEngine(contentDir, h);
    if (h.getText("content") != ReplaySetup::contentHash(*engine))
        say("note: recorded with other fighter content (" + shown(h.getText("content")) + ", here " +
            ReplaySetup::contentHash(*engine) + "): it may not replay the same");
    ReplayPlayer player(*engine, file);
    if (!player.setUp(res.problem)) {
        res.status = VerifyResult::Unreadable;
        say("cannot play the replay: " + res.problem);
        return res;
    }
    player.runTo(player.frames());
    res.frames = player.frames();
    res.seconds = player.seconds();
    res.outcome = player.outcome().describe();
    res.finalHash = player.finalHash();
    res.checkpoints = player.checkpointsChecked();
    res.matched = player.checkpointsMatched();
    char line[256];
    std::snprintf(line, sizeof line, "Played %zu frames (%.1f s of fight)", res.frames, res.seconds);
    say(line);
    say("Outcome: " + res.outcome);
    say("Final state: " + res.finalHash);
    res.status = VerifyResult::Matched;
    if (const auto& d = player.desync()) {
        res.status = VerifyResult::Desynced;
        res.problem = d->message();
    } else if (h.getInt("decided", 0) != 0 && res.outcome != res.recordedOutcome) {
        // (A fight left before its end is held to its checkpoints alone: it
        // stops at the first frame after the leaving, which the replay plays
        // without the leaving.)
        res.status = VerifyResult::Desynced;
        res.problem = "outcome differs: recorded \"" + shown(res.recordedOutcome) + "\"";
    }
    std::snprintf(line, sizeof line, "Checkpoints: %d of %d matched", res.matched, res.checkpoints);
    say(line);
    say(res.status == VerifyResult::Matched ? std::string("OK: the replay matches its recording") : res.problem);
    return res;
}

}  // namespace vk
