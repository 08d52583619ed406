#pragma once
// Hides its object once it has been shown for `time` seconds: banners,
// call-outs and effects that should only flash up.
#include "platform/behaviour.h"

namespace vk {

class DeactiveAfterTime : public ComponentOf<DeactiveAfterTime, Behaviour> {
public:
    static constexpr const char* kTypeName = "DeactiveAfterTime";
    VK_DECLARE_OPS

    float time = 2.f;     // seconds the object stays shown
    float counter = 0.f;  // seconds counted since it was shown

    // Every showing counts from 0, so a replayed banner stays its full time.
    void onEnable() override { counter = 0.f; }
    void lateUpdate() override;
    void disableThis();
};

}  // namespace vk
