// The versus screen: the two fighters' portraits facing each other across a
// large VS, their names below them, the stage they will fight on, and a
// count to the fight, which starts five seconds after the screen opens.
// Each side is announced by its hero voice: fighter 1 as the screen comes
// up, fighter 2 once the first name has been said.
#include "camera/camera_control.h"
#include "flow/screens/screens.h"
#include "flow/versus_countdown.h"
#include "match/game_controller.h"
#include "match/update_voice.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/scene.h"

namespace vk::screens {

namespace {
// Fighter 2's name is called this long after fighter 1's: the spoken names
// last about a second.
constexpr float kSecondVoiceDelay = 1.2f;
}  // namespace

void buildVersusScreen(GameScene& g) {
    kit::Kit& k = g.kit;
    GameController* gc = g.gc;
    // The background: fighter 1's half in blue, fighter 2's in red, and a
    // bright seam between them.
    GameObject* bg = hidden(k.panel("VersusBG", nullptr, kit::fill(), {0.03f, 0.03f, 0.06f, 1.f}));
    k.panel("VersusBGLeft", bg, {{0.f, 0.f}, {0.5f, 1.f}, {0.f, 0.f}, {0.f, 0.f}}, {0.08f, 0.12f, 0.3f, 1.f});
    k.panel("VersusBGRight", bg, {{0.5f, 0.f}, {1.f, 1.f}, {0.f, 0.f}, {0.f, 0.f}}, {0.3f, 0.07f, 0.07f, 1.f});
    k.panel("VersusBGSeam", bg, {{0.5f, 0.f}, {0.5f, 1.f}, {-3.f, 0.f}, {3.f, 0.f}}, {1.f, 0.82f, 0.3f, 0.8f});
    gc->versusBG = bg;

    GameObject* screen = k.screen("VersusScreen");
    gc->versusScreen = screen;
    const Color dark{0.15f, 0.17f, 0.22f, 1.f};
    // Frames behind the portraits in each side's colour.
    k.panel("Fighter1VersusFrame", screen, kit::at({0.24f, 0.46f}, {412.f, 412.f}), {0.35f, 0.55f, 1.f, 1.f});
    k.panel("Fighter2VersusFrame", screen, kit::at({0.76f, 0.46f}, {412.f, 412.f}), {1.f, 0.4f, 0.35f, 1.f});
    gc->fighter1Versus = k.image("Fighter1Versus", screen, kit::at({0.24f, 0.46f}, {400.f, 400.f}), dark);
    gc->fighter2Versus = k.image("Fighter2Versus", screen, kit::at({0.76f, 0.46f}, {400.f, 400.f}), dark);
    // The pictures turn the fighter toward the viewer's left: fighter 1's
    // is turned round so the two face each other.
    gc->fighter1Versus->mirrored = true;
    k.text("Fighter1VersusSide", screen, kit::at({0.24f, 0.f}, {400.f, 30.f}, {0.f, 42.f}), "PLAYER 1", 24.f,
           {0.6f, 0.75f, 1.f, 1.f});
    k.text("Fighter2VersusSide", screen, kit::at({0.76f, 0.f}, {400.f, 30.f}, {0.f, 42.f}),
           "OPPONENT", 24.f, {1.f, 0.65f, 0.6f, 1.f});
    gc->selectedPlayerText = k.text("SelectedPlayerText", screen, kit::at({0.24f, 0.84f}, {460.f, 60.f}), "", 48.f);
    gc->selectedPlayer2Text = k.text("SelectedPlayer2Text", screen, kit::at({0.76f, 0.84f}, {460.f, 60.f}), "", 48.f);
    k.text("VersusVS", screen, kit::at({0.5f, 0.46f}, {220.f, 140.f}), "<b>VS</b>", 120.f, kit::kTitle)->rich = true;
    GameObject* band = k.panel("VersusStageBand", screen, kit::at({0.5f, 0.f}, {440.f, 44.f}, {0.f, 42.f}),
                               {0.02f, 0.02f, 0.05f, 0.85f});
    Text* stage = k.text("VersusStageName", band, kit::fill(), "", 26.f, kit::kText);
    GameObject* countBand = k.panel("VersusCountdownBand", screen, kit::at({0.5f, 0.94f}, {300.f, 50.f}),
                                    {0.02f, 0.02f, 0.05f, 0.85f});
    Text* count = k.text("VersusCountdown", countBand, kit::fill(), "", 32.f, kit::kTitle);
    auto* cd = screen->addComponent<VersusCountdown>();
    cd->gc = gc;
    cd->label = count;
    cd->stageLabel = stage;

    for (int side = 1; side <= 2; ++side) {
        GameObject* o = g.scene.createObject(side == 1 ? "Player1Voice" : "Player2Voice", screen);
        auto* src = o->addComponent<AudioSource>();
        auto* voice = o->addComponent<UpdateVoice>();
        voice->gc = gc;
        voice->player1 = side == 1;
        voice->delay = side == 1 ? 0.f : kSecondVoiceDelay;
        g.camera->sfx.emplace_back(src);
    }
}

}  // namespace vk::screens
