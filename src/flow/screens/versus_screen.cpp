// The versus screen: both fighters' portraits and names, each announced by
// its hero voice as the screen comes up; the fight starts five seconds later.
#include "flow/screens/screens.h"
#include "match/game_controller.h"
#include "match/update_voice.h"
#include "camera/camera_control.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/scene.h"

namespace vk::screens {

void buildVersusScreen(GameScene& g) {
    kit::Kit& k = g.kit;
    GameController* gc = g.gc;
    // The background: fighter 1's half in blue, fighter 2's in red.
    GameObject* bg = g.scene.createObject("VersusBG");
    bg->setActive(false);
    auto* base = bg->addComponent<Image>();
    base->rect = kit::fill();
    base->color = {0.03f, 0.03f, 0.06f, 1.f};
    base->raycastTarget = false;
    k.panel("VersusBGLeft", bg, {{0.f, 0.f}, {0.5f, 1.f}, {0.f, 0.f}, {0.f, 0.f}}, {0.08f, 0.12f, 0.3f, 1.f});
    k.panel("VersusBGRight", bg, {{0.5f, 0.f}, {1.f, 1.f}, {0.f, 0.f}, {0.f, 0.f}}, {0.3f, 0.07f, 0.07f, 1.f});
    gc->versusBG = bg;

    GameObject* screen = k.screen("VersusScreen");
    gc->versusScreen = screen;
    const Color dark{0.15f, 0.17f, 0.22f, 1.f};
    gc->fighter1Versus = k.image("Fighter1Versus", screen, kit::at({0.25f, 0.45f}, {360.f, 360.f}), dark);
    gc->fighter2Versus = k.image("Fighter2Versus", screen, kit::at({0.75f, 0.45f}, {360.f, 360.f}), dark);
    gc->selectedPlayerText = k.text("SelectedPlayerText", screen, kit::at({0.25f, 0.8f}, {460.f, 60.f}), "", 48.f);
    gc->selectedPlayer2Text = k.text("SelectedPlayer2Text", screen, kit::at({0.75f, 0.8f}, {460.f, 60.f}), "", 48.f);
    k.text("VersusVS", screen, kit::at({0.5f, 0.45f}, {200.f, 120.f}), "<b>VS</b>", 110.f, kit::kTitle)->rich = true;
    k.text("VersusGetReady", screen, kit::at({0.5f, 0.92f}, {600.f, 40.f}), "Get ready...", 28.f, kit::kMuted);

    Audio& audio = g.scene.engine().audio();
    for (int side = 1; side <= 2; ++side) {
        GameObject* o = g.scene.createObject(side == 1 ? "Player1Voice" : "Player2Voice", screen);
        auto* src = o->addComponent<AudioSource>();
        auto* voice = o->addComponent<UpdateVoice>();
        voice->gc = gc;
        voice->player1 = side == 1;
        g.camera->sfx.emplace_back(src);
    }
    (void)audio;
}

}  // namespace vk::screens
