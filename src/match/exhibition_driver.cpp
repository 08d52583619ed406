#include "match/exhibition_driver.h"

#include <algorithm>
#include <cstdio>

#include "fighter/fighter_controller.h"
#include "flow/saved_keys.h"
#include "match/demo_pad.h"
#include "match/fight_scene.h"
#include "match/game_controller.h"
#include "platform/animation.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/scene.h"

namespace vk {

namespace {
std::string fixed1(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}
std::string healthText(float h) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(h));
    return buf;
}
}  // namespace

const OpTable& ExhibitionDriver::opTable() {
    static const OpTable t = OpTable().add("nextRound", &ExhibitionDriver::nextRound);
    return t;
}

void ExhibitionDriver::say(const std::string& line) const {
    if (print) print(line);
}

std::string ExhibitionDriver::name(int side) const {
    GameController* gc = controller.get();
    if (!gc) return "?";
    const int idx = side == 1 ? gc->selectedPlayer : gc->currentStage;
    const std::string who = idx >= 0 && idx < static_cast<int>(gc->characters.size()) ? gc->characters[idx] : "?";
    return who + (side == 1 ? " (P1)" : " (P2)");
}

std::string ExhibitionDriver::clock() const { return fixed1(engine().time().time() - roundStart_); }

void ExhibitionDriver::start() {
    fightStart_ = engine().time().time();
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
    if (p1 && p1->id() != seenFighter_) {
        seenFighter_ = p1->id();
        sawGameOver_ = false;
        ++rounds_;
        roundStart_ = now;
        say("Round " + std::to_string(gc->currentRound) + ": " + name(1) + " vs " + name(2) + ", first to " +
            std::to_string(gc->totalRounds));
    }

    FighterController* f1 = gc->player1FighterController.get();
    FighterController* f2 = gc->player2FighterController.get();
    if (f1 && f2) {
        health1_ = f1->health;
        health2_ = f2->health;
    }

    if (gc->gameOver && !sawGameOver_ && f1 && f2) {
        sawGameOver_ = true;
        const int round = gc->currentRound - 1;
        const bool timeUp = gc->gameTimeCounter < 1;
        const std::string left = "health left " + healthText(f1->health) + " - " + healthText(f2->health);
        if (timeUp) {
            std::string who = f1->health > f2->health   ? name(1) + " wins the round"
                              : f2->health > f1->health ? name(2) + " wins the round"
                                                        : "a draw";
            say("  " + clock() + " s  time up: " + who + ", " + left);
        } else {
            const int w = f1->health <= 0.f ? 2 : 1;
            say("  " + clock() + " s  knock-out: " + name(w) + " wins round " + std::to_string(round) + ", " + left);
        }
        say("  wins " + std::to_string(gc->player1Wins) + " - " + std::to_string(gc->player2Wins));
        if (!gc->isInvoking("startGameAfterDelay")) {
            // The round decided the fight.
            winner_ = gc->player1Wins > gc->player2Wins ? 1 : gc->player2Wins > gc->player1Wins ? 2 : 0;
            finished_ = true;
            say(winner_ ? "Winner: " + name(winner_) : std::string("No winner"));
            return;
        }
        // The flow would start the next round; here the driver does it.
        gc->cancelInvoke("startGameAfterDelay");
        if (rounds_ >= maxRounds) {
            finished_ = true;
            stopReason_ = "stopped after " + std::to_string(rounds_) + " rounds";
            say("Stopped: " + stopReason_);
            return;
        }
        invoke("nextRound", 3.f);
    }

    if (!finished_ && now - fightStart_ > maxSeconds) {
        finished_ = true;
        stopReason_ = "stopped after " + fixed1(now - fightStart_) + " s";
        say("Stopped: " + stopReason_);
    }
}

void ExhibitionDriver::nextRound() {
    GameController* gc = controller.get();
    if (!gc || finished_) return;
    gc->continuosHits1 = gc->continuosHits2 = 0;
    Scene& s = scene();
    for (int side = 1; side <= 2; ++side) {
        FighterController* f = (side == 1 ? gc->player1FighterController : gc->player2FighterController).get();
        if (!f) continue;
        Animator* a = f->animator.get();
        if (!a) a = f->gameObject()->getComponent<Animator>();
        (side == 1 ? gc->arcadePowerCountPlayer1 : gc->arcadePowerCountPlayer2) = a ? a->getInteger("MainAttacks") : 0;
        // Balls in flight no longer belong to anything once their fighter goes.
        for (auto& ball : f->mainPowerBallTemp)
            if (GameObject* b = ball.get()) s.destroy(b);
    }
    if (GameObject* p = gc->player1.get()) s.destroy(p);
    if (GameObject* p = gc->player2.get()) s.destroy(p);
    gc->gameObject()->setActive(false);
    // As the flow's next round does: last round's result banner goes (and
    // calls the next round's end afresh when it is shown again).
    if (GameObject* o = gc->gameOverScreen.get()) o->setActive(false);
    gc->gameOver = false;
    if (gc->activatedOnce) gc->setUpRound();
    gc->gameObject()->setActive(true);
}

std::string ExhibitionDriver::summary() const {
    GameController* gc = controller.get();
    const std::string wins = gc ? std::to_string(gc->player1Wins) + "-" + std::to_string(gc->player2Wins) : "?";
    const std::string result = winner_ ? "winner " + name(winner_) : stopReason_.empty() ? "no winner" : stopReason_;
    return "Summary: " + result + ", wins " + wins + ", rounds " + std::to_string(rounds_) + ", health left " +
           healthText(health1_) + " - " + healthText(health2_) + ", simulated " +
           fixed1(engine().time().time() - fightStart_) + " s";
}

ExhibitionDriver* setUpExhibition(Scene& scene, const std::vector<std::string>& fighters,
                                  const std::vector<std::string>& stages, const ExhibitionSettings& settings,
                                  std::string* why) {
    Engine& e = scene.engine();
    // The caller that takes the reason says it; otherwise it goes to the log.
    auto refuse = [&](const std::string& reason) -> ExhibitionDriver* {
        if (why)
            *why = reason;
        else
            e.log().line("exhibition: " + reason);
        return nullptr;
    };
    const int n = static_cast<int>(fighters.size());
    if (settings.p1 < 0 || settings.p1 >= n || settings.p2 < 0 || settings.p2 >= n)
        return refuse("fighters " + std::to_string(settings.p1) + " and " + std::to_string(settings.p2) +
                      " are not both among the " + std::to_string(n) + " fighters");
    if (stages.empty()) return refuse("no stages to fight on (the stage list is missing, empty or invalid)");
    const int stage = settings.p2 % static_cast<int>(stages.size());
    // A broken fighter keeps its place in the roster, so every other
    // fighter keeps its index (ladders, locks and saved keys go by index);
    // only the fights that need it are refused. Templates are built once and
    // kept, so this costs the round set-up nothing.
    for (int side = 1; side <= 2; ++side) {
        const int idx = side == 1 ? settings.p1 : settings.p2;
        if (!scene.loadTemplate(fighters[idx]))
            return refuse("fighter " + std::to_string(idx) + " (\"" + fighters[idx] +
                          "\") cannot be built; the lines above say why");
    }
    if (!scene.loadTemplate(stages[stage]))
        return refuse("stage " + std::to_string(stage) + " (\"" + stages[stage] +
                      "\") cannot be built; the lines above say why");
    FightScene fs = buildFightScene(scene, {fighters, stages});
    GameController* gc = fs.controller;
    gc->gamePlayStyle = 0;
    gc->singlePlayerGame = true;
    gc->difficulty = settings.difficulty;
    gc->selectedPlayer = settings.p1;
    gc->currentStage = settings.p2;
    // Every opponent fights on its own stage (wrapping if there are fewer).
    gc->selectedStage = stage;
    e.prefs().setInt(keys::TotalRounds, settings.rounds);

    GameObject* pad = scene.createObject("DemoPad");
    pad->addComponent<DemoPad>()->playerNumber = "";
    GameObject* d = scene.createObject("ExhibitionDriver");
    auto* driver = d->addComponent<ExhibitionDriver>();
    driver->controller = gc;
    driver->maxRounds = std::max(5, 4 * settings.rounds + 3);
    gc->gameObject()->setActive(true);
    return driver;
}

}  // namespace vk
