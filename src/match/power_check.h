#pragma once
// On a power ball: starts a beam struggle when the two fighters' balls meet.
#include "platform/behaviour.h"

namespace vk {

class PowerCheck : public ComponentOf<PowerCheck, Behaviour> {
public:
    static constexpr const char* kTypeName = "PowerCheck";
    void onCollisionEnter(const Collision& collision) override;
    void onTriggerEnter(Collider& other) override;

    // The other object of a contact: a ball of the other fighter (on a ball
    // layer, not this ball's own) starts the struggle unless one runs.
    void touched(const GameObject& other);
};

}  // namespace vk
