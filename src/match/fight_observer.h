#pragma once
// Whoever wants to know where fights begin and what touches their time
// from outside (the replay recorder): the flow calls these at fixed points
// and knows nothing of who listens. One observer per engine, in the
// game-wide slot below (engine.shared<FightObserverSlot>()).
namespace vk {

class GameController;

class FightObserver {
public:
    virtual ~FightObserver() = default;
    // Top of startGameAfterDelay, before anything of the round is done.
    virtual void roundStarting(GameController& gc) = 0;
    // pauseGame and resumeGame, after they set the time scale.
    virtual void timeScaleSet(bool pause, float scale) = 0;
};

struct FightObserverSlot {
    // Not owned; set by the one who owns it, and only read while the scene runs.
    FightObserver* observer = nullptr;
};

}  // namespace vk
