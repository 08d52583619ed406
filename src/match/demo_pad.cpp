/*
 * Plays one fighter without a person by writing the virtual axes of its player number. Each update
 * finds both fighters, plays the current phase of a short plan and moves on when its time is up; a
 * finished plan is replaced by a random one that depends on the distance between the fighters.
 * `plan_`, `index_` and `time_` carry the plan from one update to the next.
 */
#include "match/demo_pad.h"

#include "common/game_wide_state.h"
#include "common/timers.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/random.h"
#include "platform/scene.h"

namespace vk {

namespace {
// Base names, to which apply() adds the player number. A button used in a plan but not listed here
// would never be pressed.
const char* const kButtons[] = {"HighPunch", "LowPunch", "LowKick", "HighKick", "Power"};

GameObject* fighterUnder(Scene& s, const char* anchor) {
    GameObject* a = s.findByName(anchor);
    return a && !a->children().empty() ? a->children().front() : nullptr;
}
}  // namespace

// Every branch must leave at least one phase in `plan_`, because update() reads `plan_[index_]`
// straight afterwards. A phase gives its duration in seconds, horizontal push (1 toward the
// opponent, -1 away), vertical push and held buttons. The jump is thus 0.1 s of up, then 0.9 s
// with everything released, before the next choice.
void DemoPad::choose(bool close) {
    Random& r = rng_;
    using P = Phase;
    plan_.clear();
    index_ = 0;
    time_ = 0.f;
    const int pick = r.range(0, close ? 12 : 8);
    if (!close) {
        switch (pick) {
            case 0: case 1: case 2: case 3:
                plan_ = {P{r.range(0.5f, 1.5f), 1.f, 0.f, {}}};  // walk in
                break;
            case 4: plan_ = {P{0.1f, 0.f, 1.f, {}}, P{0.9f, 0.f, 0.f, {}}}; break;  // jump
            case 5: plan_ = {P{0.1f, 0.f, 0.f, {"Power"}}, P{1.8f, 0.f, 0.f, {}}}; break;
            case 6: plan_ = {P{0.4f, -1.f, 0.f, {}}}; break;  // step back
            default: plan_ = {P{r.range(0.2f, 0.6f), 0.f, 0.f, {}}}; break;  // wait
        }
        return;
    }
    switch (pick) {
        case 0: plan_ = {P{0.1f, 0.f, 0.f, {"HighPunch"}}, P{0.6f, 0.f, 0.f, {}}}; break;
        case 1: plan_ = {P{0.1f, 0.f, 0.f, {"LowPunch"}}, P{0.6f, 0.f, 0.f, {}}}; break;
        case 2: plan_ = {P{0.1f, 0.f, 0.f, {"LowKick"}}, P{0.6f, 0.f, 0.f, {}}}; break;
        case 3: plan_ = {P{0.1f, 0.f, 0.f, {"HighKick"}}, P{0.6f, 0.f, 0.f, {}}}; break;
        // The two inputs are separate phases, so forward is let go as the kick goes down.
        case 4:  // forward, then a kick: a kick combo
            plan_ = {P{0.1f, 1.f, 0.f, {}}, P{0.1f, 0.f, 0.f, {r.range(0, 2) ? "LowKick" : "HighKick"}},
                     P{0.7f, 0.f, 0.f, {}}};
            break;
        case 5:  // forward, then a punch: a punch combo
            plan_ = {P{0.1f, 1.f, 0.f, {}}, P{0.1f, 0.f, 0.f, {r.range(0, 2) ? "LowPunch" : "HighPunch"}},
                     P{0.7f, 0.f, 0.f, {}}};
            break;
        case 6:  // crouch with both kicks
            plan_ = {P{0.1f, 0.f, -1.f, {}}, P{0.1f, 0.f, 0.f, {"LowKick", "HighKick"}}, P{0.7f, 0.f, 0.f, {}}};
            break;
        case 7:  // up and low kick: a jump kick
            plan_ = {P{0.1f, 0.f, 1.f, {"LowKick"}}, P{0.8f, 0.f, 0.f, {}}};
            break;
        case 8: plan_ = {P{0.1f, 0.f, 0.f, {"Power"}}, P{1.8f, 0.f, 0.f, {}}}; break;
        case 9: plan_ = {P{0.1f, 0.f, 1.f, {}}, P{0.9f, 0.f, 0.f, {}}}; break;
        case 10: plan_ = {P{0.5f, -1.f, 0.f, {}}}; break;
        default: plan_ = {P{r.range(0.1f, 0.4f), 0.f, 0.f, {}}}; break;
    }
}

// Writes every axis on each call, pressed or not, so a button of the previous phase is released
// without a step of its own. A null phase sets them all to 0.
void DemoPad::apply(const Phase* p, float toward) {
    Input& in = engine().input();
    // Stepping back with the opponent on the negative side gives -1 * -1 = 1, which is away from
    // it.
    in.setVirtualAxis("Horizontal" + playerNumber, p ? p->h * toward : 0.f);
    in.setVirtualAxis("Vertical" + playerNumber, p ? p->v : 0.f);
    for (const char* b : kButtons) {
        bool held = false;
        if (p)
            for (const auto& name : p->buttons) held = held || name == b;
        in.setVirtualAxis(std::string(b) + playerNumber, held ? 1.f : 0.f);
    }
}

void DemoPad::releaseAll() { apply(nullptr, 0.f); }

// An axis keeps its last value until it is set again, so a button held at this moment would
// otherwise stay down.
void DemoPad::onDisable() { releaseAll(); }

void DemoPad::update() {
    Scene& s = scene();
    GameObject* me = fighterUnder(s, playerNumber.empty() ? "Fighter1" : "Fighter2");
    GameObject* them = fighterUnder(s, playerNumber.empty() ? "Fighter2" : "Fighter1");
    if (!me || !them) {
        releaseAll();
        // An empty plan makes the next update with both fighters present choose afresh; choose()
        // also resets the index and time.
        plan_.clear();
        return;
    }
    // Pushing the stick toward the opponent's side of the screen walks at it.
    const float dz = them->position().z - me->position().z;
    // Worked out on every update, so a walk turns round if the fighters change sides in the middle
    // of a phase.
    const float toward = dz >= 0.f ? 1.f : -1.f;
    // Distance counts only when a plan has run out; one begun from afar is played to its end even
    // if the fighters meet meanwhile.
    if (index_ >= plan_.size()) choose(engine().shared<GameWideState>().DistanceBetweenPlayers < closeDistance);
    apply(&plan_[index_], toward);
    time_ += engine().time().deltaTime();
    if (timeReached(time_, plan_[index_].duration)) {
        // Time left over is dropped and at most one phase ends per update, so even after a long
        // frame each phase is applied at least once.
        time_ = 0.f;
        ++index_;
    }
}

}  // namespace vk
