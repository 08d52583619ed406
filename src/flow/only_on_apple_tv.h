#pragma once
// Platform marker: an object only the television-box edition shows; hidden
// here when it starts.
#include "platform/behaviour.h"

namespace vk {

class OnlyOnAppleTV : public ComponentOf<OnlyOnAppleTV, Behaviour> {
public:
    static constexpr const char* kTypeName = "OnlyOnAppleTV";
    void start() override { gameObject()->setActive(false); }
};

}  // namespace vk
