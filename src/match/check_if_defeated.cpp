#include "match/check_if_defeated.h"

#include "common/saved_keys.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/ui.h"
#include "platform/scene.h"

namespace vk {

void CheckIfDefeated::onEnable() {
    const int n = engine().prefs().getInt(keys::difficultyKey(difficulty), defaults::Difficulty);
    // Never played: the label keeps the words the screen gave it.
    if (n == 0) return;
    Text* t = gameObject()->getComponent<Text>();
    if (!t) return;
    t->text = n == 8 ? std::string("DEFEATED") : "DEFEATED - " + std::to_string(n) + " Fighters";
}

}  // namespace vk
