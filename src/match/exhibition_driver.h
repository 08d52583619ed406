#pragma once
// Runs a whole fight without the screen flow: follows the GameController,
// reports what happens as plain lines, and between rounds does what the flow
// does (carry the main-power counts, remove the fighters and their balls,
// set the next round up). Bounded in rounds and in simulated time.
#include <functional>
#include <string>
#include <vector>

#include "platform/behaviour.h"

namespace vk {

class GameController;
class Scene;

class ExhibitionDriver : public ComponentOf<ExhibitionDriver, Behaviour> {
public:
    static constexpr const char* kTypeName = "ExhibitionDriver";
    VK_DECLARE_OPS

    Ref<GameController> controller;
    int maxRounds = 15;          // rounds played at most
    float maxSeconds = 1800.f;   // simulated seconds at most
    std::function<void(const std::string&)> print;  // one line per event

    void start() override;
    void update() override;
    // The flow's work between two rounds of a fight.
    void nextRound();

    bool finished() const { return finished_; }
    int winner() const { return winner_; }  // 1 or 2; 0 none
    int roundsPlayed() const { return rounds_; }
    std::string summary() const;

private:
    void say(const std::string& line) const;
    std::string name(int side) const;
    std::string clock() const;

    ObjectId seenFighter_ = 0;
    bool sawGameOver_ = false;
    bool finished_ = false;
    int winner_ = 0;
    int rounds_ = 0;
    double fightStart_ = 0.0;
    double roundStart_ = 0.0;
    float health1_ = 0.f, health2_ = 0.f;
    std::string stopReason_;
};

struct ExhibitionSettings {
    int p1 = 0;          // fighter index of fighter 1 (the demo pad)
    int p2 = 1;          // fighter index of fighter 2 (its brain)
    int difficulty = 2;  // brain period by difficulty
    int rounds = 2;      // round wins that take the fight
};

// Builds the fight scene with the given fighter and stage template names,
// a demo pad for fighter 1 and the driver, and starts an arcade fight (the
// controller's first activation sets up round 1 at the next frame). The
// rounds to win are written to the store as "TotalRounds". Null, with a log
// line and the reason in `why`, when the fight cannot be had: the indices do
// not fit the lists, there is no stage, or the template of either fighter or
// of the stage cannot be built (its loader has said why). Nothing is built
// then: a fight is never played in an empty ring.
ExhibitionDriver* setUpExhibition(Scene& scene, const std::vector<std::string>& fighters,
                                  const std::vector<std::string>& stages, const ExhibitionSettings& settings,
                                  std::string* why = nullptr);

}  // namespace vk
