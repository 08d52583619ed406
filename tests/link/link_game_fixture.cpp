/*
 * Drives one engine through the whole game scene as a player would. Clicks, key taps and waits all
 * advance time through step(), which can run a second engine frame for frame alongside, so two
 * linked games keep the same pace.
 */
#include "link_game_fixture.h"

#include <chrono>
#include <thread>

#include "flow/game_scene.h"
#include "flow/ui_clicks.h"
#include "link/link_screens.h"
#include "platform/input.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "support/game_parts.h"

namespace vk::test {

LinkGame::LinkGame(const LinkPorts& ports) : e(linkEngine(ports)) {
    vk::test::registerWholeGame(*e);
    e->scene().loadSceneNow(kGameSceneIndex);
    findScene();
}

void LinkGame::findScene() {
    gc = nullptr;
    // Only the root objects themselves are searched, not their children.
    for (GameObject* r : e->scene().roots())
        if (auto* c = r->getComponent<GameController>()) gc = c;
    menu = findLinkMenu(*e);
    // ASSERT_NE needs a function returning void, so a constructor cannot hold these checks itself.
    ASSERT_NE(gc, nullptr);
    ASSERT_NE(menu, nullptr);
}

void LinkGame::step(int frames, LinkGame* other) {
    for (int i = 0; i < frames; ++i) {
        e->frame(kDt);
        if (other) other->e->frame(kDt);
        // The count restarts with each call: 64 frames pause eight times, a call of under eight
        // never.
        if (i % 8 == 7) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void LinkGame::click(const std::string& name, LinkGame* other) {
    std::string why;
    ASSERT_TRUE(clickByName(*e, name, &why)) << why;
    step(2, other);
}

bool LinkGame::reachable(const std::string& name) { return reachableByName(*e, name) != nullptr; }

void LinkGame::tapKey(const std::string& key, LinkGame* other) {
    e->input().setKey(key, true);
    step(3, other);
    e->input().setKey(key, false);
    step(1, other);
}

void LinkGame::toMainMenu() {
    // Game time, not real time: 256 frames of 1/64 s.
    seconds(4.f);
    ASSERT_TRUE(shown(gc->startScreen)) << "no title screen after the intro";
    seconds(0.5f);
    click("StartScreen");
    ASSERT_TRUE(shown(gc->mainMenuScreen));
}

std::string LinkGame::textOf(const std::string& name) {
    GameObject* o = e->scene().findByName(name);
    Text* t = o ? o->getComponent<Text>() : nullptr;
    // A missing label gives a text naming it, so a failed comparison shows which one.
    return t ? t->text : "(no label " + name + ")";
}

}  // namespace vk::test
