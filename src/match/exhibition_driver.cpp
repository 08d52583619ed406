/*
 * Watches the game controller by polling it each update and turns changes in its state into
 * printed lines. A new fighter id opens a round, and the game-over flag closes it once, with the
 * result read from health and clock. The driver stops at a decided fight, the round cap or the
 * time cap, and the summary can be read from the kept totals.
 */
#include "match/exhibition_driver.h"

#include <cstdio>

#include "fighter/fighter_controller.h"
#include "match/game_controller.h"
#include "platform/engine.h"

namespace vk {

namespace {
std::string fixed1(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}
// Shortest form without trailing zeros: 100 gives "100", 62.5 gives "62.5".
std::string healthText(float h) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(h));
    return buf;
}
}  // namespace

void ExhibitionDriver::say(const std::string& line) const {
    if (print) print(line);
}

std::string ExhibitionDriver::name(int side) const {
    GameController* gc = controller.get();
    if (!gc) return "?";
    // Fighter 2's character index is taken from currentStage; an index outside the roster gives
    // "?".
    const int idx = side == 1 ? gc->selectedPlayer : gc->currentStage;
    const std::string who = idx >= 0 && idx < static_cast<int>(gc->characters.size()) ? gc->characters[idx] : "?";
    return who + (side == 1 ? " (P1)" : " (P2)");
}

std::string ExhibitionDriver::clock() const { return fixed1(engine().time().time() - roundStart_); }

void ExhibitionDriver::start() {
    fightStart_ = engine().time().time();
    // The hook is installed only here, so the controller must be set before start. The lambda
    // keeps this driver's pointer and must not be called after the driver is gone.
    if (GameController* gc = controller.get()) {
        gc->onCallOut = [this](int side, const std::string& words) {
            say("  " + clock() + " s  " + name(side) + ": " + words);
        };
    }
}

void ExhibitionDriver::update() {
    GameController* gc = controller.get();
    if (!gc || finished_) return;
    const double now = engine().time().time();

    // A new round: fresh fighters under the anchors.
    GameObject* p1 = gc->player1.get();
    // Comparing ids rather than pointers tells a replaced fighter from the one already reported,
    // and clears the latch for the new round's end.
    if (p1 && p1->id() != seenFighter_) {
        seenFighter_ = p1->id();
        sawGameOver_ = false;
        // The fight's time counts from its first round, not from the menus before it.
        if (rounds_ == 0) fightStart_ = now;
        ++rounds_;
        roundStart_ = now;
        say("Round " + std::to_string(gc->currentRound) + ": " + name(1) + " vs " + name(2) + ", first to " +
            std::to_string(gc->totalRounds));
    }

    FighterController* f1 = gc->player1FighterController.get();
    FighterController* f2 = gc->player2FighterController.get();
    if (f1 && f2) {
        // Kept as copies so the summary can still give the last health once the fighters are gone.
        health1_ = f1->health;
        health2_ = f2->health;
    }

    // The flag may stay set over many frames; the latch lets each round end be reported once.
    if (gc->gameOver && !sawGameOver_ && f1 && f2) {
        sawGameOver_ = true;
        // The round number is read as already advanced: a currentRound of 3 here reports round 2.
        const int round = gc->currentRound - 1;
        const bool timeUp = gc->gameTimeCounter < 1;
        const std::string left = "health left " + healthText(f1->health) + " - " + healthText(f2->health);
        if (timeUp) {
            std::string who = f1->health > f2->health   ? name(1) + " wins the round"
                              : f2->health > f1->health ? name(2) + " wins the round"
                                                        : "a draw";
            say("  " + clock() + " s  time up: " + who + ", " + left);
        } else {
            // Fighter 1 is tested first, so if both are at zero the line names fighter 2.
            const int w = f1->health <= 0.f ? 2 : 1;
            say("  " + clock() + " s  knock-out: " + name(w) + " wins round " + std::to_string(round) + ", " + left);
        }
        say("  wins " + std::to_string(gc->player1Wins) + " - " + std::to_string(gc->player2Wins));
        // A pending startGameAfterDelay means another round follows. This comes before the round
        // cap, so a fight decided in its last allowed round reports a winner instead of a stop.
        if (!gc->isInvoking("startGameAfterDelay")) {
            // The round decided the fight.
            winner_ = gc->player1Wins > gc->player2Wins ? 1 : gc->player2Wins > gc->player1Wins ? 2 : 0;
            finished_ = true;
            say(winner_ ? "Winner: " + name(winner_) : std::string("No winner"));
            return;
        }
        // The flow starts the next round by itself.
        if (rounds_ >= maxRounds) {
            finished_ = true;
            stopReason_ = "stopped after " + std::to_string(rounds_) + " rounds";
            say("Stopped: " + stopReason_);
            return;
        }
    }

    if (!finished_ && now - fightStart_ > maxSeconds) {
        finished_ = true;
        stopReason_ = "stopped after " + fixed1(now - fightStart_) + " s";
        say("Stopped: " + stopReason_);
    }
}

std::string ExhibitionDriver::summary() const {
    GameController* gc = controller.get();
    const std::string wins = gc ? std::to_string(gc->player1Wins) + "-" + std::to_string(gc->player2Wins) : "?";
    // A winner takes precedence over a stop reason; with neither, the fight was drawn or is still
    // running.
    const std::string result = winner_ ? "winner " + name(winner_) : stopReason_.empty() ? "no winner" : stopReason_;
    return "Summary: " + result + ", wins " + wins + ", rounds " + std::to_string(rounds_) + ", health left " +
           healthText(health1_) + " - " + healthText(health2_) + ", simulated " +
           fixed1(engine().time().time() - fightStart_) + " s";
}

}  // namespace vk
