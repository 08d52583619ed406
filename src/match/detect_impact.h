#pragma once
// A hurt volume: records what enters it for the match controller, and keeps
// the short memory of hits that turns quick strikes into a chain.
#include "platform/behaviour.h"

namespace vk {

class GameController;

class DetectImpact : public ComponentOf<DetectImpact, Behaviour> {
public:
    static constexpr const char* kTypeName = "DetectImpact";

    Ref<GameController> gameController;  // from the object named "GameController"
    int gotPunchedTimes = 0;  // punches already taken in the chain (0..2)
    int gotKickedTimes = 0;   // kicks already taken (0..2; 3 after a power hit)
    bool gotHurt = false;     // a chain window is open
    float counter = 0.f;      // shared by the chain window and the recovery
    float period = 1.f;       // chain window, seconds
    float periodRecovery = 1.f;
    bool readyForAnotherHit = true;
    bool recovering = false;  // strikes ignored (after a third kick or a power hit)

    void start() override;
    void onTriggerEnter(Collider& other) override;
    void lateUpdate() override;

    // Opens or extends the chain window after a kick (kick true) or punch.
    void countStrike(bool kick);

    void visitRefs(RefVisitor& v) override { v(gameController); }
};

}  // namespace vk
