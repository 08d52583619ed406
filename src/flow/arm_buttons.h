#pragma once
// A result screen comes up while the players may still be hammering the
// attack buttons (the pad's A is also Submit): its buttons take presses only
// after a short while.
#include <vector>

#include "platform/behaviour.h"
#include "platform/ui.h"

namespace vk {

class ArmButtons : public ComponentOf<ArmButtons, Behaviour> {
public:
    static constexpr const char* kTypeName = "ArmButtons";
    float delay = 0.8f;  // real seconds

    void onEnable() override;
    void onDisable() override;
    void update() override;
    bool armed() const { return held_.empty(); }
    void visitRefs(RefVisitor& v) override { v(held_); }

private:
    void release();
    std::vector<Ref<Button>> held_;  // the buttons it made wait
    float elapsed_ = 0.f;
};

}  // namespace vk
