#pragma once
// The attract demo: a title screen left alone for `idleSeconds` plays a
// fight between two computer fighters (random fighters and stage from the
// game's seeded random source), with the fight's display and the `banner`
// ("DEMO - press any key") over it, until any key, pad button, click or
// touch, or until the fight is over. Then the game scene is loaded afresh
// and the title comes back as it was.
//
// The demo leaves no trace: it plays on a DemoPreferenceStore over the
// player's store (every write of the fight, its ladders, records and
// counters, stays there) and the player's store comes back untouched once
// the new scene has started. The pause input and adverts stay out of it.
#include "platform/behaviour.h"

namespace vk {

class GameController;

// What the demo needs to know across the scene reload that ends it.
struct AttractState {
    bool running = false;    // a demo fight is on
    bool returning = false;  // the scene was reloaded to end one: title, then the player's store back
};

class AttractMode : public ComponentOf<AttractMode, Behaviour> {
public:
    static constexpr const char* kTypeName = "AttractMode";
    VK_DECLARE_OPS

    Ref<GameController> gc;
    ObjRef banner;              // shown over the demo fight; its press ends it
    float idleSeconds = 30.f;   // on the title screen without input
    float afterDecided = 4.f;   // the result stays this long before the title comes back
    float longest = 180.f;      // a fight that will not end does not run for ever

    void start() override;
    void update() override;
    void visitRefs(RefVisitor& v) override {
        v(gc);
        v(banner);
    }

    void startDemo();
    void endDemo();
    bool running() const;
    float idleTime() const { return idle_; }

private:
    bool titleShown() const;
    float idle_ = 0.f;
    float demoTime_ = 0.f;
    float decidedFor_ = 0.f;
};

}  // namespace vk
