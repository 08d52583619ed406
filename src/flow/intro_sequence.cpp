#include "flow/intro_sequence.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/scene.h"

namespace vk {

void IntroSequence::onEnable() {
    elapsed_ = 0.f;
    update();
}

void IntroSequence::update() {
    elapsed_ += engine().time().unscaledDeltaTime();
    const float t = elapsed_;
    // 0 to 1.2 s the title grows in; a white flash peaks at 1.2 s and fades;
    // the tagline comes up from 1.6 s; the last half second fades to dark.
    const float grow = std::clamp(t / 1.2f, 0.f, 1.f);
    const float ease = 1.f - (1.f - grow) * (1.f - grow);
    const float out = std::clamp((duration - t) / 0.5f, 0.f, 1.f);
    if (Text* x = title.get()) {
        x->fontSize = titleSize * (0.4f + 0.6f * ease);
        x->color.a = ease * out;
    }
    if (Image* f = flash.get()) f->color.a = std::max(0.f, 0.8f - std::fabs(t - 1.2f) * 2.f) * out;
    if (Text* x = tagline.get()) x->color.a = std::clamp((t - 1.6f) / 0.6f, 0.f, 1.f) * out;
}

}  // namespace vk
