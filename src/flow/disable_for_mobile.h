#pragma once
// Platform marker: an object meant for television boxes only (a remote's
// button hints, say). The game's screens are its phone and tablet screens,
// so the marker hides its object when it starts.
#include "platform/behaviour.h"

namespace vk {

class DisableForMobile : public ComponentOf<DisableForMobile, Behaviour> {
public:
    static constexpr const char* kTypeName = "DisableForMobile";
    void start() override { gameObject()->setActive(false); }
};

}  // namespace vk
