#pragma once
// A stand-in player for headless runs: presses one fighter's named virtual
// axes (walk, strikes, combos, jumps, powers) the way on-screen controls
// would, choosing its moves with a random source of its own: it stands for a
// player, so the fight's seeded source (the brains' draws, which replays
// reproduce from the seed) must not depend on it.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "platform/random.h"

namespace vk {

class DemoPad : public ComponentOf<DemoPad, Behaviour> {
public:
    static constexpr const char* kTypeName = "DemoPad";

    std::string playerNumber;  // suffix of the axes pressed: "" fighter 1, "2" fighter 2
    float closeDistance = 8.f;  // nearer than this the pad mostly strikes
    uint64_t seed = 1;          // of its own choices; taken at start

    void start() override { rng_.reseed(seed); }
    void update() override;
    void onDisable() override;

    // One timed step of a move: the stick (h: +1 toward the opponent) and
    // the buttons held while it lasts.
    struct Phase {
        float duration = 0.1f;
        float h = 0.f;
        float v = 0.f;
        std::vector<std::string> buttons;
    };
    const std::vector<Phase>& plan() const { return plan_; }

private:
    void choose(bool close);
    void apply(const Phase* p, float toward);
    void releaseAll();

    Random rng_;
    std::vector<Phase> plan_;
    size_t index_ = 0;
    float time_ = 0.f;
};

}  // namespace vk
