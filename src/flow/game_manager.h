#pragma once
// Counts the application's starts and hands the count to the rating prompt.
#include "platform/behaviour.h"

namespace vk {

class GameManager : public ComponentOf<GameManager, Behaviour> {
public:
    static constexpr const char* kTypeName = "GameManager";
    VK_DECLARE_OPS

    void start() override { Init(); }
    void Init();
};

}  // namespace vk
