#pragma once
// Whoever follows fights from outside: the replays (the recorder notes where
// fights begin, what touches their time and how they end; the player checks
// a fight's end against the recorded one) and online play (the result of an
// online fight). The flow and the match call these at fixed points and know
// nothing of who listens. The engine's observers are the game-wide
// FightObservers below (engine.shared<FightObservers>()).
#include <algorithm>
#include <string>
#include <vector>

namespace vk {

class GameController;

struct RoundResult {
    int winner = 0;  // 1 or 2; 0 a draw
    bool knockOut = false;
    bool perfect = false;
    float health1 = 0.f, health2 = 0.f;  // when the round ended
    bool operator==(const RoundResult&) const = default;
};

// How a fight went. The match keeps it as the fight runs
// (GameController::fightOutcome) and hands it out once it is decided.
struct FightOutcome {
    bool decided = false;  // false: the fight was left (or the recording cut) before its end
    int winner = 0;        // of a decided fight: 1 or 2
    int wins1 = 0, wins2 = 0;
    std::vector<RoundResult> rounds;
    int beamStruggles = 0;
    bool operator==(const FightOutcome&) const = default;
    // One line, the same for the same fight: "P1 wins 2-1 | R1 KO P1 perfect |
    // R2 KO P2 | R3 TIME P1 62-40 | beams 1" (a draw round reads "DRAW 80-80",
    // a fight left before its end "left at 1-0").
    std::string describe() const;
};

class FightObserver {
public:
    virtual ~FightObserver() = default;
    // Top of startGameAfterDelay, before anything of the round is done.
    virtual void roundStarting(GameController&) {}
    // pauseGame and resumeGame, after they set the time scale.
    virtual void timeScaleSet(bool /*pause*/, float /*scale*/) {}
    // A round is over (the end of endRound), with the fight so far.
    virtual void roundEnded(GameController&, const FightOutcome&) {}
    // The fight is decided: the round that ends it is over and no next round
    // follows. Once per fight, right after that round's roundEnded.
    virtual void fightDecided(GameController&, const FightOutcome&) {}
};

struct FightObservers {
    // Not owned; each is added by whoever owns it and removed before it goes.
    std::vector<FightObserver*> list;

    void add(FightObserver* o) { list.push_back(o); }
    void remove(FightObserver* o) { std::erase(list, o); }
    // Tells each observer there is now (one may remove itself meanwhile).
    template <class Call>
    void tell(Call call) const {
        const std::vector<FightObserver*> now = list;
        for (FightObserver* o : now) call(*o);
    }
};

}  // namespace vk
