#pragma once
// The versus screen's count to the fight and the stage's name: counts the
// seconds left before the round starts (the flow starts it
// GameController::kVersusSeconds after the screen opens) in `label`, and
// writes the stage chosen for the fight in `stageLabel`, each time the
// screen is shown.
#include <string>

#include "platform/behaviour.h"
#include "platform/ui.h"

namespace vk {

class GameController;

class VersusCountdown : public ComponentOf<VersusCountdown, Behaviour> {
public:
    static constexpr const char* kTypeName = "VersusCountdown";
    Ref<GameController> gc;
    Ref<Text> label;
    Ref<Text> stageLabel;

    void onEnable() override;
    void update() override;
    void visitRefs(RefVisitor& v) override {
        v(gc);
        v(label);
        v(stageLabel);
    }

    // "StageCrystalCave" -> "Crystal Cave": the template's name as words.
    static std::string stageTitle(const std::string& templateName);

private:
    void show();
    float left_ = 0.f;
};

}  // namespace vk
