#pragma once
// Follows a fight from the outside, one look at the start of every frame:
// how each round ended (knock-out, time-up or draw, perfect or not), the
// beam struggles, and whether the fight is decided. The recorder and the
// player use the same watcher, so a replay's outcome can be compared with
// the one recorded.
#include <string>
#include <vector>

namespace vk {

class Engine;
class GameController;

struct RoundResult {
    int winner = 0;  // 1 or 2; 0 a draw
    bool knockOut = false;
    bool perfect = false;
    float health1 = 0.f, health2 = 0.f;
    bool operator==(const RoundResult&) const = default;
};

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

class FightWatcher {
public:
    void observe(Engine& engine, const GameController* gc);
    const FightOutcome& outcome() const { return outcome_; }
    bool decided() const { return outcome_.decided; }

private:
    bool wasOver_ = false;
    bool wasBeam_ = false;
    bool seenRound_ = false;
    int wins1_ = 0, wins2_ = 0;
    FightOutcome outcome_;
};

}  // namespace vk
