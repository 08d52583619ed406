/*
 * Each time its object is enabled, rebuilds the label from the stored survival wins and time of
 * the fighter then selected; without a controller or a label it leaves things as they are.
 */
#include "flow/survival_best_text.h"

#include "common/saved_keys.h"
#include "match/game_controller.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/ui.h"
#include "platform/scene.h"

namespace vk {

void SurvivalBestText::onEnable() {
    GameController* c = gc.get();
    Text* t = gameObject()->getComponent<Text>();
    if (!c || !t) return;
    PreferenceStore& p = engine().prefs();
    const int wins = p.getInt(keys::survivalWinsKey(c->selectedPlayer), defaults::SurvivalWins);
    const int secs = p.getInt(keys::survivalTimeKey(c->selectedPlayer), defaults::SurvivalTime);
    // Seconds get two digits: 125 stored seconds read 2:05.
    const std::string s = std::to_string(secs % 60);
    t->text = "Best run with " + c->nameOf(c->selectedPlayer) + ": " + std::to_string(wins) + " Wins in " +
              std::to_string(secs / 60) + ":" + (s.size() < 2 ? "0" + s : s);
}

}  // namespace vk
