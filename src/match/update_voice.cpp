#include "match/update_voice.h"

#include "match/game_controller.h"
#include "platform/audio.h"
#include "platform/scene.h"

namespace vk {

void UpdateVoice::onEnable() {
    GameController* c = gc.get();
    AudioSource* src = gameObject()->getComponent<AudioSource>();
    if (!c || !src) return;
    const int i = player1 ? c->selectedPlayer : c->currentStage;
    // No fighter chosen yet (-1) or no clip for it: silence.
    if (i < 0 || i >= static_cast<int>(c->heroVoices.size())) return;
    src->playOneShot(c->heroVoices[i]);
}

}  // namespace vk
