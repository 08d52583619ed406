#pragma once
// Keeps its object parallel to the screen: it takes the main camera's rotation every frame.
#include "platform/behaviour.h"

namespace vk {

class BillBoard : public ComponentOf<BillBoard, Behaviour> {
public:
    static constexpr const char* kTypeName = "BillBoard";
    void update() override;
};

}  // namespace vk
