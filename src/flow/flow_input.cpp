#include "flow/flow_input.h"

#include "flow/menu_controller.h"
#include "flow/rating_window.h"
#include "match/game_controller.h"
#include "match/match_helpers.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/scene.h"

namespace vk {

using match::shown;

const OpTable& FlowInput::opTable() {
    static const OpTable t = OpTable().add("back", &FlowInput::back);
    return t;
}

void FlowInput::update() {
    GameController* c = gc.get();
    if (!c) return;
    const Input& in = engine().input();
    const bool cancel = in.getButtonDown("Cancel") || in.getButtonDown("Cancel2");
    const bool pause = in.getButtonDown("Pause") || in.getButtonDown("Pause2");
    if (shown(c->comboList)) {
        if (cancel || pause) c->closeComboList();
        return;
    }
    if (shown(c->pauseScreen)) {
        if (cancel || pause) c->resumeGame();
        return;
    }
    // A fight runs from its first round to its result, the pause between
    // two rounds included (the next round waits while paused).
    GameObject* self = c->gameObject();
    const bool fighting = self->activeInHierarchy() && (!c->gameOver || c->isInvoking("startGameAfterDelay"));
    if (fighting) {
        // Only the pause input: B is a kick in a fight.
        if (pause) c->pauseGame();
        return;
    }
    if (cancel) back();
}

void FlowInput::back() {
    GameController* c = gc.get();
    if (!c) return;
    if (MenuController* m = settings.get()) {
        if (GameObject* cl = m->comboList.get(); cl && cl->activeInHierarchy()) {
            m->hideComboList();
            return;
        }
    }
    if (RatingWindow* r = ratingWindow.get(); r && r->asking()) {
        r->later();
        return;
    }
    if (shown(c->optionsScreen) || shown(c->replaysScreen)) {
        c->goToMainMenu();
    } else if (shown(c->gameSelectionScreen)) {
        c->goToMainMenu();
    } else if (shown(c->modeSelectionScreen)) {
        c->goToGameSelectionScreen();
    } else if (shown(c->characterSelectionScreen)) {
        if (c->gamePlayStyle == 0)
            c->goToModeSelection();
        else
            c->goToGameSelectionScreen();
    } else if (shown(c->multipleCharacterSelectionScreen)) {
        c->goToGameSelectionScreen();
    }
    // The main menu, the title, the versus screen and the result screens
    // have no screen behind them: their own buttons lead on.
}

}  // namespace vk
