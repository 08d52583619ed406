#pragma once
// A label of the difficulty screen: how far the player got on the ladder of
// one arcade difficulty, refreshed each time it is shown.
#include "platform/behaviour.h"

namespace vk {

class CheckIfDefeated : public ComponentOf<CheckIfDefeated, Behaviour> {
public:
    static constexpr const char* kTypeName = "CheckIfDefeated";
    int difficulty = 0;
    void onEnable() override;
};

}  // namespace vk
