/*
 * Translates between the live state a fight depends on and the named values of a replay header.
 * describe() gathers that state from the controller, the preference store and GameWideState; for
 * playback seedStore() restores the stored values and apply() the rest. describeOutcome() and
 * recordedOutcome() are the same kind of pair for the result. The two sides of a pair are tied
 * together only by their key strings and value layout, so a change to one needs the matching
 * change in the other. When a header lacks a key, the reading side falls back on the default
 * written at that call.
 */
#include "replay/replay_setup.h"
#include "common/fight_rules.h"

#include <algorithm>
#include <climits>

#include "common/play_styles.h"
#include "common/saved_keys.h"
#include "match/game_controller.h"
#include "common/game_wide_state.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "replay/replay_recorder.h"

namespace vk {

namespace {

// Sets the stored preferences apart from the header's other values; seedStore() recognises them by
// this prefix alone.
constexpr const char* kPrefPrefix = "pref.";

// The stored values a fight reads while it runs (the brains' "GameMode",
// the rounds to win, the speed choice, the combo window, the fighters' ball
// counts that survival and online fights start with).
std::vector<std::string> fightKeys(const GameController& gc) {
    // currentStage holds the second fighter's number, which is why it is used for a fighter key
    // below. Negative numbers have no key and are skipped. If both fighters are the same, the key
    // appears twice and describe() merely handles it twice.
    std::vector<std::string> k = {std::string(keys::GameMode), std::string(keys::TotalRounds), std::string(keys::Speed),
                                  std::string(keys::ComboWindow)};
    for (int f : {gc.selectedPlayer, gc.currentStage})
        if (f >= 0) k.push_back(keys::fighterMainPowerKey(f));
    return k;
}

// Held in the engine's shared storage together with the folder it was worked out for, so a change
// of folder is noticed.
struct CachedHash {
    std::string dir, hash;
};

}  // namespace

// Digests the content only when there is no hash yet or the folder differs. The result refers to
// the shared entry, so a later call after a change of folder alters the text a caller still refers
// to.
const std::string& ReplaySetup::contentHash(Engine& engine) {
    CachedHash& c = engine.shared<CachedHash>();
    if (c.hash.empty() || c.dir != engine.config().contentDir) {
        c.dir = engine.config().contentDir;
        c.hash = fightContentHash(c.dir);
    }
    return c.hash;
}

void ReplaySetup::describe(Engine& e, GameController& gc, ReplayHeader& h) {
    PreferenceStore& p = e.prefs();
    for (const std::string& key : fightKeys(gc)) {
        // A key the store does not hold stays out: the replay reads it with
        // the game's default too.
        const int32_t lo = p.getInt(key, INT32_MIN), hi = p.getInt(key, INT32_MAX);
        if (lo == hi) h.set(kPrefPrefix + key, static_cast<int64_t>(lo));
    }
    h.set("style", gc.gamePlayStyle);
    h.set("single", gc.singlePlayerGame);
    h.set("difficulty", gc.difficulty);
    h.set("p1", gc.selectedPlayer);
    // The second fighter comes from currentStage; the place they fight in is selectedStage,
    // written as "stage" below.
    h.set("p2", gc.currentStage);
    h.set("p1Name", gc.nameOf(gc.selectedPlayer));
    h.set("p2Name", gc.nameOf(gc.currentStage));
    h.set("stage", gc.selectedStage);
    h.set("subLevel", gc.currentSubLevel);
    h.set("totalRounds", gc.totalRounds);
    h.set("clockCount", gc.count);
    h.set("activatedOnce", gc.activatedOnce);
    h.set("arcadePower1", gc.arcadePowerCountPlayer1);
    h.set("arcadePower2", gc.arcadePowerCountPlayer2);
    h.set("survivalHealth", gc.heroSurvivalHealth);
    h.set("survivedLevels", gc.totalSurvivedLevels);
    h.set("survivalTime", gc.survivalTime);
    h.set("slowMo", gc.slowMoImpact);
    h.set("slowMoCounter", gc.slowMoCounter);
    const GameWideState& w = e.shared<GameWideState>();
    h.set("gameSpeed", w.GameSpeed);
    h.set("gameMODE", w.gameMODE);
    // Without an opponent record no "online" key is written, and apply() then leaves the
    // controller without one.
    if (const OnlinePlayerRecord* o = gc.opdCurrentPlayer ? &*gc.opdCurrentPlayer : nullptr) {
        // The opponent's record as the fight reads it; never the owner's
        // device identifier.
        h.set("online", true);
        h.set("online.alias", o->alias);
        h.set("online.fighterName", o->fighterName);
        h.set("online.speed", o->speed);
        h.set("online.mainPowerCount", o->mainPowerCount);
        h.set("online.power", o->power);
        h.set("online.strength", o->strength);
        h.set("online.level", o->level);
        h.set("online.fighterNum", o->fighterNum);
        h.set("online.win", o->win);
        h.set("online.loss", o->loss);
    }
}

void ReplaySetup::seedStore(const ReplayHeader& h, PreferenceStore& store) {
    const std::string prefix = kPrefPrefix;
    for (const auto& [name, v] : h.values()) {
        // True for names that do not begin with the prefix. "pref.TotalRounds" passes and is
        // stored as "TotalRounds".
        if (name.rfind(prefix, 0) != 0) continue;
        // A value that is not an integer is passed over, so that key stays unset in the store.
        if (auto* i = std::get_if<int64_t>(&v)) store.setInt(name.substr(prefix.size()), static_cast<int32_t>(*i));
    }
}

// All checks come before the first assignment, so a refused header leaves the controller and the
// game-wide state as they were and fills in only the reason.
bool ReplaySetup::apply(const ReplayHeader& h, Engine& e, GameController& gc, std::string& why) {
    const int n = static_cast<int>(gc.characters.size());
    // A missing number reads as -1, which the range checks below refuse, so a header without
    // fighters or a stage is never played with fighter 0 or stage 0.
    const int p1 = static_cast<int>(h.getInt("p1", -1));
    const int p2 = static_cast<int>(h.getInt("p2", -1));
    const int stage = static_cast<int>(h.getInt("stage", -1));
    if (p1 < 0 || p1 >= n || p2 < 0 || p2 >= n) {
        why = "the replay's fighters " + std::to_string(p1) + " and " + std::to_string(p2) + " are not among the " +
              std::to_string(n) + " fighters of this game";
        return false;
    }
    if (stage < 0 || stage >= static_cast<int>(gc.allStages.size())) {
        why = "the replay's stage " + std::to_string(stage) + " is not among the " +
              std::to_string(gc.allStages.size()) + " stages of this game";
        return false;
    }
    const int style = static_cast<int>(h.getInt("style", 0));
    // Later play styles (a training style, say) play back as the flow runs
    // them; only a number no flow could have is refused.
    if (style < 0 || style > 63) {
        why = "the replay names play style " + std::to_string(style);
        return false;
    }
    gc.gamePlayStyle = style;
    gc.singlePlayerGame = h.getInt("single", 1) != 0;
    gc.difficulty = static_cast<int>(h.getInt("difficulty", 0));
    gc.selectedPlayer = p1;
    gc.currentStage = p2;
    gc.selectedStage = stage;
    gc.currentSubLevel = static_cast<int>(h.getInt("subLevel", 0));
    gc.totalRounds = static_cast<int>(h.getInt("totalRounds", 2));
    // Not read from the header: a recording begins at round 1, before anyone has won.
    gc.currentRound = 1;
    gc.player1Wins = gc.player2Wins = 0;
    gc.count = h.getFloat("clockCount", 0.f);
    gc.arcadePowerCountPlayer1 = static_cast<int>(h.getInt("arcadePower1", 0));
    gc.arcadePowerCountPlayer2 = static_cast<int>(h.getInt("arcadePower2", 0));
    gc.heroSurvivalHealth = h.getFloat("survivalHealth", kFullHealth);
    gc.totalSurvivedLevels = static_cast<int>(h.getInt("survivedLevels", 0));
    gc.survivalTime = static_cast<int>(h.getInt("survivalTime", 0));
    gc.slowMoImpact = h.getInt("slowMo", 0) != 0;
    gc.slowMoCounter = h.getFloat("slowMoCounter", 0.f);
    if (style == play_style::kSurvival || style == play_style::kArcade) {
        // The flow takes fighter 2 from the ladder at the run's place: the
        // recorded opponent stands there.
        if (const std::vector<int>* ladder = gc.currentLadder(); ladder && !ladder->empty()) {
            // A place outside this game's ladder falls back to the first rung, which keeps the
            // write below in range.
            if (gc.currentSubLevel < 0 || gc.currentSubLevel >= static_cast<int>(ladder->size())) gc.currentSubLevel = 0;
            // Changes the ladder itself, not a copy: with place 3 and opponent 5, entry 3 becomes
            // 5. Later readers of the same ladder see the change, one reason to apply this to a
            // freshly loaded scene.
            const_cast<std::vector<int>&>(*ladder)[static_cast<size_t>(gc.currentSubLevel)] = p2;
        }
    }
    GameWideState& w = e.shared<GameWideState>();
    // A header without a speed keeps the current one, whereas a missing gameMODE becomes 0.
    w.GameSpeed = h.getFloat("gameSpeed", w.GameSpeed);
    w.gameMODE = static_cast<int>(h.getInt("gameMODE", 0));
    // Cleared first, so an opponent left from before cannot carry over into a replay of an offline
    // fight.
    gc.opdCurrentPlayer.reset();
    if (h.getInt("online", 0) != 0) {
        OnlinePlayerRecord r;
        auto* d = &r;
        d->alias = h.getText("online.alias");
        d->fighterName = h.getText("online.fighterName");
        d->speed = h.getFloat("online.speed", 1.f);
        d->mainPowerCount = static_cast<int>(h.getInt("online.mainPowerCount", 0));
        d->power = static_cast<int>(h.getInt("online.power", 0));
        d->strength = static_cast<int>(h.getInt("online.strength", 0));
        d->level = static_cast<int>(h.getInt("online.level", 1));
        // Without a recorded number the online opponent is the second fighter already checked
        // above.
        d->fighterNum = static_cast<int>(h.getInt("online.fighterNum", p2));
        d->win = static_cast<int>(h.getInt("online.win", 0));
        d->loss = static_cast<int>(h.getInt("online.loss", 0));
        gc.opdCurrentPlayer = r;
    }
    return true;
}

// Stores the result both as the describe() text and as separate values. The text serves for
// comparing a playback with its recording; recordedOutcome() rebuilds from the separate values.
void ReplaySetup::describeOutcome(const FightOutcome& o, size_t frames, double seconds, ReplayHeader& h) {
    h.set("outcome", o.describe());
    h.set("decided", o.decided);
    h.set("winner", o.winner);
    h.set("wins1", o.wins1);
    h.set("wins2", o.wins2);
    h.set("beams", o.beamStruggles);
    h.set("rounds", static_cast<int>(o.rounds.size()));
    for (size_t i = 0; i < o.rounds.size(); ++i) {
        const RoundResult& r = o.rounds[i];
        const std::string k = "round" + std::to_string(i + 1);
        // Packs a round into one number: the winner in the low two bits, 4 for a knockout, 8 for a
        // perfect round. A perfect knockout by fighter 1 is 1 + 4 + 8 = 13. The winner must stay
        // within 0 to 3 or it would spill into the flags.
        h.set(k, r.winner | (r.knockOut ? 4 : 0) | (r.perfect ? 8 : 0));
        h.set(k + ".health1", r.health1);
        h.set(k + ".health2", r.health2);
    }
    h.set("frames", static_cast<int64_t>(frames));
    h.set("seconds", seconds);
}

FightOutcome ReplaySetup::recordedOutcome(const ReplayHeader& h) {
    FightOutcome o;
    o.decided = h.getInt("decided", 0) != 0;
    o.winner = static_cast<int>(h.getInt("winner", 0));
    o.wins1 = static_cast<int>(h.getInt("wins1", 0));
    o.wins2 = static_cast<int>(h.getInt("wins2", 0));
    o.beamStruggles = static_cast<int>(h.getInt("beams", 0));
    // The count comes from the file, so it is capped before it drives the loop; a negative count
    // gives no rounds.
    const int64_t n = std::min<int64_t>(h.getInt("rounds", 0), 1000);
    for (int64_t i = 0; i < n; ++i) {
        const std::string k = "round" + std::to_string(i + 1);
        // Undoes the packing: 13 & 3 gives winner 1, and bits 4 and 8 are both set. A missing
        // round reads as 0, with no winner and no flags.
        const int64_t v = h.getInt(k, 0);
        RoundResult r;
        r.winner = static_cast<int>(v & 3);
        r.knockOut = (v & 4) != 0;
        r.perfect = (v & 8) != 0;
        r.health1 = h.getFloat(k + ".health1");
        r.health2 = h.getFloat(k + ".health2");
        o.rounds.push_back(r);
    }
    return o;
}

// Uses the names saved in the header, so a list line needs neither a loaded scene nor the same
// roster.
std::string ReplaySetup::fighters(const ReplayHeader& h) {
    return h.getText("p1Name", "?") + " vs " + h.getText("p2Name", "?");
}

std::string ReplaySetup::winnerName(const ReplayHeader& h) {
    // Checked first, so a winner number in the header of an undecided fight is not shown.
    if (h.getInt("decided", 0) == 0) return "unfinished";
    const int64_t w = h.getInt("winner", 0);
    if (w == 1) return h.getText("p1Name", "Fighter 1") + " wins";
    if (w == 2) return h.getText("p2Name", "Fighter 2") + " wins";
    return "no winner";
}

std::string ReplaySetup::playStyleName(int style) {
    switch (style) {
        case play_style::kArcade: return "Arcade";
        case play_style::kSurvival: return "Survival";
        case play_style::kTwoPlayers: return "Two players";
        case play_style::kOnline: return "Online";
        // Also covers the style numbers without a name here that apply() accepts, up to 63.
        default: return "Fight";
    }
}

}  // namespace vk
