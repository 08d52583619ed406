/*
 * Showing the object plays the voice at once or schedules it by name, and hiding it cancels that
 * name. The index is read when the call runs, so a choice made during the delay counts.
 */
#include "match/update_voice.h"

#include "match/game_controller.h"
#include "platform/audio.h"
#include "platform/scene.h"

namespace vk {

const OpTable& UpdateVoice::opTable() {
    static const OpTable t = OpTable().add("playVoice", &UpdateVoice::playVoice);
    return t;
}

void UpdateVoice::onEnable() {
    if (delay > 0.f)
        invoke("playVoice", delay);
    else
        playVoice();
}

void UpdateVoice::onDisable() { cancelInvoke("playVoice"); }

void UpdateVoice::playVoice() {
    const GameController* match = gc.get();
    if (!match) return;
    const int index = player1 ? match->selectedPlayer : match->currentStage;
    // With 4 voices, 0 to 3 pass; -1 and 4 return before any AudioSource is added.
    if (index < 0 || index >= static_cast<int>(match->heroVoices.size())) return;
    GameObject* o = gameObject();
    AudioSource* src = o->getComponent<AudioSource>();
    if (!src) src = o->addComponent<AudioSource>();
    // A one-shot: on top of whatever the source plays already.
    src->playOneShot(match->heroVoices[static_cast<size_t>(index)]);
}

}  // namespace vk
