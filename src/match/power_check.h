#pragma once
// On a power ball: starts a beam struggle when the two fighters' balls meet.
#include "platform/behaviour.h"

namespace vk {

class PowerCheck : public ComponentOf<PowerCheck, Behaviour> {
public:
    static constexpr const char* kTypeName = "PowerCheck";
};

}  // namespace vk
