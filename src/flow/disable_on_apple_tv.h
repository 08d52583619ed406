#pragma once
// Platform marker: an object the television-box edition hides. This is not
// that edition, so the marker leaves its object alone.
#include "platform/behaviour.h"

namespace vk {

class DisableOnAppleTv : public ComponentOf<DisableOnAppleTv, Behaviour> {
public:
    static constexpr const char* kTypeName = "DisableOnAppleTv";
};

}  // namespace vk
