// The title screen after the intro: any key, click or pad button leads to
// the main menu.
#include "flow/any_input.h"
#include "flow/attract_mode.h"
#include "flow/screens/screens.h"
#include "platform/scene.h"
#include "match/game_controller.h"

namespace vk::screens {

void buildTitleScreen(GameScene& g) {
    kit::Kit& k = g.kit;
    GameObject* screen = k.screen("StartScreen", {0.02f, 0.02f, 0.05f, 1.f}, 40);
    auto* img = screen->getComponent<Image>();
    img->raycastTarget = true;  // a click anywhere
    k.panel("StartScreenBand", screen, kit::at({0.5f, 0.42f}, {1280.f, 200.f}), {0.12f, 0.05f, 0.05f, 0.9f});
    k.text("StartScreenTitle", screen, kit::at({0.5f, 0.4f}, {1100.f, 130.f}), "<b>VORNAKELTRIX</b>", 110.f, kit::kTitle)
        ->rich = true;
    k.text("StartScreenTagline", screen, kit::at({0.5f, 0.53f}, {900.f, 40.f}), "Fourteen fighters. One ring.", 28.f,
           kit::kText);
    k.text("StartScreenPrompt", screen, kit::at({0.5f, 0.8f}, {900.f, 40.f}),
           "Press any key, click, or press a pad button", 26.f, kit::kMuted);
    auto* any = screen->addComponent<AnyInput>();
    any->target = g.gcObject;
    any->op = "goToMainMenu";
    any->hideSelf = true;
    // Hidden until the intro hands over (skipIntroVideo shows it); after a
    // reload without the intro the main menu under it is the first thing seen.
    g.gc->startScreen = screen;

    // Left alone, the title plays a demo fight under this banner; any
    // input on it (a click or touch anywhere: it covers the screen) ends it.
    GameObject* banner = g.scene.createObject("DemoBanner");
    auto* cover = banner->addComponent<Image>();
    cover->rect = kit::fill();
    cover->color = {0.f, 0.f, 0.f, 0.f};
    cover->order = 50;
    k.panel("DemoBannerBand", banner, kit::at({0.5f, 0.f}, {620.f, 54.f}, {0.f, 160.f}), {0.f, 0.f, 0.f, 0.6f});
    k.text("DemoBannerText", banner, kit::at({0.5f, 0.f}, {620.f, 54.f}, {0.f, 160.f}),
           "DEMO \xE2\x80\x94 press any key", 32.f, kit::kTitle);
    banner->setActive(false);
    GameObject* holder = g.scene.createObject("AttractMode");
    auto* attract = holder->addComponent<AttractMode>();
    attract->gc = g.gc;
    attract->banner = banner;
    auto* anyKey = banner->addComponent<AnyInput>();
    anyKey->target = holder;
    anyKey->op = "endDemo";
    anyKey->armDelay = 0.3f;
}

}  // namespace vk::screens
