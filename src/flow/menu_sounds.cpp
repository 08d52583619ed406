/*
 * Plays the menus' one-shot sounds. Each update compares the UI's running count of pointer presses
 * with the count already answered, while Submit presses and back steps arrive as direct calls.
 * These paths all end in play(), which stays silent without a source or a clip.
 */
#include "flow/menu_sounds.h"

#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace vk {

void MenuSounds::start() {
    // Presses made before the menus existed (in the scene before a reload) are not ours.
    pointerPressesHeard_ = engine().ui().pointerPresses();
}

void MenuSounds::update() {
    const Ui& ui = engine().ui();
    if (ui.pointerPresses() == pointerPressesHeard_) return;
    // Catches up in one go: a count that went from 4 to 6 gives one sound, chosen by the last
    // press.
    pointerPressesHeard_ = ui.pointerPresses();
    play(stepsBack(ui.lastPointerPress()) ? backClip : clickClip);
}

void MenuSounds::submitted(const GameObject* control) { play(stepsBack(control) ? backClip : submitClip); }

void MenuSounds::wentBack() { play(backClip); }

void MenuSounds::wentBack(Scene& scene) {
    GameObject* o = scene.findByName(kObjectName);
    if (auto* s = o ? o->getComponent<MenuSounds>() : nullptr) s->wentBack();
}

bool MenuSounds::stepsBack(const GameObject* control) {
    const Button* b = control ? control->getComponent<Button>() : nullptr;
    if (!b) return false;
    // The whole label must match, case included: "Back" steps back, "Back to menu" does not.
    for (std::string_view word : {"Back", "Close", "X", "Hide", "Not now"})
        if (b->label == word) return true;
    return false;
}

void MenuSounds::play(const ClipRef& clip) {
    if (AudioSource* s = audioSource.get(); s && clip) s->playOneShot(clip);
}

}  // namespace vk
