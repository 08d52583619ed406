/*
 * Shows the stage name and a countdown before a fight. Enabling it resets the time and fills both
 * labels, and each update subtracts the frame time and rewrites the countdown; it only displays,
 * and does not start the fight.
 */
#include "flow/versus_countdown.h"

#include <cctype>
#include <cmath>

#include "match/game_controller.h"
#include "platform/engine.h"

namespace vk {

std::string VersusCountdown::stageTitle(const std::string& templateName) {
    std::string name = templateName;
    if (name.rfind("Stage", 0) == 0 && name.size() > 5) name = name.substr(5);
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (i > 0 && std::isupper(c) && !std::isupper(static_cast<unsigned char>(name[i - 1]))) out += ' ';
        out += static_cast<char>(c);
    }
    return out;
}

void VersusCountdown::onEnable() {
    left_ = GameController::kVersusSeconds;
    if (Text* s = stageLabel.get()) {
        const GameController* c = gc.get();
        const int i = c ? c->selectedStage : -1;
        // A missing controller or an index outside allStages clears the label, so no earlier stage
        // name lingers.
        s->text = c && i >= 0 && i < static_cast<int>(c->allStages.size()) ? "Stage: " + stageTitle(c->allStages[static_cast<size_t>(i)])
                                                                              : std::string();
    }
    show();
}

void VersusCountdown::update() {
    left_ -= engine().time().deltaTime();
    show();
}

void VersusCountdown::show() {
    Text* t = label.get();
    if (!t) return;
    // Rounding up shows 3 for 2.4 seconds left. The small subtraction absorbs float residue, so
    // 2.00005 reads as 2, not 3.
    const int n = static_cast<int>(std::ceil(left_ - 1e-4f));
    t->text = n > 0 ? "Fight in " + std::to_string(n) : "FIGHT!";
}

}  // namespace vk
