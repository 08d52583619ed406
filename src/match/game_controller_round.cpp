// The running round: display, beam-struggle timer, round clock, rage
// effects, impact slow motion, and the end of a round with what follows it.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "camera/camera_control.h"
#include "common/fight_rules.h"
#include "common/game_wide_state.h"
#include "common/play_styles.h"
#include "common/timers.h"
#include "fighter/fighter_controller.h"
#include "common/saved_keys.h"
#include "match/game_controller.h"
#include "match/increase_beam.h"
#include "match/look_at_opponent.h"
#include "match/match_helpers.h"
#include "platform/animation.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace vk {

namespace {
using namespace match;
// Health as the bars' texts show it: a whole number when it is one.
std::string decimal(float v) {
    // Whole values below ten million print without decimals, so 80.0 gives "80".
    if (v == std::floor(v) && std::fabs(v) < 1e7f) return std::to_string(static_cast<long>(v));
    // std::to_string writes six decimals, so the trailing zeros come off: 62.5 becomes "62.500000"
    // and then "62.5".
    std::string s = std::to_string(v);
    while (!s.empty() && s.back() == '0') s.pop_back();
    return s;
}
// Accepts a null fighter, so cameraFocus can ask about both sides before knowing that they exist.
bool chargeShown(FighterController* f) { return f && shown(f->mainPowerStart); }
}  // namespace

// ---- Frame step --------------------------------------------------------------

void GameController::resolvePendingContacts() {
    // Runs at the head of every update, even with the round over or a fighter absent, so contacts
    // do not pile up for a later round.
    if (!detectedImpact.empty()) {
        try {
            checkImpact();
        } catch (...) {
            // A contact that cannot be resolved is dropped.
        }
    }
    // Cleared after the catch as well, so a contact that threw is tried once and not again on the
    // next frame.
    detectedImpact.clear();
    detectedImpactPart.clear();
}

// Contacts are settled before health is tested, so a hit that empties a bar ends the round in the
// same frame. Without both fighters nothing further runs, and the helpers below rely on that
// check.
void GameController::update() {
    resolvePendingContacts();
    FighterController* f1 = player1FighterController.get();
    FighterController* f2 = player2FighterController.get();
    if (!f1 || !f2) return;
    // endRound sets gameOver, and this early return keeps a fighter still at 0 health from ending
    // the same round again on each later frame.
    if (gameOver) {
        setFloat(f1, "Forward", 0.f);
        setFloat(f2, "Forward", 0.f);
        return;
    }
    cameraFocus();
    // The bars are drawn before the knock-out test because updateBars is not reached once gameOver
    // is set; in the other order the final blow would not show on them.
    updateBars();
    // Fighter 1 is tested first, so if both are at 0 or below in one frame, fighter 2 takes the
    // round.
    if (f1->health <= 0.f)
        endRound(2, true);
    else if (f2->health <= 0.f)
        endRound(1, true);
}

// While exactly one fighter shows its charge effect, the other is taken out of the camera's
// targets. With neither or both charging, a list that does not hold two targets is rebuilt.
void GameController::cameraFocus() {
    CameraControl* cam = cameraControl.get();
    if (!cam) return;
    FighterController* f1 = player1FighterController.get();
    FighterController* f2 = player2FighterController.get();
    const bool c1 = chargeShown(f1), c2 = chargeShown(f2);
    // erase invalidates the iterator it is given, so the loop goes on from the one it returns and
    // steps forward only when nothing was removed.
    auto drop = [cam](const ObjRef& who) {
        auto& t = cam->targets;
        for (auto it = t.begin(); it != t.end();) {
            if (*it == who)
                it = t.erase(it);
            else
                ++it;
        }
    };
    if (c1 && !c2) {
        drop(player2);
    } else if (c2 && !c1) {
        // The size test keeps an intact pair from being rebuilt each frame. The order, fighter 2
        // and then fighter 1, matches the one setTheScene uses.
        drop(player1);
    } else if (cam->targets.size() != 2) {
        cam->targets.clear();
        cam->targets.push_back(player2);
        cam->targets.push_back(player1);
    }
}

// Called from update once both fighters are known to exist; the pointers are not tested again
// here.
void GameController::updateBars() {
    FighterController* f1 = player1FighterController.get();
    FighterController* f2 = player2FighterController.get();
    if (Image* b = healthBarPlayer1.get()) b->fillAmount = f1->health / kFullHealth;
    if (Image* b = healthBarPlayer2.get()) b->fillAmount = f2->health / kFullHealth;
    // Rage goes to the bar unscaled, so the 0.5 at which rageEffects switches its effect on is a
    // half-filled bar.
    if (Image* b = rushBar1.get()) b->fillAmount = getFloat(f1, "Rage");
    if (Image* b = rushBar2.get()) b->fillAmount = getFloat(f2, "Rage");
    // The texts change only with the health: no number formatting per frame.
    if (f1->health != shownHealth1_) {
        if (Text* t = healthPlayer1Text.get()) t->text = decimal(f1->health);
        shownHealth1_ = f1->health;
    }
    if (f2->health != shownHealth2_) {
        if (Text* t = healthPlayer2Text.get()) t->text = decimal(f2->health);
        shownHealth2_ = f2->health;
    }
}

// ---- Physics step --------------------------------------------------------------

void GameController::fixedUpdate() {
    const float dt = engine().time().deltaTime();
    const bool beam = wide().beamStruggle;
    // Counts only the step on which the shared flag turns on. A struggle lasting 100 steps adds
    // one, because beamStruggleSeen holds the flag's value from the step before.
    if (beam && !beamStruggleSeen) ++fightOutcome.beamStruggles;
    beamStruggleSeen = beam;
    hitStreakDisplay();
    FighterController* f1 = player1FighterController.get();
    FighterController* f2 = player2FighterController.get();
    if (f1 && f2) {
        // With the round over, neither the clock nor the struggle timer advances; both fighters
        // are held still and only the settling goes on.
        if (gameOver) {
            for (FighterController* f : {f1, f2}) {
                setFloat(f, "Forward", 0.f);
                setFloat(f, "InAir", 0.f);
                f->jumping = false;
                // The round end switched the loser's facing off at once,
                // settling included: a fighter knocked out in the air would
                // hang where it was hit. Its settling goes on from here.
                auto* look = f->gameObject()->getComponent<LookAtOpponent>();
                if (look && !look->isActiveAndEnabled()) look->settleKnockedOut(dt);
            }
        } else {
            // Kept up to date while the round runs, so it holds the last health before gameOver.
            // In survival, setHealth starts the next level from it plus 10, capped at full health:
            // 40 left gives 50.
            heroSurvivalHealth = f1->health;
            // The counts are written only when they change: no number
            // formatting every physics step.
            const int balls1 = mainAttacks(f1), balls2 = mainAttacks(f2);
            // setHealth resets the shown counts to -1, so a fresh round writes even a count of 0.
            if (balls1 != shownBalls1_) {
                if (Text* t = inGameMainPower1.get()) t->text = std::to_string(balls1);
                shownBalls1_ = balls1;
            }
            if (balls2 != shownBalls2_) {
                if (Text* t = inGameMainPower2.get()) t->text = std::to_string(balls2);
                shownBalls2_ = balls2;
            }
            const bool glow = balls1 >= 1;
            // Switched only when the wanted state differs from the shown one, so a running effect
            // is left alone.
            if (powerButtonEffect && shown(powerButtonEffect) != glow) show(powerButtonEffect, glow);
            wide().DistanceBetweenPlayers = glm::distance(f1->gameObject()->position(), f2->gameObject()->position());
            beamStruggleTimer(dt);
            roundClock(dt);
            rageEffects();
        }
    }
    // Outside the test for fighters and gameOver on purpose: a slow motion begun by the deciding
    // hit must still reach its end, or the time scale would stay lowered.
    impactSlowMotion(dt);
}

void GameController::hitStreakDisplay() {
    // The streak is a copy, but shownValue refers to the controller's own field, so writing it
    // through the table is remembered for the next step.
    struct Side {
        int streak;
        int& shownValue;
        const Ref<Text>& text;
        const Color& own;
    };
    Side sides[] = {{continuosHits1, currentHits1, player1Hits, player1HitsColor},
                    {continuosHits2, currentHits2, player2Hits, player2HitsColor}};
    for (Side& s : sides) {
        Text* t = s.text.get();
        if (!t) continue;
        GameObject* panel = t->gameObject()->parent();
        // Reacts to a change of the count only; otherwise showAgain would restart the text on
        // every physics step.
        if (s.streak >= 2 && s.streak != s.shownValue) {
            if (panel) panel->setActive(true);
            showAgain(t->gameObject());
            switch (s.streak) {
                case 2: t->color = s.own; break;
                case 3: t->color = {1.f, 0.92f, 0.016f, 1.f}; break;  // yellow
                case 6: t->color = {0.f, 1.f, 0.f, 1.f}; break;       // green
                case 9: t->color = {1.f, 0.f, 1.f, 1.f}; break;       // magenta
                case 12: t->color = {0.f, 0.f, 1.f, 1.f}; break;      // blue
                case 15: t->color = {1.f, 0.f, 0.f, 1.f}; break;      // red
                // Counts in between keep the colour already set: a streak growing hit by hit stays
                // yellow at 4 and 5, turns green at 6, and stays red beyond 15.
                default: break;
            }
            t->text = std::to_string(s.streak) + " Hits";
            s.shownValue = s.streak;
        } else if (s.streak < 2 && t->gameObject()->activeSelf()) {
            t->gameObject()->setActive(false);
            if (panel) panel->setActive(false);
            // Puts back the colour that resetRoundDisplay captured, so the next streak does not
            // begin in the last one's colour.
            t->color = s.own;
            // A later streak that happens to reach the same count is shown too.
            s.shownValue = 0;
        }
    }
}

// Shows the struggle box for as long as the shared flag is set and calls a draw when the time runs
// out. fixedUpdate calls it only with both fighters present, which the loop over them depends on.
void GameController::beamStruggleTimer(float dt) {
    GameWideState& w = wide();
    if (w.beamStruggle) {
        if (!shown(beamStruggleBox)) {
            show(beamStruggleBox, true);
            show(beamBackgroundEffect, true);
        }
        w.beamStruggleCounter += dt;
        if (timeAbove(w.beamStruggleCounter, periodBeamStruggle)) {
            // Nobody broke it: a draw that knocks both back.
            w.beamStruggleCounter = 0.f;
            // Clearing the shared flag ends the struggle for both sides, and lets fixedUpdate
            // count a later one as new.
            w.beamStruggle = false;
            FighterController* f1 = player1FighterController.get();
            FighterController* f2 = player2FighterController.get();
            for (FighterController* f : {f1, f2}) {
                f->powerImpactedCounter = 0.f;
                f->powerImpacted = true;
                if (Animator* a = animatorOf(f)) a->setTrigger("GotKickedHard");
            }
            // The effect list is filled separately from the fighter list, so the index is checked
            // before use.
            if (selectedPlayer >= 0 && selectedPlayer < static_cast<int>(impactPowerParticles.size())) {
                // The effect goes to the most exact place available: the ball of fighter 1's beam,
                // else the beam object, else the fighter. It is read before the beams are disabled
                // below.
                Vec3 where = f1->gameObject()->position();
                if (GameObject* beam = f1->beamBall.get()) {
                    where = beam->position();
                    if (auto* ib = beam->getComponent<IncreaseBeam>(); ib && ib->ball) where = ib->ball->position();
                }
                playEffectAt(impactPowerParticles[selectedPlayer], where);
            }
            f1->disableBeam();
            f2->disableBeam();
            show(beamStruggleBox, false);
            show(beamBackgroundEffect, false);
        }
    } else if (shown(beamStruggleBox)) {
        // Reached when the flag was cleared somewhere other than the timeout above; the box and
        // background must still go.
        show(beamStruggleBox, false);
        show(beamBackgroundEffect, false);
    }
}

void GameController::roundClock(float dt) {
    if (gamePlayStyle == play_style::kTraining) return;  // training has no round clock
    // Step times add up until they pass the period, and then one tick happens. The sum restarts
    // from 0, so any excess is not carried into the next tick.
    count += dt;
    if (!timeAbove(count, period)) return;
    if (gamePlayStyle == play_style::kSurvival) ++survivalTime;
    // The text is written before the count goes down: the first tick shows 99 and leaves 98. The
    // last one shows 1, leaves 0 and ends the round, so 0 is not displayed.
    if (Text* t = timeCounter.get()) t->text = std::to_string(gameTimeCounter);
    --gameTimeCounter;
    if (gameTimeCounter < 1) {
        const float h1 = player1FighterController->health, h2 = player2FighterController->health;
        // On time the higher health wins, 1 or 2, and equal health passes 0, a draw. The false
        // marks an end without a knock-out, which changes the text and what announceWhatFollows
        // stores.
        endRound(h1 > h2 ? 1 : h2 > h1 ? 2 : 0, false);
    }
    count = 0.f;
}

void GameController::rageEffects() {
    FighterController* fs[] = {player1FighterController.get(), player2FighterController.get()};
    const ObjRef* fx[] = {&rageModePlayer1, &rageModePlayer2};
    for (int k = 0; k < 2; ++k) {
        const float rage = getFloat(fs[k], "Rage");
        // Acts only when the 0.5 mark is crossed, so the effect starts once and is not restarted
        // while rage stays high.
        if (rage >= 0.5f && !shown(*fx[k]))
            showAgain(fx[k]->get());
        else if (rage < 0.5f && shown(*fx[k]))
            show(*fx[k], false);
    }
}

void GameController::impactSlowMotion(float dt) {
    if (!slowMoImpact) return;
    slowMoCounter += dt;
    // The full period is tested first because it also satisfies the half-period test. With a
    // period of 0.4, time keeps its scale up to 0.2, runs at internalSlowMoTime until 0.4, and
    // then returns to 1.
    if (timeReached(slowMoCounter, slowMoPeriod)) {
        slowMoImpact = false;
        slowMoCounter = 0.f;
        engine().time().setTimeScale(1.f);
    } else if (timeReached(slowMoCounter, slowMoPeriod / 2.f)) {
        engine().time().setTimeScale(internalSlowMoTime);
    }
}

// ---- End of a round --------------------------------------------------------------

void GameController::addBadge(const ObjRef& row, const ObjRef& badge) {
    GameObject* r = row.get();
    GameObject* b = badge.get();
    if (!r || !b) return;
    GameObject* mark = scene().instantiate(*b, r);
    // The copy is switched on explicitly, so it shows even if the badge it came from is kept
    // hidden.
    mark->setActive(true);
    // The whole row is laid out again, since one more mark can narrow the spacing of those already
    // there.
    layOutMarks(r, *b);
}

// The marks of a row side by side, in the order they came, from the end of
// the row at the screen's edge inward (fighter 2's row is mirrored). Past
// what the row holds at full spacing they close up, so that every mark
// stays inside the row.
void GameController::layOutMarks(GameObject* row, const GameObject& tpl) {
    const auto* rowImg = row->getComponent<Image>();
    const auto* tplImg = tpl.getComponent<Image>();
    if (!rowImg || !tplImg) return;
    std::vector<Image*> marks;
    // Children without an image, and those already destroyed but still listed, take no place in
    // the row.
    for (GameObject* ch : row->children())
        if (auto* img = ch->getComponent<Image>(); img && !ch->destroyed()) marks.push_back(img);
    if (marks.empty()) return;
    // Every position is worked out from the template's rectangle and not from a mark's current
    // one, so repeated layouts do not add up their shifts.
    const UiRect base = tplImg->rect;
    const float w = base.offsetMax.x - base.offsetMin.x;
    // A row may stretch with its anchors, so its width is the offset difference plus the anchor
    // span times the reference width.
    const float rowW = (rowImg->rect.offsetMax.x - rowImg->rect.offsetMin.x) +
                       (rowImg->rect.anchorMax.x - rowImg->rect.anchorMin.x) * Ui::kRefWidth;
    // The furthest the last mark may shift: the row less a margin at both ends and one mark's
    // width. A row of 380, a margin of 10 and a mark of 40 leave 320.
    const float room = rowW - 2.f * base.offsetMin.x - w;
    const float gap = 6.f;
    float stepX = w + gap;
    // With that room of 320 and a step of 46, seven marks need 276 and fit; eight need 322, so the
    // step shrinks to about 45.7. The size test avoids dividing by zero, and the floor of 0 stacks
    // the marks when there is no room.
    if (marks.size() > 1 && stepX * static_cast<float>(marks.size() - 1) > room)
        stepX = std::max(0.f, room / static_cast<float>(marks.size() - 1));
    const bool fromRight = rowImg->rect.anchorMin.x > 0.5f;
    for (size_t k = 0; k < marks.size(); ++k) {
        UiRect r = base;
        const float dx = stepX * static_cast<float>(k);
        if (fromRight) {
            // Mirroring swaps minimum and maximum so the rectangle stays the right way round:
            // offsets 10 to 50 become -50 to -10, and a second mark at step 46 gets -96 to -56.
            r.anchorMin.x = 1.f - base.anchorMax.x;
            r.anchorMax.x = 1.f - base.anchorMin.x;
            r.offsetMin.x = -base.offsetMax.x - dx;
            r.offsetMax.x = -base.offsetMin.x - dx;
        } else {
            r.offsetMin.x += dx;
            r.offsetMax.x += dx;
        }
        marks[k]->rect = r;
    }
}

// A null text leaves drawText as it is; single-player rounds won on time use this, while the next
// round is still scheduled.
void GameController::nextRound(const char* text) {
    if (text) {
        if (Text* d = drawText.get()) {
            showAgain(d->gameObject());
            d->text = text;
        }
    }
    invoke("startGameAfterDelay", 3.f);
}

void GameController::fightWonByPlayer1() {
    // An offline single-player fight taken by fighter 1.
    call("levelOver");
    show(youWonScreen, true);
    // setHealth reads this count: below 1 a survival fight starts at full health, from 1 on it
    // carries over the health left.
    ++totalSurvivedLevels;
}

// Needs both fighters. The order matters: the wins are counted before announceWhatFollows compares
// them with totalRounds, and reportRound comes last because it passes on the new totals and
// whether the fight is decided.
void GameController::endRound(int winner, bool knockOut) {
    FighterController* f1 = player1FighterController.get();
    FighterController* f2 = player2FighterController.get();
    RoundResult result;
    result.winner = winner;
    result.health1 = f1->health;
    result.health2 = f2->health;
    // Taken from the health values, not from the knockOut argument, which serves only the
    // announcement.
    result.knockOut = f1->health <= 0.f || f2->health <= 0.f;
    result.perfect = winner != 0 && (f1->health == kFullHealth || f2->health == kFullHealth);

    closeRound();
    countRound(winner, result.perfect);
    const bool nextRoundComing = announceWhatFollows(winner, knockOut);
    stopFighters(winner);
    reportRound(result, !nextRoundComing);
}

void GameController::closeRound() {
    for (FighterController* f : {player1FighterController.get(), player2FighterController.get()}) {
        f->jumping = false;
        setFloat(f, "InAir", 0.f);
        if (Animator* a = animatorOf(f)) a->setBool("IsCrouched", false);
    }
    // Raised here, before the next set-up, so "Round 2" is shown then and freshRoundState, which
    // clears the fight's outcome only in round 1, keeps the earlier results.
    ++currentRound;
    gameOver = true;
    show(gameOverScreen, true);
}

void GameController::countRound(int winner, bool perfect) {
    if (perfect) showAgain(perfectText.get());
    // A draw counts for both.
    if (winner == 1) {
        ++player1Wins;
        addBadge(victoryPlayer1Scroll, victoryBadge);
        addBadge(victoryPlayer2Scroll, defeatBadge);
    } else if (winner == 2) {
        ++player2Wins;
        addBadge(victoryPlayer2Scroll, victoryBadge);
        addBadge(victoryPlayer1Scroll, defeatBadge);
    } else {
        ++player1Wins;
        ++player2Wins;
        addBadge(victoryPlayer1Scroll, victoryBadge);
        addBadge(victoryPlayer2Scroll, victoryBadge);
    }
}

// Returns true only if another round was scheduled; endRound takes false to mean that the fight is
// decided.
bool GameController::announceWhatFollows(int winner, bool knockOut) {
    FighterController* f1 = player1FighterController.get();
    PreferenceStore& prefs = engine().prefs();
    auto message = [this](const char* m) {
        if (Text* t = gameOverText.get()) t->text = m;
    };
    // An online fight's end is the online half's (it takes fightDecided):
    // none of the offline endings here.
    const bool online = static_cast<bool>(opdCurrentPlayer);
    const bool twoPlayers = !singlePlayerGame;
    const bool survival = gamePlayStyle == play_style::kSurvival;
    const int key1 = selectedPlayer;
    // Saves fighter 1's remaining main-power count under its own key, from which setRolesAndBalls
    // fills the first round of a survival or online fight.
    auto storeBalls = [&] { prefs.setInt(keys::fighterMainPowerKey(key1), mainAttacks(f1)); };
    bool goesOn = false;
    auto next = [&](const char* text) {
        nextRound(text);
        goesOn = true;
    };
    if (winner != 0) {
        // A fight goes to the first to reach totalRounds wins; it is not the best of that many
        // rounds.
        const bool won = (winner == 1 ? player1Wins : player2Wins) >= totalRounds;
        if (twoPlayers) {
            message(winner == 1 ? "Player1 Win!" : "Player2 Win!");
            if (!won)
                next("K.O");
            else
                show(youLooseScreen, true);
        } else if (winner == 1) {
            message("You win!");
            if (!won) {
                // An online fight won outside survival matches neither branch: only the message is
                // set and goesOn stays false, so observers still hear that it is decided.
                next(knockOut ? "K.O" : nullptr);
            } else if (!online || survival) {
                fightWonByPlayer1();
                if (survival || !knockOut) storeBalls();
            }
        } else {
            message("You Loose!");
            if (!won)
                next(knockOut ? "K.O" : nullptr);
            else if (survival)
                endSurvivalRun();
            else if (!online)
                show(youLooseScreen, true);
        }
    } else {
        message("Time Up! DRAW!");
        // Both counts have already been raised for the draw, so a draw can settle a fight. With
        // totalRounds at 2, a score of 1 to 0 becomes 2 to 1 and fighter 1 takes it, while 1 to 1
        // becomes 2 to 2 and another round follows.
        const bool p1Takes = player1Wins > player2Wins && player1Wins >= totalRounds;
        const bool p2Takes = player2Wins >= totalRounds && player2Wins > player1Wins;
        if (twoPlayers) {
            if (p1Takes) {
                message("Player1 Win!");
                show(youLooseScreen, true);
            } else if (p2Takes) {
                message("Player2 Win!");
                show(youLooseScreen, true);
            } else {
                next("Draw");
            }
        } else if (p1Takes) {
            message("You win!");
            if (!online) {
                fightWonByPlayer1();
                storeBalls();
            }
        } else if (p2Takes) {
            message("You loose!");
            if (!online) show(youLooseScreen, true);
        } else {
            next("Draw");
        }
    }
    return goesOn;
}

void GameController::stopFighters(int winner) {
    FighterController* f1 = player1FighterController.get();
    FighterController* f2 = player2FighterController.get();
    CameraControl* cam = cameraControl.get();
    if (winner != 0) {
        FighterController* w = winner == 1 ? f1 : f2;
        FighterController* l = winner == 1 ? f2 : f1;
        if (cam) {
            // cameraFocus no longer runs once gameOver is set, so the targets chosen here stay
            // until something else sets them.
            cam->targets.clear();
            cam->targets.emplace_back(w->gameObject());
        }
        l->resetTrigger();
        if (Animator* a = animatorOf(l)) {
            a->setTrigger("Dead");
            a->setFloat("Forward", 0.f);
            // Only the animator's value is zeroed. A loser on time may still have health left, and
            // its own field keeps it.
            a->setFloat("Health", 0.f);
        }
        l->setEnabled(false);
        if (auto* look = l->gameObject()->getComponent<LookAtOpponent>()) look->setEnabled(false);
        setFloat(w, "Forward", 0.f);
        // The loser stops at once, but the winner stays enabled for one more second; the name
        // passed is therefore the winner's side.
        invoke(winner == 1 ? "disablePlayer1Fighter" : "disablePlayer2Fighter", 1.f);
    } else {
        f1->setEnabled(false);
        f2->setEnabled(false);
        setFloat(f1, "Forward", 0.f);
        setFloat(f2, "Forward", 0.f);
        if (cam) {
            // Rebuilt in full, since a charge at the moment of the draw may have left only one
            // fighter in the list.
            cam->targets.clear();
            cam->targets.emplace_back(f2->gameObject());
            cam->targets.emplace_back(f1->gameObject());
        }
    }
}

void GameController::reportRound(const RoundResult& result, bool decided) {
    FightOutcome& o = fightOutcome;
    o.rounds.push_back(result);
    o.wins1 = player1Wins;
    o.wins2 = player2Wins;
    FightObservers& observers = engine().shared<FightObservers>();
    // Told after every round, and before decided and winner are filled in for the last one, so an
    // observer that needs the final result must wait for fightDecided.
    observers.tell([&](FightObserver& ob) { ob.roundEnded(*this, o); });
    if (!decided) return;
    o.decided = true;
    o.winner = o.wins1 > o.wins2 ? 1 : o.wins2 > o.wins1 ? 2 : 0;
    observers.tell([&](FightObserver& ob) { ob.fightDecided(*this, o); });
}

void GameController::endSurvivalRun() {
    PreferenceStore& prefs = engine().prefs();
    const int t = survivalTime;
    // Up to 60 the time is given in seconds alone; from 61 on it is split, so 75 reads "1 mins :
    // 15 secs".
    if (Text* x = survivalTimeText.get())
        x->text = t >= 61 ? std::to_string(t / 60) + " mins : " + std::to_string(t % 60) + " secs"
                          : std::to_string(t) + " seconds";
    if (Text* x = survivalLevel.get()) x->text = std::to_string(totalSurvivedLevels) + " Wins";
    const std::string winsKey = keys::survivalWinsKey(selectedPlayer);
    // The record goes by wins alone. The time is stored only along with a higher win count, so the
    // two values resetRoundDisplay shows come from the same run, and equal wins change neither.
    if (prefs.getInt(winsKey, 0) < totalSurvivedLevels) {
        prefs.setInt(winsKey, totalSurvivedLevels);
        prefs.setInt(keys::survivalTimeKey(selectedPlayer), survivalTime);
    }
    if (Text* x = gameOverText.get()) x->text = "Survival Over! You Loose!";
    show(youLooseSurvivalScreen, true);
}

}  // namespace vk
