#pragma once
// The intro: the game's title grows out of the dark with a flash and a line
// under it, over a few seconds. Only the look; what ends it (the time, or
// any input) is the AnyInput on the same object.
#include "platform/behaviour.h"
#include "platform/ui.h"

namespace vk {

class IntroSequence : public ComponentOf<IntroSequence, Behaviour> {
public:
    static constexpr const char* kTypeName = "IntroSequence";

    Ref<Text> title, tagline;
    Ref<Image> flash;
    float duration = 3.5f;  // seconds of the whole sequence
    float titleSize = 96.f;

    void onEnable() override;
    void update() override;
    float elapsed() const { return elapsed_; }
    void visitRefs(RefVisitor& v) override {
        v(title);
        v(tagline);
        v(flash);
    }

private:
    float elapsed_ = 0.f;
};

}  // namespace vk
