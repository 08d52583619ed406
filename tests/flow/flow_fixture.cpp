#include "flow_fixture.h"

#include "fighter/fighter_controller.h"
#include "flow/game_scene.h"
#include "flow/ui_clicks.h"
#include "platform/log.h"

namespace vk::test {

EngineConfig flowConfig(uint64_t seed) {
    EngineConfig c;
    c.seed = seed;
    c.contentDir = std::string(VK_SOURCE_DIR) + "/data";
    c.logToStderr = false;
    return c;
}

FlowTest::FlowTest() : FlowTest(true) {}

FlowTest::FlowTest(bool brainsOff) : engine(flowConfig()) {
    if (brainsOff) engine.prefs().setInt("GameMode", 7);
    registerGameScenes(engine.scene());
    loadGame();
}

void FlowTest::loadGame() {
    engine.scene().loadSceneNow(kGameSceneIndex);
    gc = nullptr;
    for (GameObject* r : engine.scene().roots())
        if (auto* c = r->getComponent<GameController>()) gc = c;
    ASSERT_NE(gc, nullptr);
}

bool FlowTest::reachable(const std::string& name) { return reachableByName(engine, name) != nullptr; }

void FlowTest::click(const std::string& name) {
    std::string why;
    ASSERT_TRUE(clickByName(engine, name, &why)) << why;
    step(2);
}

void FlowTest::tapKey(const std::string& key, int frames) {
    engine.input().setKey(key, true);
    step(frames);
    engine.input().setKey(key, false);
    step();
}

void FlowTest::tapPad(const std::string& button, int frames) {
    engine.input().setPadButton(0, button, true);
    step(frames);
    engine.input().setPadButton(0, button, false);
    step();
}

void FlowTest::padAxis(const std::string& axis, float value, int frames) {
    engine.input().setPadAxis(0, axis, value);
    step(frames);
    engine.input().setPadAxis(0, axis, 0.f);
    step();
}

void FlowTest::toMainMenu() {
    seconds(4.f);  // the intro plays out by itself
    ASSERT_TRUE(shown(gc->startScreen)) << "no title screen after the intro";
    seconds(0.5f);
    click("StartScreen");
    ASSERT_TRUE(shown(gc->mainMenuScreen));
    ASSERT_FALSE(shown(gc->startScreen));
}

void FlowTest::arcadeFight(int difficulty, int p1, bool fight) {
    click("PlayButton");
    click("ArcadeButton");
    click("Difficulty" + std::to_string(difficulty) + "Button");
    click("Fighter" + std::to_string(p1) + "Button");
    click("FightButton");
    ASSERT_TRUE(shown(gc->versusScreen));
    if (fight) {
        seconds(5.1f);
        ASSERT_TRUE(gc->gameObject()->activeInHierarchy());
        ASSERT_TRUE(gc->player1FighterController);
    }
}

void FlowTest::knockOut(int loser) {
    FighterController* f = (loser == 2 ? gc->player2FighterController : gc->player1FighterController).get();
    ASSERT_NE(f, nullptr);
    f->health = 0.f;
    step();
    ASSERT_TRUE(gc->gameOver);
}

void FlowTest::winFight() {
    for (int guard = 0; guard < 12; ++guard) {
        if (!gc->gameOver) knockOut(2);
        if (!gc->isInvoking("startGameAfterDelay")) break;
        seconds(3.2f);
    }
    seconds(1.f);  // the result screen arms its buttons
}

void FlowTest::loseFight() {
    for (int guard = 0; guard < 12; ++guard) {
        if (!gc->gameOver) knockOut(1);
        if (!gc->isInvoking("startGameAfterDelay")) break;
        seconds(3.2f);
    }
    seconds(1.f);
}

}  // namespace vk::test
