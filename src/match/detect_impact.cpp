/*
 * Queues the colliders that enter a hurt volume for the game controller, and times how long a run
 * of strikes stays open. Entries are dropped if start found no controller. Counting a strike
 * restarts the timer that the late update advances, first to re-arm the volume and later to end
 * the run.
 */
#include "match/detect_impact.h"

#include "common/timers.h"
#include "match/game_controller.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/scene.h"

namespace vk {

void DetectImpact::start() {
    if (GameObject* g = scene().findByName("GameController")) gameController = g->getComponent<GameController>();
}

void DetectImpact::onTriggerEnter(Collider& other) {
    GameController* gc = gameController.get();
    if (!gc) return;
    // Both lists grow together; the controller resolves them in its frame step.
    gc->detectedImpact.emplace_back(&other);
    gc->detectedImpactPart.emplace_back(gameObject());
}

void DetectImpact::countStrike(bool kick) {
    gotHurt = true;
    counter = 0.f;
    int& chain = kick ? gotKickedTimes : gotPunchedTimes;
    ++chain;
    // Successive strikes of one kind count 1, 2, then wrap to 0 on the third.
    if (chain > 2) chain = 0;
}

void DetectImpact::lateUpdate() {
    const float dt = engine().time().deltaTime();
    if (gotHurt) {
        counter += dt;
        if (timeAbove(counter, period)) {
            // The chain window closed without a further strike.
            gotHurt = false;
            counter = 0.f;
            readyForAnotherHit = true;
            gotPunchedTimes = 0;
            gotKickedTimes = 0;
        } else if (!readyForAnotherHit && timeAbove(counter, period / 4.f)) {
            // With period 1, re-arming comes past 0.25 s and restarts the counter, so the window
            // then lasts another full second.
            readyForAnotherHit = true;
            counter = 0.f;
        }
    }
    if (recovering) {
        counter += dt;
        if (timeAbove(counter, periodRecovery)) recovering = false;
    }
}

}  // namespace vk
