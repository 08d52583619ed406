#pragma once
// A headless fighter for the fighter tests: a small animation controller
// made in code (the states and parameters the fighter relies on), strike
// volumes, charge effect, aura, ball template, beam with its ball, ground
// wave and sounds, built once as a template and instantiated under the
// fighter anchors the match uses. Time runs on the deterministic clock with
// a frame of 1/64 s, so that sums of frame durations are exact.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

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

std::shared_ptr<const AnimatorController> testFighterController();

class FighterTest : public ::testing::Test {
protected:
    FighterTest();
    ~FighterTest() override;

    // A fighter under "Fighter1" (side 1) or "Fighter2" (side 2), turned to
    // `yaw` degrees and placed at `pos` in its anchor; its start runs in the
    // next frame.
    FighterController* spawn(bool player = true, int side = 1, float yaw = 0.f, Vec3 pos = Vec3(0.f));

    Animator& anim(const FighterController& f) const { return *f.animator.get(); }
    GameObject& obj(const FighterController& f) const { return *f.gameObject(); }
    // The virtual axis base + the fighter's suffix.
    void set(const FighterController& f, const std::string& base, float v);
    // Holds the axis for one frame, then lets it go.
    void tap(const FighterController& f, const std::string& base, float v = 1.f);
    void step(int frames = 1) { engine.runFrames(frames, kDt); }
    // Runs until the fighter takes actions and movement again (bounded).
    void waitReady(const FighterController& f);
    // Runs frame by frame until pred holds; the frames run, or -1 after max.
    int framesUntil(const std::function<bool()>& pred, int max = 1000);
    int playCount(const std::string& clip) const;

    Engine engine;
    GameObject* arena = nullptr;
    GameObject* anchor1 = nullptr;
    GameObject* anchor2 = nullptr;
    GameObject* fighterTemplate = nullptr;
};

}  // namespace vk::test
