#pragma once
// The shipped fighter content (data/fighters, data/animation/fighter*.json)
// loaded into a fresh headless engine.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "fighter/fighter_controller.h"
#include "fighter/fighter_template.h"
#include "match/fight_templates.h"
#include "platform/animation.h"
#include "platform/engine.h"
#include "platform/scene.h"

namespace vk::test {

inline constexpr float kDt = 1.f / 64.f;

inline EngineConfig contentConfig() {
    EngineConfig c;
    c.contentDir = std::string(VK_SOURCE_DIR) + "/data";
    c.logToStderr = false;
    return c;
}

// Every object under `o` (itself included), depth first.
inline void collect(GameObject* o, std::vector<GameObject*>& out) {
    out.push_back(o);
    for (GameObject* c : o->children()) collect(c, out);
}

inline std::vector<GameObject*> hierarchy(GameObject* o) {
    std::vector<GameObject*> out;
    collect(o, out);
    return out;
}

class ContentTest : public ::testing::Test {
protected:
    ContentTest() : engine(contentConfig()) {
        engine.prefs().setInt("GameMode", 7);  // no computer brain drives anyone here
        registerFightTemplates(engine.scene(), engine.config().contentDir);
        roster = loadRoster(engine.config().contentDir, engine.log());
    }

    // A live fighter from the template at `pos`, turned to `yaw`. With
    // `controlled` false its FighterController stays off (animation events
    // still reach it) and nothing but the state machine moves it.
    FighterController* spawn(const std::string& name, Vec3 pos = Vec3(0.f), float yaw = 0.f,
                             bool controlled = false) {
        GameObject* t = engine.scene().loadTemplate(name);
        if (!t) return nullptr;
        GameObject* f = engine.scene().instantiate(*t);
        f->localPosition = pos;
        f->localRotation = quatFromYawDeg(yaw);
        auto* fc = f->getComponent<FighterController>();
        fc->isPlayer = true;  // no input is given: a human fighter then stands still
        fc->setEnabled(controlled);
        for (Behaviour* b : f->getComponents<Behaviour>())
            if (b != fc) b->setEnabled(false);  // LookAtOpponent: no anchors here
        return fc;
    }

    Animator& anim(FighterController& fc) { return *fc.gameObject()->getComponent<Animator>(); }
    void step(int frames = 1) { engine.runFrames(frames, kDt); }

    Engine engine;
    std::vector<std::string> roster;
};

}  // namespace vk::test
