#pragma once
// Headless fighters for the fighter tests: the game's own fighter template
// (its rig, strike volumes, effects, ball, beam and the shared state
// machine), instantiated under the fighter anchors the match uses ("Fighter2"
// turned to face "Fighter1"). Time runs on the deterministic clock with a
// frame of 1/64 s, so that sums of frame durations are exact.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fighter/fighter_controller.h"
#include "platform/animation.h"
#include "platform/engine.h"
#include "platform/math.h"
#include "platform/scene.h"

namespace vk::test {

inline constexpr float kDt = 1.f / 64.f;

// Counts how often its object was shown (became active in the hierarchy).
class ShowCounter : public ComponentOf<ShowCounter> {
public:
    static constexpr const char* kTypeName = "ShowCounter";
    int shows = 0;
    void activeChanged(bool active) override {
        if (active) ++shows;
    }
};

class FighterTest : public ::testing::Test {
protected:
    FighterTest();
    ~FighterTest() override;

    // A fighter under "Fighter1" (side 1) or "Fighter2" (side 2), turned to
    // `yaw` degrees and placed at `pos` in its anchor; its start runs in the
    // next frame. The match's facing and spacing behaviour is switched off
    // unless asked for, so that only the fighter's own rules move it.
    FighterController* spawn(bool player = true, int side = 1, float yaw = 0.f, Vec3 pos = Vec3(0.f),
                             bool withFacing = false);

    Animator& anim(const FighterController& f) const { return *f.animator.get(); }
    GameObject& obj(const FighterController& f) const { return *f.gameObject(); }
    // The virtual axis base + the fighter's suffix.
    void set(const FighterController& f, const std::string& base, float v);
    // Holds the axis for one frame, then lets it go.
    void tap(const FighterController& f, const std::string& base, float v = 1.f);
    void step(int frames = 1) { engine.runFrames(frames, kDt); }
    // Runs until the fighter takes actions and movement again and stands in
    // its idle states (bounded).
    void waitReady(const FighterController& f);
    // Action triggers seen set at the end of a frame step (before the state
    // machine takes them), since the fixture was made or last cleared.
    std::vector<std::string> triggersSeen(const FighterController& f) const;
    void clearSeen() { seen_.clear(); }
    bool saw(const FighterController& f, const std::string& trigger) const;
    // Clears what was seen, then runs until the trigger is seen: the frames run, or -1.
    int framesUntilSeen(const FighterController& f, const std::string& trigger, int max = 100);
    // Plays of any of the fighter's grunts.
    int gruntCount(const FighterController& f) const;
    // Runs frame by frame until pred holds; the frames run, or -1 after max.
    int framesUntil(const std::function<bool()>& pred, int max = 1000);
    int playCount(const std::string& clip) const;

    Engine engine;
    GameObject* arena = nullptr;
    GameObject* anchor1 = nullptr;
    GameObject* anchor2 = nullptr;
    GameObject* fighterTemplate = nullptr;

private:
    void recordTriggers();
    std::vector<std::pair<ObjectId, std::string>> seen_;
};

// Every trigger the fighter sets for a move, a reaction or a pose.
extern const char* const kFighterTriggers[28];

}  // namespace vk::test
