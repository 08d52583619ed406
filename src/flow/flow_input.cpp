#include "flow/flow_input.h"

#include "camera/camera_control.h"
#include "common/play_styles.h"
#include "flow/attract_mode.h"
#include "flow/menu_controller.h"
#include "flow/menu_sounds.h"
#include "flow/rating_window.h"
#include "match/game_controller.h"
#include "match/match_helpers.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/scene.h"

namespace vk {


const OpTable& FlowInput::opTable() {
    static const OpTable t = OpTable().add("back", &FlowInput::back);
    return t;
}

void FlowInput::update() {
    GameController* c = gc.get();
    if (!c) return;
    // A demo fight ends on any input (AttractMode): no pause, no back.
    if (engine().shared<AttractState>().running) return;
    const Input& in = engine().input();
    const bool cancel = in.getButtonDown("Cancel") || in.getButtonDown("Cancel2");
    const bool pause = in.getButtonDown("Pause") || in.getButtonDown("Pause2");
    if (shown(c->comboList)) {
        if (cancel || pause) {
            c->closeComboList();
            wentBack();
        }
        return;
    }
    if (shown(c->pauseScreen)) {
        if (cancel || pause) {
            c->resumeGame();
            wentBack();
        }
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

namespace {
// A box of the online player check whose window is up over the menus (the
// box's object holds its window, which waits while a fight is up).
bool playerCheckBoxUp(const ObjRef& box) {
    GameObject* b = box.get();
    if (!b || !b->activeInHierarchy()) return false;
    for (GameObject* child : b->children())
        if (child->activeSelf()) return true;
    return false;
}
}  // namespace

void FlowInput::back() {
    if (stepBack()) wentBack();
}

void FlowInput::wentBack() {
    if (auto* sounds = gameObject()->getComponent<MenuSounds>()) sounds->wentBack();
}

bool FlowInput::stepBack() {
    GameController* c = gc.get();
    if (!c) return false;
    // Back on the alias box or its error box is "not now".
    if (CameraControl* cc = c->cameraControl.get();
        cc && (playerCheckBoxUp(cc->aliasBox) || playerCheckBoxUp(cc->errorConnectionBox))) {
        cc->playOffline();
        return true;
    }
    if (MenuController* m = settings.get()) {
        if (GameObject* cl = m->comboList.get(); cl && cl->activeInHierarchy()) {
            m->hideComboList();
            return true;
        }
    }
    if (RatingWindow* r = ratingWindow.get(); r && r->asking()) {
        r->later();
        return true;
    }
    if (shown(c->optionsScreen) || shown(c->replaysScreen)) {
        c->goToMainMenu();
    } else if (shown(c->gameSelectionScreen)) {
        c->goToMainMenu();
    } else if (shown(c->modeSelectionScreen)) {
        c->goToGameSelectionScreen();
    } else if (shown(c->characterSelectionScreen)) {
        if (c->gamePlayStyle == play_style::kArcade)
            c->goToModeSelection();
        else
            c->goToGameSelectionScreen();
    } else if (shown(c->multipleCharacterSelectionScreen)) {
        c->goToGameSelectionScreen();
    } else if (shown(c->onlineScreenSelection)) {
        c->goToCharacterSelection();
    } else {
        // The main menu, the title, the versus screen and the result
        // screens have no screen behind them: their own buttons lead on.
        return false;
    }
    return true;
}

}  // namespace vk
