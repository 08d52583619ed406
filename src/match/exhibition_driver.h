#pragma once
// Follows a fight the screen flow runs: reports what happens as plain lines
// (rounds, call-outs, knock-outs and time-ups, the winner). Bounded in rounds
// and in simulated time.
#include <functional>
#include <string>

#include "platform/behaviour.h"

namespace vk {

class GameController;

class ExhibitionDriver : public ComponentOf<ExhibitionDriver, Behaviour> {
public:
    static constexpr const char* kTypeName = "ExhibitionDriver";

    Ref<GameController> controller;
    int maxRounds = 15;          // rounds played at most
    float maxSeconds = 1800.f;   // simulated seconds at most
    std::function<void(const std::string&)> print;  // one line per event

    void start() override;
    void update() override;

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

}  // namespace vk
