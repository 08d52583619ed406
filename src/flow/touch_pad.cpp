#include "flow/touch_pad.h"

#include "common/play_styles.h"
#include "match/game_controller.h"
#include "platform/engine.h"
#include "platform/input.h"

namespace vk {

void TouchPadToggle::update() {
    GameObject* p = pad.get();
    const GameController* c = gc.get();
    if (!p || !c) return;
    const GameObject* self = c->gameObject();
    const bool fighting = self && self->activeInHierarchy() && !c->gameOver;
    const bool touch = engine().input().lastSource() == InputSource::Touch;
    const bool want = fighting && touch;
    // Hiding the pad lets go of every axis it holds (AxisTouchButton).
    if (p->activeSelf() != want) p->setActive(want);
    // The hints make room for the pad, and come back as the flow shows
    // them (fighter 1's, or both players' in two-player play) once it goes.
    if (want != hintsHidden_) {
        for (ObjRef& h : hints)
            if (GameObject* o = h.get(); o && want) o->setActive(false);
        if (!want) {
            if (GameObject* o = c->player1Controls.get()) o->setActive(c->gamePlayStyle != play_style::kTwoPlayers);
            if (GameObject* o = c->player2Controls.get()) o->setActive(c->gamePlayStyle == play_style::kTwoPlayers);
        }
        hintsHidden_ = want;
    }
}

}  // namespace vk
