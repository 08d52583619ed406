#pragma once
// A hurt volume: records what enters it for the match controller.
#include "platform/behaviour.h"

namespace vk {

class DetectImpact : public ComponentOf<DetectImpact, Behaviour> {
public:
    static constexpr const char* kTypeName = "DetectImpact";
};

}  // namespace vk
