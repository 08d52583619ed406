/*
 * Builds a FightOutcome from per-frame looks at the game controller, by comparing its flags and
 * win counts with those kept from the frame before. A round or beam struggle is counted on the
 * frame its flag rises, so observe has to run each frame, in order. describe then turns the
 * gathered outcome into one line.
 */
#include "replay/fight_watcher.h"
#include "common/fight_rules.h"

#include <cstdio>

#include "fighter/fighter_controller.h"
#include "match/game_controller.h"
#include "common/game_wide_state.h"
#include "platform/engine.h"

namespace vk {

namespace {
// %g drops trailing zeros: 80.0 gives "80", 62.5 gives "62.5".
std::string healthText(float h) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(h));
    return buf;
}
}  // namespace

void FightWatcher::observe(Engine& engine, const GameController* gc) {
    if (!gc) return;
    const FighterController* f1 = gc->player1FighterController.get();
    const FighterController* f2 = gc->player2FighterController.get();
    // Until a running round has been seen with both fighters, a raised gameOver adds no round.
    if (f1 && f2 && !gc->gameOver) seenRound_ = true;
    const bool beam = engine.shared<GameWideState>().beamStruggle;
    if (beam && !wasBeam_) ++outcome_.beamStruggles;
    wasBeam_ = beam;
    if (gc->gameOver && !wasOver_ && seenRound_ && f1 && f2) {
        RoundResult r;
        // The kept counts date from before gameOver rose, so a higher count names this round's
        // winner: 1-0 then 1-1 gives player 2. Both rising, or neither, is a draw.
        const bool one = gc->player1Wins > wins1_, two = gc->player2Wins > wins2_;
        r.winner = one && two ? 0 : one ? 1 : two ? 2 : 0;
        r.health1 = f1->health;
        r.health2 = f2->health;
        r.knockOut = f1->health <= 0.f || f2->health <= 0.f;
        r.perfect = r.winner != 0 && (f1->health == kFullHealth || f2->health == kFullHealth);
        outcome_.rounds.push_back(r);
    }
    // Frozen while the round is over, to stay the baseline for that comparison.
    if (!gc->gameOver) {
        wins1_ = gc->player1Wins;
        wins2_ = gc->player2Wins;
    }
    wasOver_ = gc->gameOver;
    outcome_.wins1 = gc->player1Wins;
    outcome_.wins2 = gc->player2Wins;
    outcome_.decided = seenRound_ && gc->fightDecided();
    outcome_.winner = !outcome_.decided ? 0 : outcome_.wins1 > outcome_.wins2 ? 1 : outcome_.wins2 > outcome_.wins1 ? 2 : 0;
}

std::string FightOutcome::describe() const {
    std::string s;
    const std::string score = std::to_string(wins1) + "-" + std::to_string(wins2);
    if (!decided)
        s = "left at " + score;
    else if (winner == 0)
        s = "no winner " + score;
    else
        s = "P" + std::to_string(winner) + " wins " + score;
    for (size_t i = 0; i < rounds.size(); ++i) {
        const RoundResult& r = rounds[i];
        s += " | R" + std::to_string(i + 1) + " ";
        if (r.winner == 0) {
            s += "DRAW " + healthText(r.health1) + "-" + healthText(r.health2);
            continue;
        }
        s += r.knockOut ? "KO P" + std::to_string(r.winner) : "TIME P" + std::to_string(r.winner);
        if (!r.knockOut) s += " " + healthText(r.health1) + "-" + healthText(r.health2);
        if (r.perfect) s += " perfect";
    }
    s += " | beams " + std::to_string(beamStruggles);
    return s;
}

}  // namespace vk
