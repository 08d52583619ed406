#include "online/player_check_box.h"

#include "match/game_controller.h"
#include "platform/engine.h"
#include "platform/scene.h"

namespace vk {

namespace {
bool up(const ObjRef& o) {
    GameObject* g = o.get();
    return g && g->activeInHierarchy();
}
}  // namespace

bool PlayerCheckBox::menusShown() const {
    const GameController* c = gc.get();
    if (!c) return true;
    if (up(c->introVideoComponent) || up(c->startScreen) || up(c->versusScreen)) return false;
    // The controller's object is active from the first round of a fight
    // until the player leaves its result screen.
    return !c->gameObject()->activeInHierarchy();
}

void PlayerCheckBox::place() {
    GameObject* w = window.get();
    if (!w) return;
    const bool on = menusShown();
    if (w->activeSelf() != on) w->setActive(on);
    if (!on) return;
    InputField* f = field.get();
    Ui& ui = engine().ui();
    // A press on one of the box's own keys takes the keyboard from the
    // field; it comes back, so typing goes on where the key left off.
    if (f && ui.focusedField() != f) ui.focus(f);
}

}  // namespace vk
