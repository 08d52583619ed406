#pragma once
// On the end-of-survival screen: fighter 1's best run as now stored (the run
// just ended may have set it).
#include "platform/behaviour.h"

namespace vk {

class GameController;

class SurvivalBestText : public ComponentOf<SurvivalBestText, Behaviour> {
public:
    static constexpr const char* kTypeName = "SurvivalBestText";
    Ref<GameController> gc;
    void onEnable() override;
    void visitRefs(RefVisitor& v) override { v(gc); }
};

}  // namespace vk
