#pragma once
// Spins an ornament about its own axes, in degrees per second of game time.
#include "platform/behaviour.h"

namespace vk {

class riri_rotate : public ComponentOf<riri_rotate, Behaviour> {
public:
    static constexpr const char* kTypeName = "riri_rotate";
    float rotate_x = 0.f, rotate_y = 0.f, rotate_z = 0.f;
    void update() override;
};

}  // namespace vk
