#pragma once
// The headless exhibition: the game scene played from its start like a
// player at the menus (intro skipped, title, play, arcade, difficulty,
// fighter, fight), then one whole fight followed by ExhibitionDriver, fighter 1 on
// the demo pad. Every fighter is unlocked and the chosen difficulty's
// ladder opens with the chosen opponent.
#include <functional>
#include <string>
#include <vector>

#include "platform/behaviour.h"

namespace vk {

class Engine;
class ExhibitionDriver;

// Presses the named controls one after the other, each once it can be
// reached and a short reaction time after the previous one; a press that
// did not take (its control is still the one up) is made again.
class MenuWalk : public ComponentOf<MenuWalk, Behaviour> {
public:
    static constexpr const char* kTypeName = "MenuWalk";
    std::vector<std::string> steps;
    int reactionFrames = 20;  // frames between two presses
    int maxFrames = 3000;     // a step that never becomes reachable ends the walk
    std::function<void(const std::string&)> print;

    void update() override;
    bool done() const { return next_ >= steps.size(); }
    bool stuck() const { return stuck_; }

private:
    size_t next_ = 0;
    int wait_ = 20;  // a first look at the screen
    int retries_ = 0;
    int frames_ = 0;
    bool stuck_ = false;
};

struct ExhibitionSettings {
    int p1 = 0;          // fighter index of fighter 1 (the demo pad)
    int p2 = 1;          // fighter index of fighter 2 (its brain)
    int difficulty = 2;  // arcade difficulty 0 to 4
    int rounds = 2;      // round wins that take the fight
};

// Loads the game scene on this engine (registering the scenes), and adds the
// walk, the demo pad and the driver. Null, with the reason in `why` (or in
// the log when no `why` is given), when the fight cannot be had (see
// fightProblem): nothing is played in an empty ring. Uses the engine's store
// as it is (the exhibition gives it a fresh in-memory one).
ExhibitionDriver* setUpExhibition(Engine& engine, const ExhibitionSettings& settings,
                                  std::function<void(const std::string&)> print, std::string* why = nullptr);

}  // namespace vk
